// LzwDict: entries, hash chains and the stored forms of the LZW string table.
#include "io/lzw_dict.h"

#include <cstring>

#include "base/large_blocks.h"
#include "base/reusable_variables_pool.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(LzwDict)

LzwDict::LzwDict()
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_storage), LOCAL_POOL_BIND(_next_pointers), LOCAL_POOL_BIND(_hash_keys),
      _expansion_state(0)
{
    // Borrowed arrays keep an earlier dictionary's contents.
    _clear();
}

LzwDict::LzwDict(int alphabet, int width)
    : _modified(false), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_storage), LOCAL_POOL_BIND(_next_pointers),
      LOCAL_POOL_BIND(_hash_keys), _expansion_state(0)
{
    init(alphabet, width);
}

LzwDict::~LzwDict()
{
}

void LzwDict::reset()
{
    _forgetExpansions();
    _alphabet_size = -1;
    _modified = false;
    _hashing_shift = 8;
    _bit_code_size = 16;
    _max_code = 65535;
}

void LzwDict::init(int alphabet, int width)
{
    if (width < 8 || width > 16)
        throw Error("unexpected bit code size");
    _bit_code_size = width;
    _hashing_shift = 8;
    _alphabet_size = alphabet;
    _next_code = alphabet + 1;
    _n_elements = 0;
    _max_code = (1 << width) - 1;

    _forgetExpansions();
    _storage.clear();
    // The tables are of a fixed size and stay with the dictionary.
    UncountedLargeBlocks uncounted;
    _emptyChains();
    _modified = true;
}

bool LzwDict::isInitialized() const
{
    return _alphabet_size != -1;
}

int LzwDict::getAlphabetSize() const
{
    return _alphabet_size;
}

int LzwDict::getBitCodeSize() const
{
    return _bit_code_size;
}

int LzwDict::getSize() const
{
    return _storage.size();
}

int LzwDict::hashFunction(int prefix, unsigned char symbol) const
{
    return prefix ^ ((int)symbol << _hashing_shift);
}

int LzwDict::dictSearch(int prefix, unsigned char symbol, int hash) const
{
    for (int i = _hash_keys[hash]; i != -1; i = _next_pointers[i])
    {
        const _DictElement& e = _storage[i];
        if (e.symbol == symbol && e.prefix == prefix)
            return i + _alphabet_size + 1;
    }
    return -1;
}

bool LzwDict::addElem(int prefix, unsigned char symbol, int hash)
{
    if (_next_code > _max_code)
        return false;
    int index = _n_elements;
    int head = _hash_keys[hash];
    // The slot is checked before anything changes.
    _next_pointers[index] = -1;

    _forgetExpansions();
    _DictElement& e = _storage.push();
    e.prefix = prefix;
    e.symbol = symbol;

    // New entries go to the end of their chain, so chains keep the order
    // of addition.
    if (head == -1)
        _hash_keys[hash] = index;
    else
    {
        int last = head;
        while (_next_pointers[last] != -1)
            last = _next_pointers[last];
        _next_pointers[last] = index;
    }
    _n_elements++;
    _next_code++;
    _modified = true;
    return true;
}

int LzwDict::getPrefix(int code) const
{
    if (_alphabet_size == -1)
        throw Error("getPrefix(): not initialized");
    return _storage[code - _alphabet_size - 1].prefix;
}

unsigned char LzwDict::getChar(int code) const
{
    if (_alphabet_size == -1)
        throw Error("getChar(): not initialized");
    return _storage[code - _alphabet_size - 1].symbol;
}

void LzwDict::save(Output& out)
{
    _modified = false;
    out.writeBinaryInt(_alphabet_size);
    out.writeBinaryInt(_next_code);
    out.writeBinaryInt(_storage.size());
    out.writeBinaryInt(_bit_code_size);
    for (int i = 0; i < _storage.size(); i++)
    {
        out.writeBinaryInt(_storage[i].prefix);
        out.writeByte(_storage[i].symbol);
    }
    out.writeBinaryInt(_n_elements);
}

