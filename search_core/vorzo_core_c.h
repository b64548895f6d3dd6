/* C interface of the search core: sessions, configuration, tautomer rules
 * and the index session. Only C types cross this boundary; no toolkit error
 * leaves these functions.
 *
 * Framed functions empty the session's error text on entry and, when they
 * fail, keep the message for vorzoGetError, call the error handler if one is
 * set and return their failure value. Texts and bytes handed out by pointer
 * belong to the session and stay valid until the next call that writes the
 * same buffer. */
#ifndef VORZO_CORE_C_H
#define VORZO_CORE_C_H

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
 * state until it is allocated again. */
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

#ifdef __cplusplus
}
#endif

#endif
