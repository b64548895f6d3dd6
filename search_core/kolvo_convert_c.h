/* Reaction conversion and check functions of the search core's C
 * interface. Each takes one reaction of length bytes in any notation the
 * format-detecting reaction loader reads, under the selected context's
 * loader settings and time limit ("timeout").
 *
 * Results live in the session's result buffer until the next call that
 * writes it; texts end with a zero byte, binary results come with their
 * length. Failures give null, with the message for vorzoGetError. */
#ifndef KOLVO_CONVERT_C_H
#define KOLVO_CONVERT_C_H

#ifdef __cplusplus
extern "C" {
#endif

/* The reaction as loaded: no aromatization, no layout, no canonical
 * order. */
const char* kolvoRSMILES(const char* data, int length);
const char* kolvoRxnfile(const char* data, int length);
const char* kolvoRCML(const char* data, int length);

/* The compact container (its record needs no dictionary); with with_xyz
 * set, a reaction of which a molecule has no coordinates fails with
 * "core: reaction has no XYZ". Not zero-terminated. */
const char* kolvoZCR(const char* data, int length, int with_xyz, int* result_length);

/* The reaction fingerprint of the type ("sim" for null or empty, "sub",
 * "full"): reactant and product halves of the extra and ordinary parts,
 * then of the similarity part; the parts not computed are zero. Fails with
 * "core: Fingerprint settings not ready" before a fingerprint key was
 * configured. */
const char* kolvoFingerprint(const char* data, int length, const char* type, int* result_length);

/* The rxnfile of the reaction after the mapping mode (letter case ignored):
 * "CLEAR" removes the mapping numbers, "DISCARD" maps afresh, "KEEP" maps
 * only unmapped atoms, "ALTER" remaps all from the numbers present. Laid
 * out when a molecule has no coordinates. At the time limit the mapping
 * found so far is returned (the layout that follows is not limited). */
const char* kolvoAAM(const char* data, int length, const char* mode);

/* Null when the reaction loads and every molecule is consistent; otherwise
 * the reason: a structure error's message, another error's message (a
 * failed settings check among them) followed by " INTERNAL ERROR", or
 * "INTERNAL UNKNOWN ERROR". The error text and handler are left alone,
 * except for a check stopped by the time limit or a cancel, which gives no
 * verdict: null, with the message for vorzoGetError and the kind
 * VORZO_ERROR_STOPPED. */
const char* kolvoCheckReaction(const char* data, int length);

#ifdef __cplusplus
}
#endif

#endif
