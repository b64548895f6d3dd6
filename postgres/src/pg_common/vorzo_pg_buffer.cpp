// VorzoPgBuffer and VorzoPgWalRecord: pins, content locks, generic records
// and the page's tuple, each server call in a guarded block.
#include "pg_common/vorzo_pg_buffer.h"

#include <cstring>
#include <exception>

#include "base/array.h"
#include "base/reusable_variables_pool.h"
#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_page_format.h"

using namespace tarvic;
using vorzo_pg::guarded;

namespace
{
// The relation a CREATE INDEX is writing, whose pages are logged once when
// it is finished.
Oid unlogged_build_relation = InvalidOid;

// The relation whose main-fork handles go to another fork: the init fork of
// an unlogged index is laid out by the code that lays out the main fork.
Oid fork_redirect_relation = InvalidOid;
int fork_redirect = VorzoPgBuffer::MAIN_FORK;

// Applying this twice gives the same answer, which _numberOfBlocks relies on: its callers have
// translated the fork already.
int effectiveFork(void* index, int fork)
{
    if (fork == VorzoPgBuffer::MAIN_FORK && OidIsValid(fork_redirect_relation) &&
        RelationGetRelid((Relation)index) == fork_redirect_relation)
        return fork_redirect;
    return fork;
}

ForkNumber forkOf(int fork)
{
    return fork == VorzoPgBuffer::INIT_FORK ? INIT_FORKNUM : MAIN_FORKNUM;
}
} // namespace

// _uncaught holds the number of exceptions in flight at construction, and the destructor compares
// against it instead of zero. A handle made by clean-up code while one exception unwinds starts at
// 1; if its own scope ends normally, 1 > 1 is false and its change is written.
VorzoPgBuffer::VorzoPgBuffer()
    : _buffer(0), _access(0), _block(0), _index(nullptr), _fork(MAIN_FORK), _state(nullptr), _page(nullptr),
      _group(nullptr), _joinNext(false), _uncaught(std::uncaught_exceptions())
{
}

// The delegated constructor has completed the object before writeNewBuffer runs, so if that
// throws, the destructor still runs and gives back the pin and lock recorded so far.
VorzoPgBuffer::VorzoPgBuffer(void* index, unsigned int block, int fork) : VorzoPgBuffer()
{
    writeNewBuffer(index, block, fork);
}

VorzoPgBuffer::VorzoPgBuffer(void* index, unsigned int block, int access, int fork) : VorzoPgBuffer()
{
    readBuffer(index, block, access, fork);
}

