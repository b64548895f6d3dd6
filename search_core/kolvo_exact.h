// KolvoExact: the exact searcher of a reaction search context. It holds one
// prepared query reaction and a word of exactness flags, tells whether a
// target reaction (text or stored record) is the same reaction under them,
// and computes the reaction hash the index keeps to select candidates.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "reaction/reaction.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class KolvoExact
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "Kolvo exact");

    // Flag bits, as the exact reaction matcher reads them.
    enum
    {
        FLAG_ELE = 0x001,
        FLAG_MAS = 0x002,
        FLAG_STE = 0x004,
        FLAG_AAM = 0x100,
        FLAG_RCT = 0x200,
        // The five bits and bit 8, which the matcher does not read.
        FLAG_ALL = 0x30F
    };

    explicit KolvoExact(VorzoContext& context);

    KolvoExact(const KolvoExact&) = delete;
    KolvoExact& operator=(const KolvoExact&) = delete;

    // Flag words (ELE MAS STE AAM RCT, each also with a leading minus, ALL,
    // NONE; letter case ignored); null or empty means ALL. A refused text
    // leaves the flags as they were.
    void setParameters(const char* options);
    int getFlags() const
    {
        return _flags;
    }

    // The query and text targets are prepared as the index prepares a
    // record: valences checked, reacting centres corrected, aromatized.
    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& text);
    void loadQuery(const char* text);
    uint32_t getQueryHash() const
    {
        return _query_hash;
    }
    tarvic::Reaction& getQuery()
    {
        return _query;
    }

    void loadTarget(tarvic::Scanner& scanner);
    void loadTarget(const tarvic::Array<char>& text);
    void loadTarget(const char* text);
    bool matchLoadedTarget();

    // Decodes a stored compact record with the context's dictionary and
    // matches it; stored records are already aromatized.
    bool matchBinary(tarvic::Scanner& record);
    bool matchBinary(const tarvic::Array<char>& record);

    // Sum modulo 2^32 of the graph hashes of every molecule's heavy-atom
    // skeleton: elements, bond orders, hydrogens, mapping and sides do not
    // count. Equal hashes are necessary for an exact match, not sufficient.
    static uint32_t calculateHash(tarvic::Reaction& reaction);

private:
    VorzoContext* _context;
    tarvic::Reaction _query;
    tarvic::Reaction _target;
    uint32_t _query_hash;
    int _flags;
};

} // namespace vorzo_core