void LzwDict::saveFull(Output& out)
{
    save(out);

    // One record per hash value, in the order the entries first meet it.
    POOLED_LOCAL(Array<char>, written);
    written.clear_resize(HASH_SIZE);
    written.zerofill();
    for (int i = 0; i < _storage.size(); i++)
    {
        int hash = hashFunction(_storage[i].prefix, _storage[i].symbol);
        if (written[hash])
            continue;
        written[hash] = 1;
        int index = _hash_keys[hash];
        out.writeBinaryInt(hash);
        out.writeBinaryInt(index);
        do
        {
            index = _next_pointers[index];
            out.writeBinaryInt(index);
        } while (index != -1);
    }
}

void LzwDict::load(Scanner& in)
{
    // The entries and the tables are bounded by the code width, not by any
    // structure, and stay with the dictionary.
    UncountedLargeBlocks uncounted;
    try
    {
        _load(in);
    }
    catch (...)
    {
        // Half-loaded entries could make lookups go astray; nothing of them
        // is kept.
        _clear();
        throw;
    }
}

void LzwDict::_emptyChains()
{
    // Reserved exactly, so the tables never take more than their slots.
    _next_pointers.reserve(HASH_SIZE);
    _next_pointers.clear_resize(HASH_SIZE);
    _next_pointers.fffill();
    _hash_keys.reserve(HASH_SIZE);
    _hash_keys.clear_resize(HASH_SIZE);
    _hash_keys.fffill();
}

void LzwDict::_clear()
{
    reset();
    _next_code = 0;
    _n_elements = 0;
    _storage.clear();
    _next_pointers.clear();
    _hash_keys.clear();
}

void LzwDict::_load(Scanner& in)
{
    _forgetExpansions();
    _modified = false;
    int alphabet = in.readBinaryInt();
    int next_code = in.readBinaryInt();
    int n = in.readBinaryInt();
    int width = in.readBinaryInt();

    // Stored values are checked before use: a wrong width breaks the bit
    // shifts, wrong counts misnumber the codes.
    if (width < 8 || width > 16)
        throw Error("unexpected bit code size");
    int max_code = (1 << width) - 1;
    if (alphabet == -1)
    {
        // The form written after reset(): nothing of it is looked up.
        if (n < 0 || n > 65535)
            throw Error("load(): invalid dictionary data");
    }
    else
    {
        if (alphabet < 1 || alphabet > 65536 || n < 0 || (long long)next_code != (long long)alphabet + 1 + n)
            throw Error("load(): invalid dictionary data");
        if (n > 0 && (long long)alphabet + n > max_code)
            throw Error("load(): invalid dictionary data");
    }

    _alphabet_size = alphabet;
    _next_code = next_code;
    _bit_code_size = width;
    _max_code = max_code;

    _storage.clear_resize(n);
    for (int i = 0; i < n; i++)
    {
        _storage[i].prefix = (int)in.readBinaryDword();
        _storage[i].symbol = in.readByte();
    }
    _n_elements = in.readBinaryInt();
    if (alphabet != -1)
    {
        if (_n_elements != n)
            throw Error("load(): invalid dictionary data");
        _checkEntries();
    }

    _emptyChains();
    _loadChains(in);
}

// Every prefix is a literal or the code of an earlier entry, so following
// prefixes always ends at a literal.
void LzwDict::_checkEntries() const
{
    for (int i = 0; i < _storage.size(); i++)
    {
        int prefix = _storage[i].prefix;
        bool literal = prefix >= 0 && prefix < _alphabet_size;
        bool earlier = prefix > _alphabet_size && prefix < _alphabet_size + 1 + i;
        if (!literal && !earlier)
            throw Error("load(): invalid dictionary data");
    }
}

