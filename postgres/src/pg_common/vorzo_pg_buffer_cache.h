// Page caches of the index: map pages (tuple ids and record positions),
// bitset pages (one bit per structure) and bin pages (length-prefixed byte
// records). In write mode, used while an index is built, the page is made
// at construction and its content, kept in memory, is written once by
// writeBack; in read mode every operation locks the page, works on its data
// in place and unlocks it, the pin staying until release.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "pg_common/vorzo_pg_buffer.h"
#include "pg_common/vorzo_pg_external_bitset.h"

class VorzoPgBufferCache
{
public:
    // The data length a page reads back for a tuple of size bytes of data:
    // the server keeps the tuple's size rounded up to 8 bytes.
    static int storedLength(int size)
    {
        return ((size + 8 + 7) & ~7) - 8;
    }

    VorzoPgBufferCache(int block, void* index, bool write);
    virtual ~VorzoPgBufferCache();

    VorzoPgBufferCache(const VorzoPgBufferCache&) = delete;
    VorzoPgBufferCache& operator=(const VorzoPgBufferCache&) = delete;

    // Write mode: writes the content as the page's tuple, once. Read mode:
    // nothing. Failures propagate.
    void writeBack();
    // Writes back what is left, then drops the pin.
    void release();

    int getBlock() const
    {
        return _block;
    }
    bool isWriteMode() const
    {
        return _write;
    }

protected:
    virtual void _writeContent() = 0;
    // For the destructors of the kinds: finishes what is left, reporting a
    // failure as a WARNING.
    void _finish() noexcept;

    int _block;
    void* _index;
    bool _write;
    bool _written;
    VorzoPgBuffer _buffer;
};

class VorzoPgBufferCacheMap : public VorzoPgBufferCache
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo buffer cache");

    // Three 6-byte tuple-id layouts: the row, the compact record and the
    // coordinates record.
    struct VorzoMapData
    {
        uint16_t tid[3];
        uint16_t cmf[3];
        uint16_t xyz[3];
    };

    enum
    {
        ENTRIES = 440,
        DATA_SIZE = 7920
    };

    VorzoPgBufferCacheMap(int block, void* index, bool write);
    ~VorzoPgBufferCacheMap() override;

    void setTidItem(int i, const void* tid);
    void setCmfItem(int i, const void* tid);
    void setXyzItem(int i, const void* tid);
    void getTidItem(int i, void* tid);
    void getCmfItem(int i, void* tid);
    void getXyzItem(int i, void* tid);

    void _checkMapIdx(int i) const;
    // The data of a map page must be exactly DATA_SIZE bytes.
    static void checkData(int length, int block);

protected:
    void _writeContent() override;

private:
    void _set(int i, int field, const void* tid);
    void _get(int i, int field, void* tid);

    tarvic::Array<VorzoMapData> _entries;
};

class VorzoPgBufferCacheFp : public VorzoPgBufferCache
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo buffer cache fingerprints");

    enum
    {
        BITS = 64000,
        DATA_SIZE = 8016
    };

    VorzoPgBufferCacheFp(int block, void* index, bool write);
    ~VorzoPgBufferCacheFp() override;

    void setBit(int bit, bool value);
    bool getBit(int bit);
    void andWithBitset(VorzoPgExternalBitset& bitset);
    void getCopy(VorzoPgExternalBitset& bitset);

    // A bitset page holds DATA_SIZE bytes: 64000 bits, at most 1000 words
    // in use.
    static void checkData(const char* data, int length, int block);

protected:
    void _writeContent() override;

private:
    // Locks the page with the access, points the page view at its data.
    VorzoPgExternalBitset& _lockPage(int access);

    VorzoPgExternalBitset _bitset;
    VorzoPgExternalBitset _pageView;
};

class VorzoPgBufferCacheBin : public VorzoPgBufferCache
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo buffer cache binary data");

    enum
    {
        DATA_SIZE = 8150,
        RECORD_SPACE = 8146,
        LIMIT = 8140
    };

    // A record too long for one page (LIMIT bytes or more) lies on bin
    // pages of its own, one after the other: the first holds at offset 0
    // the word BIG_RECORD in place of a length, the record's length, then
    // its first RECORD_SPACE - BIG_HEADER bytes; each page after it holds
    // the next bytes as its whole used data, RECORD_SPACE of them but on
    // the last.
    enum
    {
        BIG_RECORD = -1,
        BIG_HEADER = 8
    };

    VorzoPgBufferCacheBin(int block, void* index, bool write);
    ~VorzoPgBufferCacheBin() override;

    bool isEnoughSpace(int n);
    // The bytes in use, where the next record goes.
    int usedSize();
    unsigned short addBin(tarvic::Array<char>& record);
    // Read mode, after isEnoughSpace said yes: appends the record to the
    // page's data given (the page locked by the caller, for a record of
    // several pages), without locking the page itself.
    unsigned short addBinTo(tarvic::Array<char>& record, char* data, int length);
    unsigned short writeBin(tarvic::Array<char>& record);
    void readBin(unsigned short offset, tarvic::Array<char>& record);

    // The length word of the record at offset: its length, or BIG_RECORD
    // (the offset checked against the used length only).
    int lengthWord(unsigned short offset);
    // The page's used data as a whole, read (appended to out) or replaced
    // (at most RECORD_SPACE bytes); for the pages of a long record.
    void appendUsed(tarvic::Array<char>& out);
    void writeUsed(const char* bytes, int n);

    void _readCache();
    void _writeCache();
    // Appends the record with its length word to the cache; returns its
    // offset.
    int _appendRecord(const tarvic::Array<char>& record);

    // The data of a bin page: DATA_SIZE bytes whose used length L lies in 0
    // to RECORD_SPACE; returns L.
    static int checkData(const char* data, int length, int block);
    // The record at offset, its length included, must lie within used.
    static int checkRecord(const char* records, int used, int offset, int block);
    // The first page of a long record (records and used as above): the
    // record begins at offset 0 and fills the page; returns its length, at
    // least LIMIT.
    static int checkLongRecordHead(const char* records, int used, int offset, int block);
    // A later page of a long record holds exactly the share of it that is
    // left for the page, of the bytes still to read.
    static void checkLongRecordPart(int used, int left, int block);

protected:
    void _writeContent() override;

private:
    void _store(char* data);

    tarvic::Array<char> _cache;
};