VorzoPgBuffer::~VorzoPgBuffer()
{
    try
    {
        _release(std::uncaught_exceptions() > _uncaught);
    }
    catch (Exception& e)
    {
        vorzo_pg::reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}

void VorzoPgBuffer::setUnloggedBuild(void* index)
{
    unlogged_build_relation = RelationGetRelid((Relation)index);
}

void VorzoPgBuffer::setForkRedirect(void* index, int fork)
{
    fork_redirect_relation = RelationGetRelid((Relation)index);
    fork_redirect = fork;
}

void VorzoPgBuffer::clearForkRedirect()
{
    fork_redirect_relation = InvalidOid;
    fork_redirect = MAIN_FORK;
}

void VorzoPgBuffer::clearUnloggedBuild(void* index)
{
    if (index == nullptr || RelationGetRelid((Relation)index) == unlogged_build_relation)
        unlogged_build_relation = InvalidOid;
}

bool VorzoPgBuffer::_logged() const
{
    return RelationGetRelid((Relation)_index) != unlogged_build_relation;
}

int VorzoPgBuffer::_getAccess(int access)
{
    if (access == 1)
        return BUFFER_LOCK_SHARE;
    if (access == 2)
        return BUFFER_LOCK_EXCLUSIVE;
    return BUFFER_LOCK_UNLOCK;
}

unsigned int VorzoPgBuffer::_numberOfBlocks(void* index, int fork)
{
    fork = effectiveFork(index, fork);
    BlockNumber n = 0;
    guarded<Error>([&] { n = RelationGetNumberOfBlocksInFork((Relation)index, forkOf(fork)); },
                   "internal error: can not get number of blocks: %s");
    return n;
}

// The join holds for one entry into access 2. A handle that still holds another page loses it in
// clear() on the way to the new block, so release the old page before joining.
void VorzoPgBuffer::joinRecord(VorzoPgWalRecord& record)
{
    _group = &record;
    _joinNext = true;
}

// Under access 2 the handle works on the record's image of the page; a page
// made new is logged whole.
void VorzoPgBuffer::_enterExclusive(bool new_page)
{
    Buffer buffer = _buffer;
    Relation index = (Relation)_index;
    if (!_logged())
    {
        // Without a record the shared page is changed directly, and _leaveExclusive marks it
        // dirty.
        guarded<Error>([&] { _page = (char*)BufferGetPage(buffer); }, "internal error: can not lock the buffer %d: %s",
                       _buffer);
        _group = nullptr;
        _joinNext = false;
        return;
    }
    if (_joinNext && _group != nullptr)
    {
        _joinNext = false;
        _page = _group->_register(*this, new_page);
        return;
    }
    _group = nullptr;
    GenericXLogState* state = nullptr;
    char* page = nullptr;
    int flags = new_page ? GENERIC_XLOG_FULL_IMAGE : 0;
    // The server hands back a working copy of the page. The shared buffer takes the change at
    // GenericXLogFinish, so an aborted record leaves it untouched.
    guarded<Error>(
        [&] {
            state = GenericXLogStart(index);
            page = (char*)GenericXLogRegisterBuffer(state, buffer, flags);
        },
        "internal error: can not lock the buffer %d: %s", _buffer);
    _state = state;
    _page = page;
}

// Ends access 2 while the lock is still held, in one of three ways: the page's own record is
// finished, a group's record must already have been finished by its owner, or an unlogged page is
// marked dirty.
void VorzoPgBuffer::_leaveExclusive()
{
    Buffer buffer = _buffer;
    if (_state != nullptr)
    {
        GenericXLogState* state = (GenericXLogState*)_state;
        // Forgotten before the call, so a failing finish is not followed by an abort of the same
        // state in the destructor.
        _state = nullptr;
        guarded<Error>([&] { GenericXLogFinish(state); }, "internal error: can not set buffer dirty %d: %s", _buffer);
    }
    else if (_group != nullptr)
    {
        VorzoPgWalRecord* group = _group;
        _group = nullptr;
        if (group->isOpen())
            throw Error("internal error: page %u left before its record was finished", _block);
    }
    else if (!_logged())
        guarded<Error>([&] { MarkBufferDirty(buffer); }, "internal error: can not set buffer dirty %d: %s", _buffer);
    // The working copy goes with its record, so the handle turns back to the shared page. Pointers
    // taken from getPage or getIndexData before this must not be used again.
    guarded<Error>([&] { _page = (char*)BufferGetPage(buffer); }, "internal error: can not set buffer dirty %d: %s",
                   _buffer);
}

int VorzoPgBuffer::writeNewBuffer(void* index, unsigned int block, int fork)
{
    fork = effectiveFork(index, fork);
    if (_buffer != 0)
    {
        if (_index == index && _block == block && _fork == fork)
            return _buffer;
        clear();
    }
    unsigned int n = _numberOfBlocks(index, fork);
    // With five blocks in the fork, 0 to 4, block 5 extends it, block 3 is initialised anew and
    // block 6 is refused, as it would leave a gap.
    if (block > n)
        throw Error("internal error: access to noncontiguous page in vorzo index");

    Relation rel = (Relation)index;
    ForkNumber fork_number = forkOf(fork);
    _index = index;
    _fork = fork;
    if (block == n)
    {
        Buffer buffer = InvalidBuffer;
        BlockNumber got = 0;
        guarded<Error>(
            [&] {
                // The extension lock makes backends that add blocks take turns; it is let go once
                // the new page is locked.
                LockRelationForExtension(rel, ExclusiveLock);
                buffer = ReadBufferExtended(rel, fork_number, P_NEW, RBM_NORMAL, NULL);
                LockBuffer(buffer, BUFFER_LOCK_EXCLUSIVE);
                UnlockRelationForExtension(rel, ExclusiveLock);
                got = BufferGetBlockNumber(buffer);
            },
            "internal error: can not create a new buffer %s");
        // Recorded before the check, so the throw below leaves the handle owning the pin and lock
        // it has to release. Another backend may have extended the fork after the blocks were
        // counted; got is then larger than block.
        _buffer = buffer;
        _access = 2;
        _block = got;
        if (got != block)
            throw Error("internal error: unexpected relation size: %u, should be %u", got, block);
    }
    else
    {
        Buffer buffer = InvalidBuffer;
        guarded<Error>([&] { buffer = ReadBufferExtended(rel, fork_number, block, RBM_NORMAL, NULL); },
                       "internal error: can not extend the existing buffer: %s");
        _buffer = buffer;
        _block = block;
        guarded<Error>([&] { LockBuffer(buffer, BUFFER_LOCK_EXCLUSIVE); }, "internal error: can not lock the buffer: %s");
        _access = 2;
    }
    // The record has to be open first, so that PageInit works on its copy and is logged. The page
    // holds no tuple until formIndexTuple adds one.
    _enterExclusive(true);
    char* page = _page;
    guarded<Error>([&] { PageInit((Page)page, BLCKSZ, 0); }, "internal error: can not initialize the page %d: %s",
                   _buffer);
    return _buffer;
}

int VorzoPgBuffer::readBuffer(void* index, unsigned int block, int access, int fork)
{
    fork = effectiveFork(index, fork);
    if (_buffer != 0)
    {
        if (_index == index && _block == block && _fork == fork)
        {
            changeAccess(access);
            return _buffer;
        }
        clear();
    }
    Relation rel = (Relation)index;
    ForkNumber fork_number = forkOf(fork);
    Buffer buffer = InvalidBuffer;
    guarded<Error>([&] { buffer = ReadBufferExtended(rel, fork_number, block, RBM_NORMAL, NULL); },
                   "internal error: can not read the buffer %d: %s", (int)block);
    if (access != 0)
    {
        int mode = _getAccess(access);
        guarded<Error>([&] { LockBuffer(buffer, mode); }, "internal error: can not lock the buffer %d: %s", buffer);
    }
    _buffer = buffer;
    _access = access;
    _block = block;
    _index = index;
    _fork = fork;
    _page = nullptr;
    if (access == 2)
        _enterExclusive(false);
    else
        guarded<Error>([&] { _page = (char*)BufferGetPage(buffer); }, "internal error: can not read the buffer %d: %s",
                       (int)block);
    return _buffer;
}

// The lock is dropped before the new mode is taken, even from shared to exclusive, since a content
// lock cannot be upgraded. Another backend may change the page in between, so anything read from
// it earlier has to be read again. Does nothing when no page is held.
void VorzoPgBuffer::changeAccess(int access)
{
    if (_buffer == 0)
        return;
    Buffer buffer = _buffer;
    // The record must be written while the exclusive lock is still held.
    if (_access == 2)
        _leaveExclusive();
    if (_access != 0)
    {
        int mode = _getAccess(access);
        int old = _access;
        guarded<Error>(
            [&] {
                LockBuffer(buffer, BUFFER_LOCK_UNLOCK);
                if (access != 0)
                    LockBuffer(buffer, mode);
            },
            "internal error: can not lock the buffer %d: %s", _buffer);
        (void)old;
    }
    else if (access != 0)
    {
        int mode = _getAccess(access);
        guarded<Error>([&] { LockBuffer(buffer, mode); }, "internal error: can not lock the buffer %d: %s", _buffer);
    }
    _access = access;
    if (access == 2)
        _enterExclusive(false);
}

void VorzoPgBuffer::clear()
{
    _release(false);
}

// unwinding decides what becomes of a change made under access 2: false finishes it as
// changeAccess would, true aborts the record. Pages of an unlogged build have no record to abort,
// so their changes stay and are marked dirty in both cases.
void VorzoPgBuffer::_release(bool unwinding)
{
    if (_buffer == 0)
        return;
    if (vorzo_pg::serverAbandoned())
    {
        // The server has dropped the pin and the lock, and the record's
        // memory with the transaction.
        _buffer = 0;
        _access = 0;
        _state = nullptr;
        _page = nullptr;
        _group = nullptr;
        _joinNext = false;
        return;
    }
    Buffer buffer = _buffer;
    int access = _access;
    if (access == 2)
    {
        if (unwinding && _state != nullptr)
        {
            // The change is dropped: the page stays as it was.
            GenericXLogState* state = (GenericXLogState*)_state;
            _state = nullptr;
            guarded<Error>([&] { GenericXLogAbort(state); }, "internal error: can not release the buffer %d: %s",
                           _buffer);
        }
        else if (unwinding && _group != nullptr)
        {
            VorzoPgWalRecord* group = _group;
            _group = nullptr;
            // This drops the changes to all pages of the group, not just this one, as they must
            // change together.
            group->_abort();
        }
        else
            _leaveExclusive();
    }
    // The handle is emptied before the server call, so a failed release is not tried again by the
    // destructor.
    _buffer = 0;
    _access = 0;
    _block = 0;
    _page = nullptr;
    _group = nullptr;
    _joinNext = false;
    guarded<Error>(
        [&] {
            if (access == 0)
                ReleaseBuffer(buffer);
            else
                UnlockReleaseBuffer(buffer);
        },
        "internal error: can not release the buffer %d: %s", buffer);
}

char* VorzoPgBuffer::getPage()
{
    if (_buffer == 0 || _page == nullptr)
        throw Error("internal error: can not get index data from the block %d: %s", (int)_block, "no page is held");
    return _page;
}

char* VorzoPgBuffer::getIndexData(int& length)
{
    char* page = getPage();
    int offset = vorzo_pg::tupleDataOffset(page, (int)_block, length);
    return page + offset;
}

// Stores data as the single column of an index tuple. The page has to be freshly initialised: a
// second call would add another item, or be refused for lack of room, and not replace the first.
void VorzoPgBuffer::formIndexTuple(const void* data, int length)
{
    char* page = getPage();
    bool refused = false;
    guarded<Error>(
        [&] {
            TupleDesc desc = CreateTemplateTupleDesc(1);
            Form_pg_attribute attribute = TupleDescAttr(desc, 0);
            memset(attribute, 0, ATTRIBUTE_FIXED_PART_SIZE);
            attribute->attnum = 1;
            // A fixed length with plain storage and char alignment puts the bytes into the tuple
            // as they are, with no length header or padding before them.
            attribute->attlen = (int16)length;
            attribute->attbyval = false;
            attribute->attalign = TYPALIGN_CHAR;
            attribute->attstorage = TYPSTORAGE_PLAIN;
            Datum values[1] = {PointerGetDatum(data)};
            bool isnull[1] = {false};
            IndexTuple tuple = index_form_tuple(desc, values, isnull);
            // Rounds up to a multiple of 8: 61 + 7 = 68, and clearing the low three bits gives 64.
            Size size = (IndexTupleSize(tuple) + 7) & ~(Size)7;
            OffsetNumber at = PageAddItemExtended((Page)page, (Item)tuple, size, InvalidOffsetNumber, 0);
            pfree(tuple);
            FreeTupleDesc(desc);
            refused = at == InvalidOffsetNumber;
        },
        "internal error: can not form index tuple: %s");
    if (refused)
        throw Error("internal error: failed to add index item");
}

// Reserves length bytes of zeroed data that a caller then fills in place through getIndexData, as
// the bin cache does.
void VorzoPgBuffer::formEmptyIndexTuple(int length)
{
    POOLED_LOCAL(Array<char>, zeros);
    zeros.clear_resize(length);
    zeros.zerofill();
    formIndexTuple(zeros.ptr(), length);
}

// No server record is opened here; the first page to register opens it, so a record that no page
// joined is finished without writing anything.
VorzoPgWalRecord::VorzoPgWalRecord(void* index) : _index(index), _state(nullptr), _count(0), _done(false)
{
}

VorzoPgWalRecord::~VorzoPgWalRecord()
{
    try
    {
        _abort();
    }
    catch (Exception& e)
    {
        vorzo_pg::reportWarning("%s", e.message());
    }
    catch (...)
    {
    }
}

char* VorzoPgWalRecord::_register(VorzoPgBuffer& handle, bool full_image)
{
    if (_done)
        throw Error("internal error: the record of block %u is already written", handle._block);
    if (_count >= MAX_GENERIC_XLOG_PAGES)
        throw Error("internal error: more than %d pages in one record", (int)MAX_GENERIC_XLOG_PAGES);
    Relation index = (Relation)_index;
    GenericXLogState* state = (GenericXLogState*)_state;
    Buffer buffer = handle._buffer;
    int flags = full_image ? GENERIC_XLOG_FULL_IMAGE : 0;
    char* page = nullptr;
    guarded<Error>(
        [&] {
            if (state == NULL)
                state = GenericXLogStart(index);
            page = (char*)GenericXLogRegisterBuffer(state, buffer, flags);
        },
        "internal error: can not lock the buffer %d: %s", buffer);
    _state = state;
    _count++;
    return page;
}

void VorzoPgWalRecord::finish()
{
    if (_done)
        return;
    _done = true;
    if (_state == nullptr)
        return;
    GenericXLogState* state = (GenericXLogState*)_state;
    _state = nullptr;
    // The copies the handles work on end with the record. Each handle gets the shared page back
    // when it leaves access 2, which it may do from now on.
    guarded<Error>([&] { GenericXLogFinish(state); }, "internal error: can not write the record: %s");
}

// May be called several times: by each handle that unwinds and again by the destructor. The first
// call settles the record and the rest return at once.
void VorzoPgWalRecord::_abort()
{
    if (_done || _state == nullptr)
        return;
    if (vorzo_pg::serverAbandoned())
    {
        _done = true;
        _state = nullptr;
        return;
    }
    _done = true;
    GenericXLogState* state = (GenericXLogState*)_state;
    _state = nullptr;
    guarded<Error>([&] { GenericXLogAbort(state); }, "internal error: can not abort the record: %s");
}
