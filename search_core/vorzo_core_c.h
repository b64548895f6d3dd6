/* C interface of the search core: sessions, configuration, tautomer rules
 * and the index session. Only C types cross this boundary; no toolkit error
 * leaves these functions.
 *
 * Framed functions empty the session's error text on entry and, when they
 * fail, keep the message for vorzoGetError and what it came from for
 * vorzoGetErrorKind, call the error handler if one is set and return their
 * failure value. Texts and bytes handed out by pointer
 * belong to the session and stay valid until the next call that writes the
 * same buffer. */
#ifndef VORZO_CORE_C_H
#define VORZO_CORE_C_H

#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long long vorzo_session_id;
typedef void (*VORZO_ERROR_HANDLER)(const char* message, void* context);

/* The release text of the core. The pointer is to a constant string that
 * lives as long as the library; the caller must not free it. */
const char* vorzoGetVersion(void);

/* Session ids (not framed). Allocation resets the session: no context
 * selected, empty texts, no handler. A released id keeps its session's
 * state until it is allocated again, except its match workers, which end
 * with the release. */
vorzo_session_id vorzoAllocateSessionID(void);
void vorzoReleaseSessionID(vorzo_session_id id);
void vorzoSetSessionID(vorzo_session_id id);
vorzo_session_id vorzoGetSessionID(void);

/* Not framed; a null handler switches the callback off. */
void vorzoSetErrorHandler(VORZO_ERROR_HANDLER handler, void* context);

/* The message of the last failed framed call of the session ("" in a new
 * session), and the message of the last rejected structure. */
const char* vorzoGetError(void);
const char* vorzoGetWarning(void);

/* What the last failed framed call of the session failed on (not framed;
 * like vorzoGetError it tells of the last failure, and a call that
 * succeeds leaves it): a structure, query or value of the caller that
 * cannot be read (VORZO_ERROR_INPUT), an option text of the caller that
 * cannot be parsed or does not fit the structure (VORZO_ERROR_OPTION), a
 * file to import that does not exist (VORZO_ERROR_NO_FILE) or that is a
 * directory, or a path through something that is not one
 * (VORZO_ERROR_NOT_A_FILE), a file to import that the process may not open
 * (VORZO_ERROR_NO_ACCESS), a call stopped by its time limit or a cancel
 * request, which says nothing about the input (VORZO_ERROR_STOPPED), or
 * anything else, the core's own failures among them (VORZO_ERROR_OTHER,
 * also in a new session). */
#define VORZO_ERROR_OTHER 0
#define VORZO_ERROR_INPUT 1
#define VORZO_ERROR_OPTION 2
#define VORZO_ERROR_NO_FILE 3
#define VORZO_ERROR_NOT_A_FILE 4
#define VORZO_ERROR_NO_ACCESS 5
#define VORZO_ERROR_STOPPED 6
int vorzoGetErrorKind(void);

/* Selects the session's settings context of that id, making it on first
 * use. 1, or 0 on failure. */
int vorzoSetContext(int id);

/* Configuration by key name (letter case ignored). 1, or 0 on failure.
 * vorzoGetConfigBin's bytes live in the session's result buffer. */
int vorzoSetConfigInt(const char* name, int value);
int vorzoGetConfigInt(const char* name, int* value);
int vorzoSetConfigBin(const char* name, const char* data, int len);
int vorzoGetConfigBin(const char* name, const char** data, int* len);

/* Tautomer rules 1 to 31 of the selected context. 1, or 0 on failure. The
 * arguments of vorzoTautomerRulesReady are not used. */
int vorzoClearTautomerRules(void);
int vorzoAddTautomerRule(int n, const char* beg, const char* end);
int vorzoTautomerRulesReady(int n, const char* beg, const char* end);

/* Index session. vorzoIndexBegin, vorzoIndexEnd, vorzoIndexMarkTermintate
 * and vorzoIndexSetSkipFP give 1, or -2 on failure; vorzoSetIndexRecordData
 * gives 0, or -1 on failure. The record bytes are copied. */
int vorzoIndexBegin(void);
int vorzoIndexEnd(void);
int vorzoSetIndexRecordData(int id, const char* data, int length);
int vorzoIndexMarkTermintate(void);
int vorzoIndexSetSkipFP(int skip);

/* With defer non-zero, sulvoIndexProcessSingleRecord and
 * kolvoIndexProcessSingleRecord leave the compact record of the record they
 * prepare plain, and vorzoIndexCodePrepared codes it later on the session's
 * dictionary as it is then; the read-back calls give the coded record only
 * after that. 1, or -2 on failure. */
int vorzoIndexSetDeferCoding(int defer);
int vorzoIndexCodePrepared(void);

/* The session's compression dictionary by entries: the number of its
 * entries, -1 when it is not initialised, -2 on failure; with from at 0 or
 * more, data gets the entries from that one on in their stored form (each
 * a 32-bit prefix code and a symbol byte, as in the stored dictionary of
 * vorzoGetConfigBin), in the session's result buffer. Both this call and
 * vorzoGetConfigBin of the dictionary may be made from a callback of a
 * parallel run, while workers extend the dictionary. */
int vorzoIndexDictionaryEntries(int from, const char** data, int* len);

