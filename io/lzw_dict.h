// LzwDict: the string table of the LZW coder, shared by every compact record
// of a search context and stored byte for byte (save/load).
#pragma once

#include <atomic>

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/os_sync.h"
#include "io/output.h"
#include "io/scanner.h"

namespace tarvic
{

// Codes below the alphabet size A are literals, code A is never assigned,
// and entry i has the code A + 1 + i, up to 2^W - 1 for a code width W.
// No lock inside: callers serialise the encoders of one dictionary and keep
// decoding apart from encoding.
class LzwDict
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "LZW dictionary");

    // Not initialised, with no entries.
    LzwDict();
    LzwDict(int alphabet, int width);
    ~LzwDict();

    // Not initialised; the entries and the next code stay as they are.
    void reset();
    // width: 8 to 16 bits.
    void init(int alphabet, int width);
    bool isInitialized() const;

    int getAlphabetSize() const;
    int getBitCodeSize() const;
    int getSize() const;

    int hashFunction(int prefix, unsigned char symbol) const;
    // The code of (prefix, symbol) in the chain of hash, or -1.
    int dictSearch(int prefix, unsigned char symbol, int hash) const;
    // False, changing nothing, when every code is taken. Adds the pair even
    // when it is there already: the caller searches first.
    bool addElem(int prefix, unsigned char symbol, int hash);

    int getPrefix(int code) const;
    unsigned char getChar(int code) const;

    // The whole string of an entry's code, first byte first, from a table
    // of every entry's string made on the first request after the
    // dictionary last changed (decoders of one dictionary may ask at once
    // from several threads). False for a code that is no entry, or when the
    // strings together would take more than EXPANSION_LIMIT bytes: the
    // caller then follows the prefixes itself.
    bool getExpansion(int code, const unsigned char*& bytes, int& length);

    // The short form: A, next code, N, W, N x (int32 prefix, byte symbol),
    // entry counter.
    void save(Output& out);
    // The short form followed by the hash chains.
    void saveFull(Output& out);
    // Either form; the scanner must end where the dictionary's bytes end.
    // Data that no save writes is refused, leaving the dictionary empty and
    // not initialised.
    void load(Scanner& in);

    bool isModified() const;
    void resetModified();

    enum
    {
        HASH_SIZE = 65536,
        EXPANSION_LIMIT = 16 << 20
    };

private:
    LzwDict(const LzwDict&) = delete;
    LzwDict& operator=(const LzwDict&) = delete;

    struct _DictElement
    {
        int prefix;
        unsigned char symbol;
    };

    void _load(Scanner& in);
    void _loadChains(Scanner& in);
    void _checkEntries() const;
    void _clear();
    void _emptyChains();
    // Drops the string table; every change of the entries calls it.
    void _forgetExpansions();
    void _makeExpansions();

    int _hashing_shift;
    int _bit_code_size;
    int _alphabet_size;
    int _max_code;
    int _next_code;
    int _n_elements;
    bool _modified;

    // Scratch members: their contents are defined after init and load only.
    LOCAL_POOL_DECLARE();
    Array<_DictElement>& _storage;
    // Indexed by entry: the next entry of the same hash chain, or -1.
    Array<int>& _next_pointers;
    // Indexed by hash: the first entry of its chain, or -1.
    Array<int>& _hash_keys;

    // Every entry's string back to back, and where each begins (one more
    // than the entries: the end of the last); made under the lock, then
    // published by the state (0 not made, 1 made, 2 too large).
    Array<unsigned char> _expansions;
    Array<int> _expansion_at;
    std::atomic<int> _expansion_state;
    OsLock _expansion_lock;
};

} // namespace tarvic
