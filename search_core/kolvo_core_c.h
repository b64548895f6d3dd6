/* C interface of the search core for reactions: index records and the
 * reaction searches (substructure, SMARTS, exact). Every function here is
 * framed (see vorzo_core_c.h): on failure its message is kept for
 * vorzoGetError and the error handler is called; a rejected structure is
 * reported apart, with its message in the warning text or, for a query, in
 * the error text without a handler call. Pointers handed out point into
 * the session and stay valid until the call named beside each function. */
#ifndef KOLVO_CORE_C_H
#define KOLVO_CORE_C_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the session's reaction index record from the record buffer
 * (vorzoSetIndexRecordData). 1 prepared; 0 the reaction was rejected (its
 * message in the warning text) unless reject-invalid-structures is set;
 * -1 failure. */
int kolvoIndexProcessSingleRecord(void);

/* The record prepared last: the caller's id (id may be null), the compact
 * record and the screening part of the fingerprint (2 x the extra and
 * ordinary part size). The pointers are valid until the record is prepared
 * again. 1, or -2 on failure. */
int kolvoIndexReadPreparedReaction(int* id, const char** crf, int* crf_length, const char** fp, int* fp_length);

/* With for_index the hash of the record prepared last, otherwise that of
 * the prepared exact query. 1, or -2 on failure. */
int kolvoGetHash(bool for_index, unsigned int* hash);

/* Prepares a search: type "RSUB" (query in any reaction notation),
 * "RSMARTS" (reaction SMARTS) or "REXACT" (options: exact flag words),
 * letter case ignored. 1 prepared; -1 the query cannot be read as a
 * reaction; -2 failure. */
int kolvoSetupMatch(const char* search_type, const char* query, const char* options);

/* Matches a target given as text, or as the stored compact record, both
 * read by length, under the context's time limit. 1 match, 0 no match, -1
 * the target was rejected (message in the warning text), -2 failure. */
int kolvoMatchTarget(const char* target, int length);
int kolvoMatchTargetBinary(const char* record, int length);

/* The screening part of the substructure query's fingerprint, in the
 * session's result buffer until the next call that writes it. 1, or -2. */
int kolvoGetQueryFingerprint(const char** fingerprint, int* length);

/* After a substructure setup: whether the highlighted target keeps the bond
 * orders a text target had before aromatization. Returns the mode now in
 * force (1 or 0), or -2. */
int kolvoSetHightlightingMode(int enable);

/* The last matched target as an rxnfile with its highlighting, in the
 * session's result buffer until the next call that writes it; null on
 * failure. */
const char* kolvoGetHightlightedReaction(void);

#ifdef __cplusplus
}
#endif

#endif
