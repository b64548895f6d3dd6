// Named System V shared memory; the key comes from a private key file.
#include "base/shared_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvic;

static const char _key_file_format[] = "/tmp/tarvic_shm_%s";

namespace
{
    bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    }
} // namespace

// The name becomes part of a path in a directory every user can write: only
// plain file-name characters are allowed, and the whole path must fit.
void SharedMemory::_checkName(const char* name)
{
    size_t len = strlen(name);
    bool ok = len > 0 && name[0] != '.' && len + sizeof(_key_file_format) - 3 <= sizeof(_filename) - 1;
    for (size_t i = 0; ok && i < len; i++)
        ok = isNameChar(name[i]);
    if (!ok)
        throw Error("invalid name %s", name);
}

// Opens the key file without following links, creating it private when it
// is absent, and accepts it only as a regular file of the effective user.
// The key is derived from the opened file itself (as ftok does from the
// path), so the file cannot be swapped between the check and the use.
int SharedMemory::_keyFromFile()
{
    int fd = open(_filename, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
    {
        fd = open(_filename, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            fd = open(_filename, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        else if (fd < 0)
            throw Error("can't create %s: %s", _filename, strerror(errno));
    }
    if (fd < 0)
        throw Error("can't get key: %s", strerror(errno == ELOOP ? EPERM : errno));

    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
    close(fd);
    if (!ok)
        throw Error("can't get key: %s", strerror(EPERM));

    return (int)((st.st_ino & 0xffff) | ((st.st_dev & 0xff) << 16) | ((unsigned)'D' << 24));
}

SharedMemory::SharedMemory(const char* name, int size, bool no_create)
{
    _checkName(name);
    snprintf(_filename, sizeof(_filename), _key_file_format, name);
    _pointer = nullptr;
    _was_first = false;
    _id[0] = 0;

    key_t key = (key_t)_keyFromFile();

    _shm_id = -1;
    if (!no_create)
    {
        _shm_id = shmget(key, size, IPC_CREAT | IPC_EXCL | 0600);
        if (_shm_id >= 0)
            _was_first = true;
        else if (errno != EEXIST)
            throw Error("can't shmget: %s", strerror(errno));
    }
    if (_shm_id < 0)
    {
        _shm_id = shmget(key, size, 0600);
        if (_shm_id < 0)
        {
            if (errno == ENOENT)
                return;
            throw Error("can't second shmget (%d): %s", (int)key, strerror(errno));
        }
    }

    void* address = shmat(_shm_id, nullptr, 0);
    if (address == (void*)-1)
    {
        int err = errno;
        if (_was_first)
            shmctl(_shm_id, IPC_RMID, nullptr);
        throw Error("can't shmat: %s", strerror(err));
    }
    _pointer = address;

    snprintf(_id, sizeof(_id), "%s", name);
    if (_was_first)
        memset(_pointer, 0, (size_t)size);
}

SharedMemory::~SharedMemory()
{
    if (_pointer == nullptr)
        return;
    if (shmdt(_pointer) != 0)
        return;
    struct shmid_ds ds;
    if (shmctl(_shm_id, IPC_STAT, &ds) == 0 && ds.shm_nattch == 0)
    {
        shmctl(_shm_id, IPC_RMID, nullptr);
        unlink(_filename);
    }
}
