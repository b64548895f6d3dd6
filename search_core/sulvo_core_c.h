/* C interface of the search core for molecules: index records. Every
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

#ifdef __cplusplus
}
#endif

#endif
