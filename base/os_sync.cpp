// Locks, counting semaphores and the two-party message slot.
#include "base/os_sync.h"

using namespace tarvic;

OsLock::OsLock()
{
    osMutexCreate(&_mutex);
}

OsLock::~OsLock()
{
    osMutexDelete(&_mutex);
}

void OsLock::Lock()
{
    osMutexLock(&_mutex);
}

void OsLock::Unlock()
{
    osMutexUnlock(&_mutex);
}

OsSemaphore::OsSemaphore(int initial, int max)
{
    osSemaphoreCreate(&_sem, initial, max);
}

OsSemaphore::~OsSemaphore()
{
    osSemaphoreDelete(&_sem);
}

void OsSemaphore::Wait()
{
    osSemaphoreWait(&_sem);
}

void OsSemaphore::Post()
{
    osSemaphorePost(&_sem);
}

// Both counts start at zero, so whichever side arrives first blocks until the other posts.
OsMessageSystem::OsMessageSystem() : _sent(0, 1), _received(0, 1), _message(0), _param(nullptr)
{
}

OsMessageSystem::~OsMessageSystem()
{
}

void OsMessageSystem::SendMsg(int message, void* param)
{
    // Held until the receiver acknowledges, so a second sender cannot overwrite the slot before it
    // is read.
    OsLocker locker(_send_lock);
    _message = message;
    _param = param;
    // Posted only after both fields are written, since this wakes the receiver that reads them.
    _sent.Post();
    _received.Wait();
}

void OsMessageSystem::RecvMsg(int* message, void** param)
{
    OsLocker locker(_recv_lock);
    _sent.Wait();
    *message = _message;
    if (param != nullptr)
        *param = _param;
    // Must follow both copies: it frees the sender, and the next one may refill the slot.
    _received.Post();
}