/* Prepares records on the thread pool ("nthreads" workers of the selected
 * context; 0 runs everything on this thread). next stores the next record
 * with vorzoSetIndexRecordData and returns non-zero, or returns 0 when none
 * is left. done is called for each prepared record, which the molecule
 * read-back calls then read; failed (may be null) for each rejected record,
 * with its message in the warning text. Every callback runs on the calling
 * thread; records of one batch of 30 come back in order, batches in the
 * order they finish. 0 when all records are handled, -1 on failure (with
 * reject-invalid-structures set, a rejected record fails the call, its id
 * after " ERROR ON id=" in the error text). */
int vorzoIndexProcess(bool reaction, int (*next)(void* ctx), void (*done)(void* ctx),
                      void (*failed)(int id, void* ctx), void* ctx);

/* Stored records matched on the thread pool against the session's prepared
 * search (sulvoSetupMatch, with sulvoSimilaritySetMinMaxBounds, or, with
 * reaction, kolvoSetupMatch). Records are added to the open batch (Add
 * gives the record's index in it, or -2); Submit hands the batch to the
 * "nthreads" workers of the selected context, each under searchers of its
 * own prepared from the same query, and opens the next batch for the
 * caller to fill meanwhile; the workers start with the first batch that
 * needs them and wait for the next one until Stop. With at_once, or with
 * the setting 0, the batch is matched at once on the calling thread. Wait
 * waits up to milliseconds for the submitted batch: 1 done, 0 not yet, -1
 * none submitted, -2 failure (the run failed as a whole). Result reads
 * record i of the batch waited for last, until the next Wait: 1 match, 0
 * none, -1 rejected (its message in the warning text), -2 its match failed
 * (a timeout among them; the message in the error text), and for a
 * similarity search the score; records after the first failed one have
 * no outcome. Each record is matched under the context's time limit; the
 * workers also stop when the cancellation handler the session had at the
 * Submit reports a stop, which must therefore stay installed until the
 * Wait. Stop ends the submitted batch and the workers and forgets every
 * batch; it gives 1.
 * The context's settings and dictionary must not change while a batch is
 * matched. Submit and Stop give 1, or -2 on failure. */
int vorzoMatchBatchAdd(const char* record, int length, const char* xyz, int xyz_length);
int vorzoMatchBatchSubmit(bool reaction, bool at_once);
int vorzoMatchBatchWait(int milliseconds);
int vorzoMatchBatchResult(int i, float* score);
int vorzoMatchBatchStop(void);

/* Structure-file import. The SD, RD and SMILES imports share one file reader
 * per session: opening or closing any of them closes the others. File names
 * are used as given. Texts handed out live until the next read or close of
 * the same import (SD and RD records) or the next call that writes the
 * session's result buffer (SMILES lines, ids and names). */

/* "property column, property column, ..." into pairs; their number, or -1
 * on failure. The getters give "" (names) or null (value) on failure; the
 * value is the pair's property in the current SD or RD record. */
int vorzoImportParseFieldList(const char* fields);
const char* vorzoImportGetColumnName(int i);
const char* vorzoImportGetPropertyName(int i);
const char* vorzoImportGetPropertyValue(int i);

/* Open 1, close 0, EOF 1 at the end and 0 before it, all -1 on failure;
 * GetNext gives the record's text and GetProperty a value, null on
 * failure. Plain or gzip files. */
int vorzoSDFImportOpen(const char* path);
int vorzoSDFImportClose(void);
int vorzoSDFImportEOF(void);
const char* vorzoSDFImportGetNext(void);
const char* vorzoSDFImportGetProperty(const char* name);
int vorzoRDFImportOpen(const char* path);
int vorzoRDFImportClose(void);
int vorzoRDFImportEOF(void);
const char* vorzoRDFImportGetNext(void);
const char* vorzoRDFImportGetProperty(const char* name);

/* A SMILES file, plain or gzip, line by line. Open 1, close 0, EOF 1 or 0;
 * open and EOF give -2, close -1 on failure. GetNext gives the next line
 * without its end, GetId the id after the line's SMILES and its "|...|"
 * block, or null when the line has none (not a failure). */
int vorzoSMILESImportOpen(const char* path);
int vorzoSMILESImportClose(void);
int vorzoSMILESImportEOF(void);
const char* vorzoSMILESImportGetNext(void);
const char* vorzoSMILESImportGetId(void);

/* The name carried by a structure text of length bytes ("" for none), or
 * null on failure. */
const char* vorzoGetNameCore(const char* data, int length);

/* Profiling statistics of the session. The labels are shared by all
 * sessions; a getter registers a label it does not know and gives 0. Reset
 * and the Inc calls are not framed and fail silently. Times are in
 * microseconds of vorzoProfNanoClock; GetTime gives seconds. Failure
 * values: "<unknown>", -1.0 and all bits set. */
void vorzoProfilingReset(int whole_session);
const char* vorzoProfilingGetStatistics(int print_all);
float vorzoProfilingGetTime(const char* label, int whole_session);
unsigned long long vorzoProfilingGetValue(const char* label, int whole_session);
unsigned long long vorzoProfilingGetCount(const char* label, int whole_session);
void vorzoProfIncTimer(const char* label, unsigned long long elapsed);
void vorzoProfIncCounter(const char* label, int value);
unsigned long long vorzoProfNanoClock(void);

/* A test block of size bytes in the session, byte i holding i modulo 256;
 * allocating again frees the earlier block. 1, or -1 on failure. */
int vorzoCheckMemoryAllocate(int size);
int vorzoCheckMemoryFree(void);

#ifdef __cplusplus
}
#endif

#endif