// Chain records up to the end of the data. An index may stand only once over
// all records, so no chain can run in a circle.
void LzwDict::_loadChains(Scanner& in)
{
    POOLED_LOCAL(Array<char>, seen);
    seen.clear_resize(_storage.size());
    seen.zerofill();
    auto take = [&](int index) {
        if (index < 0 || index >= seen.size() || seen[index])
            throw Error("load(): invalid dictionary data");
        seen[index] = 1;
    };

    while (!in.isEOF())
    {
        int hash = in.readBinaryInt();
        if (hash < 0 || hash >= HASH_SIZE)
            throw Error("load(): invalid dictionary data");
        int prev = in.readBinaryInt();
        take(prev);
        _hash_keys[hash] = prev;
        for (;;)
        {
            int index = in.readBinaryInt();
            if (index == -1)
                break;
            take(index);
            _next_pointers[prev] = index;
            prev = index;
        }
    }
}

void LzwDict::_forgetExpansions()
{
    _expansion_state.store(0, std::memory_order_release);
    _expansions.clear();
    _expansion_at.clear();
}

// Entry i's string is its prefix's string and its symbol; a prefix is a
// literal or an earlier entry, so one pass in code order makes them all.
void LzwDict::_makeExpansions()
{
    // Bounded by EXPANSION_LIMIT and kept until the entries change.
    UncountedLargeBlocks uncounted;
    int n = _storage.size();
    long long total = 0;
    _expansion_at.clear_resize(n + 1);
    for (int i = 0; i < n; i++)
    {
        int prefix = _storage[i].prefix;
        // A prefix that is neither a literal nor an earlier entry is left to
        // the walk over the prefixes, which reports it.
        if (prefix < 0 || prefix == _alphabet_size || prefix > _alphabet_size + i)
        {
            _expansion_at.clear();
            _expansion_state.store(2, std::memory_order_release);
            return;
        }
        int length = prefix < _alphabet_size
                         ? 2
                         : 1 + (_expansion_at[prefix - _alphabet_size] - _expansion_at[prefix - _alphabet_size - 1]);
        _expansion_at[i] = (int)total;
        total += length;
        if (total > EXPANSION_LIMIT)
        {
            _expansion_at.clear();
            _expansion_state.store(2, std::memory_order_release);
            return;
        }
        // The end of entry i is the start of the next one.
        _expansion_at[i + 1] = (int)total;
    }
    _expansion_at[n] = (int)total;
    _expansions.clear_resize((int)total);
    for (int i = 0; i < n; i++)
    {
        unsigned char* out = _expansions.ptr() + _expansion_at[i];
        int prefix = _storage[i].prefix;
        if (prefix < _alphabet_size)
            out[0] = (unsigned char)prefix;
        else
        {
            int j = prefix - _alphabet_size - 1;
            memcpy(out, _expansions.ptr() + _expansion_at[j], _expansion_at[j + 1] - _expansion_at[j]);
        }
        out[_expansion_at[i + 1] - _expansion_at[i] - 1] = _storage[i].symbol;
    }
    _expansion_state.store(1, std::memory_order_release);
}

bool LzwDict::getExpansion(int code, const unsigned char*& bytes, int& length)
{
    int i = code - _alphabet_size - 1;
    if (_alphabet_size == -1 || i < 0 || i >= _storage.size())
        return false;
    int state = _expansion_state.load(std::memory_order_acquire);
    if (state == 0)
    {
        OsLocker locker(_expansion_lock);
        state = _expansion_state.load(std::memory_order_acquire);
        if (state == 0)
        {
            _makeExpansions();
            state = _expansion_state.load(std::memory_order_acquire);
        }
    }
    if (state != 1)
        return false;
    bytes = _expansions.ptr() + _expansion_at[i];
    length = _expansion_at[i + 1] - _expansion_at[i];
    return true;
}

bool LzwDict::isModified() const
{
    return _modified;
}

void LzwDict::resetModified()
{
    _modified = false;
}

} // namespace tarvic
