// The C-level layer over POSIX threads, mutexes, semaphores, thread-local
// keys, the processor count, the clock and directory streams.
#include "base/os_layer.h"

#include <cxxabi.h>
#include <errno.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <new>

#include "base/thread_safe_static_obj.h"

using namespace tarvic;

// Wraps POSIX calls in C-linkage functions that report failure through return codes instead of
// exceptions. Thread creation and clock reads go through two replaceable function pointers, and a
// started thread enters through a trampoline that takes over a heap record of its function and
// argument. The directory functions leave the detail of a failure in errno, which osDirLastError
// turns into text. A directory listing runs from osDirSearch through repeated osDirNext calls to
// osDirClose, with its state held in the caller's record.
OsPthreadCreateFunc _os_pthread_create = pthread_create;

namespace
{
// Microseconds since the Unix epoch: 2 s and 500000 us give 2500000. The cast widens the seconds
// before the multiplication, so it is done in 64 bits.
uint64_t wallClock(void)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (uint64_t)tv.tv_sec * 1000000ULL + (uint64_t)tv.tv_usec;
}
} // namespace

std::atomic<OsClockFunc> _os_clock(wallClock);

extern "C" {

void osMutexCreate(os_mutex* mutex)
{
    pthread_mutex_init(mutex, nullptr);
}

void osMutexDelete(os_mutex* mutex)
{
    pthread_mutex_destroy(mutex);
}

void osMutexLock(os_mutex* mutex)
{
    pthread_mutex_lock(mutex);
}

void osMutexUnlock(os_mutex* mutex)
{
    pthread_mutex_unlock(mutex);
}

// A negative initial count becomes 0. The maximum is ignored, so posts are not capped by it.
void osSemaphoreCreate(os_semaphore* sem, int initial, int /*max*/)
{
    sem_init(sem, 0, initial < 0 ? 0 : (unsigned)initial);
}

void osSemaphoreDelete(os_semaphore* sem)
{
    sem_destroy(sem);
}

void osSemaphoreWait(os_semaphore* sem)
{
    // A signal handler can interrupt sem_wait without a post having arrived; returning then would
    // let the caller pass too early.
    while (sem_wait(sem) != 0 && errno == EINTR)
    {
    }
}

void osSemaphorePost(os_semaphore* sem)
{
    sem_post(sem);
}

} // extern "C"

namespace
{
    struct ThreadStart
    {
        void (*func)(void*);
        void* arg;
    };

    void* threadTrampoline(void* p)
    {
        // Copied and freed before the call, so the record does not leak even when cancellation
        // unwinds the thread out of func.
        ThreadStart start = *static_cast<ThreadStart*>(p);
        delete static_cast<ThreadStart*>(p);
        // An exception leaving a thread would end the whole server process.
        try
        {
            start.func(start.arg);
        }
        catch (abi::__forced_unwind&)
        {
            throw; // thread cancellation must unwind to its end
        }
        catch (...)
        {
        }
        return nullptr;
    }
} // namespace

