// KolvoIndex: what the index stores for one reaction: its compact record
// coded on the context's shared dictionary, the exact-search hash and the
// screening fingerprint, filled by one prepare from the row's text or bytes.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "search_core/vorzo_index.h"

namespace tarvic
{
class Reaction;
}

namespace vorzo_core
{

class KolvoIndex : public VorzoIndex
{
public:
    KolvoIndex();
    ~KolvoIndex() override;

    // Reads one reaction and fills the record; output receives the compact
    // record's bytes. The lock, when given, guards the shared dictionary and
    // is held only while the compact record is written. A failure leaves
    // the fields undefined.
    void prepare(tarvic::Scanner& scanner, tarvic::Output& output, tarvic::OsLock* lock) override;
    // Writes the compact record of the reaction a deferred prepare kept.
    void codeRecord(tarvic::OsLock* lock) override;

    // Empties the fingerprint and the compact record; the hash stays.
    void clear();

    // 2 x (E + S) bytes: reactant and product screening parts, then
    // reactant and product similarity parts.
    const unsigned char* getFingerprint() const
    {
        return _fp.ptr();
    }
    int getFingerprintLength() const
    {
        return _fp.size();
    }
    // The first length bytes of the fingerprint. A record whose fingerprint
    // was skipped before any was built gets zero bytes up to that length,
    // so that a reader of the screening part never reads past the array.
    const unsigned char* getScreeningFingerprint(int length);
    const tarvic::Array<char>& getCrf() const
    {
        return _crf;
    }
    uint32_t getHash() const
    {
        return _hash;
    }

private:
    void _writeRecord(tarvic::Reaction& reaction, tarvic::OsLock* lock);

    tarvic::Array<unsigned char> _fp;
    tarvic::Array<char> _crf;
    // The prepared reaction a deferred prepare keeps for its compact
    // record: the record's header is written apart from the coded stream,
    // so the record is written from the reaction itself. Held by pointer,
    // as records move with the arrays that hold them.
    tarvic::AutoPtr<tarvic::Reaction> _deferred;
    uint32_t _hash;
};

} // namespace vorzo_core
