/* Molecule conversion and check functions of the search core's C
 * interface. Each takes one molecule of length bytes in any notation the
 * format-detecting loader reads, under the selected context's loader
 * settings and time limit ("timeout"; a conversion that runs past it fails
 * with "The operation timed out: %d ms" in its message and the kind
 * VORZO_ERROR_STOPPED).
 *
 * Results live in the session's result buffer until the next call that
 * writes it; texts end with a zero byte, binary results come with their
 * length. Failures give null, with the message for vorzoGetError. */
#ifndef SULVO_CONVERT_C_H
#define SULVO_CONVERT_C_H

#ifdef __cplusplus
extern "C" {
#endif

/* SMILES, or canonical SMILES (written aromatic) when canonical is not 0. */
const char* sulvoSMILES(const char* data, int length, int canonical);
const char* sulvoMolfile(const char* data, int length);
const char* sulvoCML(const char* data, int length);

/* The compact container; with with_xyz set, a molecule without coordinates
 * fails with "core: molecule has no XYZ". Not zero-terminated. */
const char* sulvoZCM(const char* data, int length, int with_xyz, int* result_length);

/* The fingerprint of the type ("sim" for null or empty, "sub", "sub-res",
 * "sub-tau", "full"), fingerprint-size bytes; fails with "core: Fingerprint
 * settings not ready" before a fingerprint key was configured. */
const char* sulvoFingerprint(const char* data, int length, const char* type, int* result_length);

/* The InChI under the option text; the length counts its zero byte. */
const char* sulvoInChI(const char* data, int length, const char* options, int* result_length);
/* The 27-character key of an InChI text. */
const char* sulvoInChIKey(const char* inchi);

/* The molfile of the molecule standardized by the option words. */
const char* sulvoStandardize(const char* data, int length, const char* options);

/* The gross formula text, implicit hydrogens counted ("C2 O H6"). */
const char* sulvoGross(const char* data, int length);

/* The gross formula of a target of the gross formula match, as sulvoGross
 * gives it, in *formula (the session's buffer). The target must also pass
 * the consistency check that the index runs before it stores a structure.
 * 1; 0 for a target that can not be loaded or fails the check (a typed
 * structure error), with its message in the warning text, so that the
 * caller skips the row as the index does; -1 on any other failure (a
 * timeout among them). */
int sulvoTargetGross(const char* data, int length, const char** formula);

/* A mass of the molecule by its type, letter case ignored: null, empty or
 * "molecular-weight" (the context's element masses applied),
 * "most-abundant-mass" or "monoisotopic-mass"; another word fails with
 * "core: unknown mass specifier: %s". 1, or -1 on failure. sulvoMass is
 * the mass match's call: it gives 0 for a structure that can not be
 * loaded or fails the index's consistency check (a typed structure error),
 * with its message in the warning text, so that its callers skip such a
 * row as the index does. */
int sulvoMass(const char* data, int length, const char* type, float* mass);
int sulvoMassD(const char* data, int length, const char* type, double* mass);

/* Null when the molecule loads and is consistent; otherwise the reason: a
 * structure error's message, another error's message followed by
 * " INTERNAL ERROR", or "INTERNAL UNKNOWN ERROR". The error text and
 * handler are left alone, except when the context's loader flags are not
 * set, or the time limit or a cancel stops the check (no verdict, the
 * kind VORZO_ERROR_STOPPED): then null, with the message for
 * vorzoGetError. */
const char* sulvoCheckMolecule(const char* data, int length);

#ifdef __cplusplus
}
#endif

#endif
