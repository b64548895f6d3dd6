// VorzoPgBuffer: the handle of one pinned index page with its access mode
// (0 pinned, 1 shared lock, 2 exclusive lock). Each page holds one index
// tuple whose data is the page's data. Every change made under access 2 is
// one generic write-ahead-log record of the page (or of a group of pages),
// except for the relation a CREATE INDEX is building, which is logged once
// when it is finished; VorzoPgWalRecord groups up to four pages into one
// record.
#pragma once

#include "base/exception.h"

class VorzoPgWalRecord;

class VorzoPgBuffer
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo buffer");

    enum
    {
        MAIN_FORK = 0,
        INIT_FORK = 3
    };

    VorzoPgBuffer();
    // writeNewBuffer(index, block, fork).
    VorzoPgBuffer(void* index, unsigned int block, int fork = MAIN_FORK);
    // readBuffer(index, block, access, fork).
    VorzoPgBuffer(void* index, unsigned int block, int access, int fork);
    // Releases what is still held: an open record is finished, or aborted
    // (the page left as it was) when an exception is unwinding. Failures
    // become a WARNING.
    ~VorzoPgBuffer();

    VorzoPgBuffer(const VorzoPgBuffer&) = delete;
    VorzoPgBuffer& operator=(const VorzoPgBuffer&) = delete;

    // Creates (or re-initialises) the page at block, which must be at most
    // the fork's length, and holds it with access 2.
    int writeNewBuffer(void* index, unsigned int block, int fork = MAIN_FORK);
    int readBuffer(void* index, unsigned int block, int access, int fork = MAIN_FORK);
    // Drops and retakes the lock, also for the same mode; leaving access 2
    // finishes the page's record.
    void changeAccess(int access);
    void clear();

    // The tuple's data in the page (in the record's image under access 2),
    // checked to lie inside the page.
    char* getIndexData(int& length);
    void formIndexTuple(const void* data, int length);
    void formEmptyIndexTuple(int length);

    // The page itself (the record's image under access 2); for the meta
    // record, which lies outside the tuple.
    char* getPage();

    bool isReady() const
    {
        return _buffer != 0;
    }
    int getBuffer() const
    {
        return _buffer;
    }
    unsigned int getBlock() const
    {
        return _block;
    }
    int getAccess() const
    {
        return _access;
    }
    static int _getAccess(int access);

    // The next entry into access 2 registers the page in the group record
    // instead of a record of its own. The record must outlive the handle's
    // access 2.
    void joinRecord(VorzoPgWalRecord& record);

    // Marks the relation whose pages a CREATE INDEX is writing: its handles
    // write without records until the mark is cleared.
    static void setUnloggedBuild(void* index);
    static void clearUnloggedBuild(void* index);

    // Makes the handles of the relation that name the main fork work on
    // fork instead, until cleared.
    static void setForkRedirect(void* index, int fork);
    static void clearForkRedirect();

private:
    friend class VorzoPgWalRecord;

    void _enterExclusive(bool new_page);
    void _leaveExclusive();
    void _release(bool unwinding);
    bool _logged() const;
    static unsigned int _numberOfBlocks(void* index, int fork);

    int _buffer;
    int _access;
    unsigned int _block;
    void* _index;
    int _fork;
    // The open record of this page alone, or null.
    void* _state;
    // The page the handle works on: the record's image under access 2.
    char* _page;
    VorzoPgWalRecord* _group;
    bool _joinNext;
    int _uncaught;
};

// One generic record over up to four page handles, for pages that must
// change together. Handles join it before they take access 2 and keep that
// access until finish(); the destructor aborts a record that was not
// finished, leaving every page as it was.
class VorzoPgWalRecord
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo buffer");

    explicit VorzoPgWalRecord(void* index);
    ~VorzoPgWalRecord();

    VorzoPgWalRecord(const VorzoPgWalRecord&) = delete;
    VorzoPgWalRecord& operator=(const VorzoPgWalRecord&) = delete;

    // Writes the record; the handles then still hold their locks.
    void finish();
    bool isOpen() const
    {
        return _state != nullptr && !_done;
    }

private:
    friend class VorzoPgBuffer;
    char* _register(VorzoPgBuffer& handle, bool full_image);
    void _abort();

    void* _index;
    void* _state;
    int _count;
    bool _done;
};
