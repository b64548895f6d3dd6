// Steps shared by the molecule and reaction conversion and check calls: the
// context's time limit for one call, the reading of the caller's bytes, the
// writing of a structure into the result buffer (drawn first for a molfile
// or rxnfile), the Zcm/Zcr and fingerprint calls, and the handling of a
// check's problem text.
#pragma once

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molfile_layout.h"
#include "search_core/vorzo_core.h"

namespace vorzo_core
{

// Installs the selected context's time limit as the session's cancellation
// handler for one call (none when the limit is 0 or no context is
// selected). The limit also reports the cancellations of the handler
// installed before it (the server's cancel requests), which is back when
// the call ends; a limit inside another one keeps the enclosing budget. The
// toolkit's long loops poll it, so a call ends within its one budget and
// answers a cancel meanwhile.
class CallTimeLimit
{
public:
    explicit CallTimeLimit(VorzoCore& self);

    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    tarvic::ScopedTimeLimit _installed;
};

// Runs body() under the context's time limit for one call. An error raised
// once the call was stopped (the limit passed, or a cancel request), by
// whatever step, is marked VORZO_ERROR_STOPPED (markStop) while the limit
// is still installed to tell: the caller fails the call, it never takes it
// for a fault of the structure.
template <typename Body> auto withCallTimeLimit(VorzoCore& self, Body&& body) -> decltype(body())
{
    CallTimeLimit limit(self);
    try
    {
        return body();
    }
    catch (tarvic::Exception& e)
    {
        markStop(e);
        throw;
    }
}

// The frame of a conversion or check call whose whole body runs under the
// context's time limit: null and the kept message on a toolkit error.
template <typename Body> const char* limitedCall(Body&& body)
{
    return vorzoFrame<const char*>(nullptr, [&body](VorzoCore& self) -> const char* {
        return withCallTimeLimit(self, [&]() -> const char* { return body(self); });
    });
}

// A search or reader stopped by the call's time limit or a cancel request.
bool isTimeout(const tarvic::Exception& e);

// The problem text of a check that failed with e, in the session's result
// buffer: a structure error's message, another error's message followed by
// " INTERNAL ERROR", or "INTERNAL UNKNOWN ERROR" when the text cannot be
// made.
const char* checkProblem(VorzoCore& self, bool (*is_structure_error)(const tarvic::Exception&),
                         const tarvic::Exception& e) noexcept;

// Runs a check call's loading and checking: null when nothing is raised,
// otherwise the problem's text (checkProblem). A stop of the call (its time
// limit, a cancel request) is no verdict on the structure: its error
// passes on, and the call fails with it.
template <typename Body>
const char* runCheck(VorzoCore& self, bool (*is_structure_error)(const tarvic::Exception&), Body&& body)
{
    try
    {
        body();
        return nullptr;
    }
    catch (tarvic::Exception& e)
    {
        if (errorKindOf(e) == VORZO_ERROR_STOPPED)
            throw;
        return checkProblem(self, is_structure_error, e);
    }
    catch (...)
    {
        return "INTERNAL UNKNOWN ERROR";
    }
}

// The steps of the conversion calls over one side's structure. Side
// supplies:
//   Structure                   Molecule or Reaction;
//   checkSettings(self)         the settings check a call makes first;
//   load(self, scanner, s)      the side's format-detecting reader;
//   save(saver, output, s)      writes s with the saver;
//   ZSaver, hasXyz(s), no_xyz   the compact saver, whether s has
//                               coordinates, the text when it has none;
//   FingerprintBuilder, fingerprintSize(parameters)
//                               the builder and its result's byte count;
//   prepareForSearch(s)         the aromatization the searches and the
//                               index give s before its fingerprint.
template <typename Side> class ConversionSteps
{
public:
    using Structure = typename Side::Structure;

    // The caller's bytes, checked for a null pointer, then read by the
    // side's reader under the context's settings into the cleared
    // structure.
    static void load(VorzoCore& self, const char* data, int length, Structure& structure)
    {
        if (length > 0 && data == nullptr)
            throw VorzoError("structure data is null");
        structure.clear();
        tarvic::BufferScanner scanner(length > 0 ? data : "", length > 0 ? length : 0);
        Side::load(self, scanner, structure);
    }

    // Writes the structure with the saver into the result buffer,
    // zero-terminated.
    template <typename Saver> static const char* write(VorzoCore& self, Structure& structure)
    {
        tarvic::ArrayOutput output(self.buffer);
        Saver saver(output);
        Side::save(saver, structure);
        return zeroTerminated(self.buffer);
    }

    // Writes a file that carries stereo only through its drawing (molfile,
    // rxnfile): a structure with stereo but no coordinates is drawn first,
    // by the drawing step every output that draws shares.
    template <typename Saver> static const char* writeDrawn(VorzoCore& self, Structure& structure)
    {
        tarvic::MolfileLayout::drawStereo(structure);
        return write<Saver>(self, structure);
    }

    // Loads the structure after the settings check, prepares it and writes
    // it with the saver.
    template <typename Saver, typename Prepare>
    static const char* convert(VorzoCore& self, const char* data, int length, Prepare prepare)
    {
        Side::checkSettings(self);
        POOLED_LOCAL(Structure, structure);
        load(self, data, length, structure);
        prepare(structure);
        return write<Saver>(self, structure);
    }

    // The compact binary form, with coordinates when with_xyz is set (an
    // error for a structure without them); its length in result_length.
    static const char* compact(VorzoCore& self, const char* data, int length, int with_xyz, int* result_length)
    {
        Side::checkSettings(self);
        POOLED_LOCAL(Structure, structure);
        load(self, data, length, structure);
        if (with_xyz != 0 && !Side::hasXyz(structure))
        {
            // The coordinates asked for do not fit the structure.
            VorzoError error(Side::no_xyz);
            markErrorKind(error, VORZO_ERROR_OPTION);
            throw error;
        }

        tarvic::ArrayOutput output(self.buffer);
        typename Side::ZSaver saver(output);
        saver.save_xyz = with_xyz != 0;
        Side::save(saver, structure);
        if (result_length != nullptr)
            *result_length = self.buffer.size();
        return (const char*)self.buffer.ptr();
    }

    // The fingerprint of the type under the context's fingerprint settings,
    // of the structure prepared as the searches prepare it (so that an
    // aromatic and a Kekule spelling get one fingerprint, the one the index
    // and the similarity search compute); its length in result_length.
    static const char* fingerprint(VorzoCore& self, const char* data, int length, const char* type, int* result_length)
    {
        Side::checkSettings(self);
        VorzoContext& context = self.context();
        if (!context.fp_parameters_ready)
            throw VorzoError("Fingerprint settings not ready");
        checkFingerprintLayout(context.fp_parameters);
        POOLED_LOCAL(Structure, structure);
        load(self, data, length, structure);
        Side::prepareForSearch(structure);

        // The builder polls the session's handler, the call's limit.
        typename Side::FingerprintBuilder builder(structure, context.fp_parameters);
        withErrorKind(VORZO_ERROR_OPTION, [&] { builder.parseFingerprintType(type, false); });
        builder.process();
        int size = Side::fingerprintSize(context.fp_parameters);
        self.buffer.copy((const char*)builder.get(), size);
        if (result_length != nullptr)
            *result_length = size;
        return (const char*)self.buffer.ptr();
    }

    // The framed C calls of the steps above, each under the time limit.
    template <typename Saver, typename Prepare>
    static const char* convertCall(const char* data, int length, Prepare prepare)
    {
        return limitedCall([=](VorzoCore& self) { return convert<Saver>(self, data, length, prepare); });
    }

    template <typename Saver> static const char* convertCall(const char* data, int length)
    {
        return convertCall<Saver>(data, length, [](Structure&) {});
    }

    template <typename Saver> static const char* drawnFileCall(const char* data, int length)
    {
        return convertCall<Saver>(data, length, [](Structure& structure) { tarvic::MolfileLayout::drawStereo(structure); });
    }

    static const char* compactCall(const char* data, int length, int with_xyz, int* result_length)
    {
        return limitedCall([=](VorzoCore& self) { return compact(self, data, length, with_xyz, result_length); });
    }

    static const char* fingerprintCall(const char* data, int length, const char* type, int* result_length)
    {
        return limitedCall([=](VorzoCore& self) { return fingerprint(self, data, length, type, result_length); });
    }

    static const char* zeroTerminated(tarvic::Array<char>& buffer)
    {
        buffer.push(0);
        return buffer.ptr();
    }
};

} // namespace vorzo_core
