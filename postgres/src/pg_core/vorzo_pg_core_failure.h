// The SQLSTATE of a failed core call: what the core says the call failed
// on decides whether the server layer's error over it is a data exception
// of the caller's input or an internal error.
#pragma once

namespace vorzo_pg
{

// The SQLSTATE for the last failure of the current core session
// (vorzoGetErrorKind): 22P02 (invalid_text_representation) for a structure,
// query or value of the caller that cannot be read, 22023
// (invalid_parameter_value) for an option text or setting that cannot be
// parsed or does not fit the structure, 58P01 (undefined_file) for a file
// that does not exist, 42809 (wrong_object_type) for a directory where a
// file belongs, 42501 (insufficient_privilege) for a file the server may
// not open, 0 for any other failure (a stop by the time limit among them),
// which the entry point reports as XX000. Read it right after the failed
// call, as the core's error text.
int coreFailureCode();

// The error over a failed core call, carrying coreFailureCode(); thrown
// as "throw coreFailure(VorzoPgError(format, ..., vorzoGetError()))".
template <typename E> E coreFailure(E error)
{
    error.setCode(coreFailureCode());
    return error;
}

} // namespace vorzo_pg
