/* C interface of the search core: sessions, configuration, import and
 * indexing. Only C types cross this boundary; nothing throws across it. */
#ifndef VORZO_CORE_C_H
#define VORZO_CORE_C_H

#ifdef __cplusplus
extern "C" {
#endif

/* The release text of the core. The pointer is to a constant string that
 * lives as long as the library; the caller must not free it. */
const char* vorzoGetVersion(void);

#ifdef __cplusplus
}
#endif

#endif