extern "C" {

// Returns 1 on success and 0 on failure. With a null handle the thread starts detached, since
// nobody could join it; otherwise the caller has to join it through the handle.
int osThreadCreate(void (*func)(void*), void* arg, os_thread* handle)
{
    ThreadStart* start = new (std::nothrow) ThreadStart{func, arg};
    if (start == nullptr)
        return 0;

    // The new thread inherits the mask in force at creation: block everything
    // around the call so it never runs the host's signal handlers.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);

    pthread_attr_t attr;
    bool attr_ok = pthread_attr_init(&attr) == 0;
    if (attr_ok && handle == nullptr)
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = attr_ok ? _os_pthread_create(&thread, &attr, threadTrampoline, start) : -1;
    if (attr_ok)
        pthread_attr_destroy(&attr);

    pthread_sigmask(SIG_SETMASK, &saved, nullptr);

    if (rc != 0)
    {
        // No thread started, so the record is still owned here; after a success the trampoline
        // frees it.
        delete start;
        return 0;
    }
    if (handle != nullptr)
        *handle = thread;
    return 1;
}

void osThreadJoin(os_thread handle)
{
    pthread_join(handle, nullptr);
}

int osTlsAlloc(os_tls_key* key, void (*destructor)(void*))
{
    return pthread_key_create(key, destructor) == 0 ? 1 : 0;
}

void osTlsFree(os_tls_key key)
{
    pthread_key_delete(key);
}

int osTlsSetValue(os_tls_key key, void* value)
{
    return pthread_setspecific(key, value) == 0 ? 1 : 0;
}

// Returns 0 both for a key never set on this thread and for a stored null.
int osTlsGetValue(void** value, os_tls_key key)
{
    *value = pthread_getspecific(key);
    return *value != nullptr ? 1 : 0;
}

uintptr_t osGetThreadID(void)
{
    return (uintptr_t)pthread_self();
}

// Counted once and cached under the lock. Falls back from online to configured processors and then
// to 1, so callers can size thread pools from it: 8 processors give the dispatcher 8 * 3 / 2 + 1 =
// 13 workers.
int osGetProcessorsCount(void)
{
    static ThreadSafeStaticObj<OsLock> _processors_lock;
    static int processors_count = 0;

    OsLocker locker(_processors_lock.ref());
    if (processors_count == 0)
    {
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        if (n < 1)
            n = sysconf(_SC_NPROCESSORS_CONF);
        processors_count = n < 1 ? 1 : (int)n;
    }
    return processors_count;
}

// The default clock yields microseconds, the unit nanoHowManySeconds expects: 2500000 becomes 2.5.
uint64_t nanoClock(void)
{
    return _os_clock.load(std::memory_order_relaxed)();
}

float nanoHowManySeconds(uint64_t microseconds)
{
    return (float)((double)microseconds / 1000000.0);
}

int osDirExists(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return OS_DIR_NOTFOUND;
    if (S_ISDIR(st.st_mode))
        return OS_DIR_OK;
    // stat succeeded and so left no error; errno is set here for osDirLastError.
    errno = ENOTDIR;
    return OS_DIR_NOTDIR;
}

int osDirCreate(const char* path)
{
    int rc = osDirExists(path);
    if (rc == OS_DIR_OK)
    {
        errno = EEXIST;
        return OS_DIR_EXISTS;
    }
    if (rc == OS_DIR_NOTDIR)
        return OS_DIR_NOTDIR;
    errno = 0;
    if (mkdir(path, 0777) == 0)
        return OS_DIR_OK;
    // ENOENT from mkdir means that a parent directory is missing; only the last path component is
    // ever created.
    return errno == ENOENT ? OS_DIR_NOTFOUND : OS_DIR_OTHER;
}

int osDirSearch(const char* dir, const char* pattern, struct OsDirSearchRecord* record)
{
    DIR* dirp = opendir(dir);
    if (dirp == nullptr)
    {
        if (errno == ENOENT)
            return OS_DIR_NOTFOUND;
        if (errno == ENOTDIR)
            return OS_DIR_NOTDIR;
        return OS_DIR_OTHER;
    }
    errno = 0;
    // The record keeps the caller's pointers, not copies, so both strings must outlive the search.
    record->dirname = dir;
    record->pattern = pattern;
    record->dirp = dirp;
    record->path[0] = 0;
    return OS_DIR_OK;
}

// Puts the path of the next matching regular file into the record. At the end or on a read error
// it closes the stream itself, and later calls return OS_DIR_END.
int osDirNext(struct OsDirSearchRecord* record)
{
    if (record->dirp == nullptr)
        return OS_DIR_END;
    for (;;)
    {
        // Only a change of errno tells a failed read from the end of the stream.
        errno = 0;
        struct dirent* entry = readdir(record->dirp);
        if (entry == nullptr)
        {
            // Saved because closedir may change errno.
            int err = errno;
            closedir(record->dirp);
            record->dirp = nullptr;
            errno = err;
            return err != 0 ? OS_DIR_OTHER : OS_DIR_END;
        }
        if (record->pattern != nullptr && fnmatch(record->pattern, entry->d_name, FNM_PATHNAME) != 0)
            continue;
        int len = snprintf(record->path, sizeof(record->path), "%s/%s", record->dirname, entry->d_name);
        // snprintf returns the length it needed, so a value at or above the buffer size means a
        // cut path. The stream stays open here.
        if (len < 0 || len >= (int)sizeof(record->path))
        {
            errno = ENAMETOOLONG;
            return OS_DIR_OTHER;
        }
        struct stat st;
        // An entry that cannot be examined, such as one deleted since it was read, is skipped.
        // stat follows symbolic links, so a link to a regular file counts as one.
        if (stat(record->path, &st) != 0)
            continue;
        if (S_ISREG(st.st_mode))
            return OS_DIR_OK;
    }
}

void osDirClose(struct OsDirSearchRecord* record)
{
    if (record->dirp != nullptr)
        closedir(record->dirp);
    record->dirp = nullptr;
}

char* osDirLastError(char* buf, int len)
{
    if (buf == nullptr || len <= 0)
        return buf;
    char tmp[256];
    // This strerror_r returns the text, which need not be in tmp, so only the returned pointer is
    // used.
    const char* text = strerror_r(errno, tmp, sizeof(tmp));
    size_t n = strlen(text);
    // Leaves room for the terminator: len 5 keeps at most 4 characters.
    if (n > (size_t)len - 1)
        n = (size_t)len - 1;
    memcpy(buf, text, n);
    buf[n] = 0;
    return buf;
}

} // extern "C"
