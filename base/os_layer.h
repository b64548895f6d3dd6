// The toolkit's thin C-level layer over the operating system: threads,
// mutexes, counting semaphores, thread-local keys, the processor count, the
// microsecond clock and directory listing.
#ifndef TARVIC_BASE_OS_LAYER_H
#define TARVIC_BASE_OS_LAYER_H

#include <dirent.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>

#include <atomic>

typedef pthread_mutex_t os_mutex;
typedef sem_t os_semaphore;
typedef pthread_key_t os_tls_key;
typedef pthread_t os_thread;

// Directory listing state, filled by osDirSearch and advanced by osDirNext.
struct OsDirSearchRecord
{
    const char* dirname;  // the caller's string, not copied
    char path[1024];      // full path of the current entry
    DIR* dirp;            // null once the listing has ended or was closed
    const char* pattern;  // shell-style pattern; null accepts every name
};

// Result codes of the directory functions.
enum
{
    OS_DIR_OK = 0,
    OS_DIR_NOTDIR = 1,
    OS_DIR_EXISTS = 2,
    OS_DIR_NOTFOUND = 3,
    OS_DIR_END = 4,
    OS_DIR_OTHER = 5
};

extern "C" {

void osMutexCreate(os_mutex* mutex);
void osMutexDelete(os_mutex* mutex);
void osMutexLock(os_mutex* mutex);
void osMutexUnlock(os_mutex* mutex);

// max is accepted and ignored: the count is not bounded.
void osSemaphoreCreate(os_semaphore* sem, int initial, int max);
void osSemaphoreDelete(os_semaphore* sem);
// Retries when a signal handler interrupts the wait, so server signals
// reaching a waiting backend do not end the wait early.
void osSemaphoreWait(os_semaphore* sem);
void osSemaphorePost(os_semaphore* sem);

// Starts func(arg) on a new thread with every signal blocked, so that the
// thread never runs the host process's signal handlers; the caller's mask is
// restored before returning. Returns 1 when the thread started, 0 otherwise.
// With a handle the thread is joinable and the caller must osThreadJoin it;
// with a null handle it is detached. Nothing thrown by func leaves the thread.
int osThreadCreate(void (*func)(void*), void* arg, os_thread* handle);
// Waits for a thread started with a handle to end.
void osThreadJoin(os_thread handle);

// Creates a thread-local key; the destructor, when given, runs at the exit of
// each thread whose value is not null. 1 on success, 0 on failure.
int osTlsAlloc(os_tls_key* key, void (*destructor)(void*) = nullptr);
void osTlsFree(os_tls_key key);
int osTlsSetValue(os_tls_key key, void* value);
// Writes the calling thread's value (null if never set); 1 when non-null.
int osTlsGetValue(void** value, os_tls_key key);

uintptr_t osGetThreadID(void);
// Online processors, else configured ones, else 1; asked once per process.
int osGetProcessorsCount(void);

// Wall-clock microseconds since 1970-01-01 (what _os_clock reads).
uint64_t nanoClock(void);
float nanoHowManySeconds(uint64_t microseconds);

int osDirExists(const char* path);
int osDirCreate(const char* path);
int osDirSearch(const char* dir, const char* pattern, struct OsDirSearchRecord* record);
int osDirNext(struct OsDirSearchRecord* record);
void osDirClose(struct OsDirSearchRecord* record);
// Copies the text of the current system error (at most len - 1 characters,
// always terminated when len > 0) into buf and returns buf.
char* osDirLastError(char* buf, int len);

}  // extern "C"

// Test seam: the call that starts a thread, so tests can make it fail.
typedef int (*OsPthreadCreateFunc)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern OsPthreadCreateFunc _os_pthread_create;

// Test seam: the clock nanoClock reads, so that tests can let the time
// limits run out after a count of clock reads instead of after real time
// (base/tests/poll_clock.h). Replaced and read by any thread, hence atomic.
typedef uint64_t (*OsClockFunc)(void);
extern std::atomic<OsClockFunc> _os_clock;

#endif
