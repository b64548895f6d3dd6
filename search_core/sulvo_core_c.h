/* C interface of the search core for molecules: index records and the
 * molecule searches. Every
 * function here is framed (see vorzo_core_c.h): on failure its message is
 * kept for vorzoGetError and the error handler is called; a rejected
 * structure is reported apart, with its message in the warning text.
 * Pointers handed out point into the session and stay valid until the call
 * named beside each function. */
#ifndef SULVO_CORE_C_H
#define SULVO_CORE_C_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares the session's molecule index record from the record buffer
 * (vorzoSetIndexRecordData). 1 prepared; 0 the molecule was rejected (its
 * message in the warning text) unless reject-invalid-structures is set;
 * -1 failure. */
int sulvoIndexProcessSingleRecord(void);

/* The record prepared last (or, inside a parallel run's done callback, the
 * record being handed back): the caller's id (id may be null, no other
 * pointer may), the compact record, its coordinate block (length 0 without
 * coordinates), the gross formula, the element-count text, the fingerprint
 * and its length (the context's fingerprint size), the similarity part as
 * hexadecimal text, the molecular weight and the similarity bit count. The
 * pointers are valid until the record is prepared again. 1, or -2 on
 * failure. */
int sulvoIndexReadPreparedMolecule(int* id, const char** cmf, int* cmf_length, const char** xyz, int* xyz_length,
                                   const char** gross, const char** counted_elements, const char** fp,
                                   int* fp_length, const char** fp_sim, float* mass, int* sim_bits_count);

/* Component hashes: with for_index those of the record prepared last,
 * otherwise those of the prepared exact query. Index -1 gives their number
 * in count; otherwise count and hash of that entry. 1, or -2 on failure. */
int sulvoGetHash(bool for_index, int index, int* count, unsigned int* hash);

/* Atoms (explicit hydrogens included) and bonds of a structure in any
 * notation, read with the default reader options; -1 on failure. */
int sulvoGetAtomCount(const char* structure, int length);
int sulvoGetBondCount(const char* structure, int length);

/* Prepares one molecule search of the session: type word (letter case
 * ignored) "SUB" (options: "AFF n", "CONF n", "RES", or tautomer words
 * beginning with "TAU"), "SMARTS" (the same without tautomers), "EXACT"
 * (exact condition words, or tautomer words beginning with "TAU"), "SIM"
 * (options: the metric) or "GROSS" (query: ">=", "<=" or "=" and a
 * formula). 1 prepared; -1 the query cannot be read as a structure (its
 * message in the error text, no handler call); -2 failure. */
int sulvoSetupMatch(const char* search_type, const char* query, const char* options);

/* Matches the prepared search against a structure text of length bytes
 * (for "GROSS" a gross formula text), or against a stored compact record
 * with its coordinate block (coordinates_length 0 for none). Both run under
 * the context's time limit. 1 match, 0 none; -1 the target cannot be read
 * or worked on as a structure (its message in the warning text); -2
 * failure, a timeout or cancel among them. A similarity text match gives
 * 1 and keeps the score for sulvoSimilarityGetScore. */
int sulvoMatchTarget(const char* target, int length);
int sulvoMatchTargetBinary(const char* record, int length, const char* coordinates, int coordinates_length);

/* The query's screening fingerprint (substructure, tautomer, similarity),
 * the context's fingerprint size in bytes, in the result buffer; 1 or -2. */
int sulvoGetQueryFingerprint(const char** fingerprint, int* length);
/* Whether targets need their coordinates: 1 or 0; -2 on failure. */
int sulvoNeedCoords(void);

/* Similarity search only: both bounds inclusive; the least and greatest
 * common bit counts for n target bit counts, as two arrays of n ints in the
 * result buffer (the upper one right after the lower one); the score of the
 * last match. 1, or -2 on failure. */
int sulvoSimilaritySetMinMaxBounds(float lower, float upper);
int sulvoSimilarityGetBitMinMaxBoundsArray(int n, const int* target_bits, int** lower, int** upper);
int sulvoSimilarityGetScore(float* score);

/* Exact search: 1 when a candidate may hold components beyond the query's
 * (no FRA condition), else 0; -2 on failure. */
signed char sulvoExactNeedComponentMatching(void);
/* Tautomer search: the query's gross formula without hydrogens, which
 * starts the gross text of each of its tautomers. Null on failure. */
const char* sulvoTauGetQueryGross(void);
/* Gross formula search: the row filter over the shadow table's columns.
 * Null on failure. */
const char* sulvoGrossGetConditions(void);
/* "cnt_C", "cnt_N", "cnt_O", "cnt_P", "cnt_S", "cnt_H" for 0 to 5; null with
 * "core: counted element index %d is out of range" otherwise. */
const char* sulvoGetCountedElementName(int index);

#ifdef __cplusplus
}
#endif

#endif
