// Configuration keys of the core: integer and flag keys, the computed
// fingerprint sizes and the compression dictionary.
#include "base/large_blocks.h"
#include "base/red_black_string_map.h"
#include "base/reusable_variables_pool.h"
#include "base/os_sync.h"
#include "io/output.h"
#include "io/scanner.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
typedef Nullable<bool> VorzoContext::*FlagMember;

struct FlagKey
{
    const char* dashed;
    const char* underscored;
    FlagMember member;
};

// The ten structure flags, in the order the setter tests them after the
// first two: treat-x and closing-bond come first, then nthreads and timeout.
const FlagKey leading_flags[] = {
    {"treat-x-as-pseudoatom", "treat_x_as_pseudoatom", &VorzoContext::treat_x_as_pseudoatom},
    {"ignore-closing-bond-direction-mismatch", "ignore_closing_bond_direction_mismatch",
     &VorzoContext::ignore_closing_bond_direction_mismatch},
};

const FlagKey trailing_flags[] = {
    {"ignore-cistrans-errors", "ignore_cistrans_errors", &VorzoContext::ignore_cistrans_errors},
    {"ignore-stereocenter-errors", "ignore_stereocenter_errors", &VorzoContext::ignore_stereocenter_errors},
    {"stereochemistry-bidirectional-mode", "stereochemistry_bidirectional_mode",
     &VorzoContext::stereochemistry_bidirectional_mode},
    {"stereochemistry-detect-haworth-projection", "stereochemistry_detect_haworth_projection",
     &VorzoContext::stereochemistry_detect_haworth_projection},
    {"allow-non-unique-dearomatization", "allow_non_unique_dearomatization",
     &VorzoContext::allow_non_unique_dearomatization},
    {"zero-unknown-aromatic-hydrogens", "zero_unknown_aromatic_hydrogens",
     &VorzoContext::zero_unknown_aromatic_hydrogens},
    {"reject-invalid-structures", "reject_invalid_structures", &VorzoContext::reject_invalid_structures},
    {"ignore-bad-valence", "ignore_bad_valence", &VorzoContext::ignore_bad_valence},
};

bool same(const char* name, const char* key)
{
    return redBlackAsciiCaseCompare(name, key) == 0;
}

bool same2(const char* name, const char* dashed, const char* underscored)
{
    return same(name, dashed) || same(name, underscored);
}

template <int N>
const FlagKey* findFlag(const FlagKey (&table)[N], const char* name)
{
    for (int i = 0; i < N; i++)
        if (same2(name, table[i].dashed, table[i].underscored))
            return &table[i];
    return nullptr;
}

// The number of 8-byte words a fingerprint part may have: the range of the
// index options.
const int max_part_words = 1024;
// A fingerprint must fit beside the other data of one index page.
const long long max_fingerprint_bytes = 8192;

long long fingerprintBytes(const MoleculeFingerprintParameters& p)
{
    return (p.extraPart ? 3LL : 0LL) +
           8LL * ((long long)p.ordinaryWords + p.anyWords + p.tautomerWords + p.similarityWords);
}

long long reactionFingerprintBytes(const MoleculeFingerprintParameters& p)
{
    return 2LL * ((p.extraPart ? 3LL : 0LL) + 8LL * (long long)p.ordinaryWords);
}

bool setFlag(VorzoContext& context, const FlagKey* flag, int value)
{
    if (flag == nullptr)
        return false;
    (context.*(flag->member)).set(value != 0);
    return true;
}

bool getFlag(VorzoContext& context, const FlagKey* flag, int* value)
{
    if (flag == nullptr)
        return false;
    *value = (context.*(flag->member)).get() ? 1 : 0;
    return true;
}

bool setFingerprintKey(VorzoCore& self, VorzoContext& context, const char* name, int value)
{
    MoleculeFingerprintParameters& p = context.fp_parameters;
    if (same(name, "FP_ORD_SIZE"))
        p.ordinaryWords = value;
    else if (same(name, "FP_ANY_SIZE"))
        p.anyWords = value;
    else if (same(name, "FP_TAU_SIZE"))
        p.tautomerWords = value;
    else if (same(name, "FP_SIM_SIZE"))
        p.similarityWords = value;
    else if (same(name, "SUB_SCREENING_MAX_BITS"))
        self.sub_screening_max_bits = value;
    else if (same(name, "SIM_SCREENING_PASS_MARK"))
        self.sim_screening_pass_mark = value;
    else if (same(name, "USE_CHEM_SIMILARITY"))
        p.chemicalSimilarity = value != 0;
    else
        return false;
    p.extraPart = true;
    context.fp_parameters_ready = true;
    return true;
}

bool isDictionaryKey(const char* name)
{
    return same2(name, "cmf-dict", "cmf_dict");
}

// The short stored form holds no hash chains, so a loaded dictionary could
// not find its own entries and every session would add them again. The
// entries are added anew, in order, which rebuilds the chains the encoder
// had; codes and stored bytes stay the same.
void rebuildDictionaryChains(LzwDict& dict)
{
    if (!dict.isInitialized())
        return;
    int alphabet = dict.getAlphabetSize();
    int width = dict.getBitCodeSize();
    int n = dict.getSize();
    POOLED_LOCAL(Array<int>, prefixes);
    POOLED_LOCAL(Array<unsigned char>, symbols);
    prefixes.clear_resize(n);
    symbols.clear_resize(n);
    for (int i = 0; i < n; i++)
    {
        prefixes[i] = dict.getPrefix(alphabet + 1 + i);
        symbols[i] = dict.getChar(alphabet + 1 + i);
    }
    dict.init(alphabet, width);
    for (int i = 0; i < n; i++)
        dict.addElem(prefixes[i], symbols[i], dict.hashFunction(prefixes[i], symbols[i]));
    dict.resetModified();
}

// Adds to dict the entries of the stored dictionary at data that follow
// the ones it holds, when it holds exactly their first entries: an index's
// stored dictionary only grows, so a session that loaded it before needs
// only the entries added since. The new entries are checked as a load
// checks them and added in order, as rebuildDictionaryChains adds them.
// False, leaving dict as it was, when the data is no such extension.
bool extendDictionary(LzwDict& dict, const char* data, int len)
{
    if (!dict.isInitialized() || data == nullptr || len < 20)
        return false;
    BufferScanner scanner(data, len);
    int alphabet = scanner.readBinaryInt();
    int next_code = scanner.readBinaryInt();
    int n = scanner.readBinaryInt();
    int width = scanner.readBinaryInt();
    int have = dict.getSize();
    if (alphabet != dict.getAlphabetSize() || width != dict.getBitCodeSize() || n < have ||
        (long long)len != 20LL + 5LL * n || (long long)next_code != (long long)alphabet + 1 + n ||
        (long long)alphabet + n > (1LL << width) - 1)
        return false;
    for (int i = 0; i < have; i++)
    {
        int prefix = (int)scanner.readBinaryDword();
        unsigned char symbol = scanner.readByte();
        if (prefix != dict.getPrefix(alphabet + 1 + i) || symbol != dict.getChar(alphabet + 1 + i))
            return false;
    }
    POOLED_LOCAL(Array<int>, prefixes);
    POOLED_LOCAL(Array<unsigned char>, symbols);
    prefixes.clear();
    symbols.clear();
    for (int i = have; i < n; i++)
    {
        int prefix = (int)scanner.readBinaryDword();
        bool literal = prefix >= 0 && prefix < alphabet;
        bool earlier = prefix > alphabet && prefix < alphabet + 1 + i;
        if (!literal && !earlier)
            return false;
        prefixes.push(prefix);
        symbols.push(scanner.readByte());
    }
    if (scanner.readBinaryInt() != n)
        return false;
    for (int i = 0; i < prefixes.size(); i++)
        dict.addElem(prefixes[i], symbols[i], dict.hashFunction(prefixes[i], symbols[i]));
    dict.resetModified();
    return true;
}
} // namespace

void checkFingerprintLayout(const MoleculeFingerprintParameters& p)
{
    // The part sizes are the caller's settings, so a layout out of bounds
    // is a fault of the settings' values.
    withErrorKind(VORZO_ERROR_OPTION, [&] {
        const int parts[] = {p.ordinaryWords, p.anyWords, p.tautomerWords, p.similarityWords};
        for (int words : parts)
            if (words < 0 || words > max_part_words)
                throw VorzoError("fingerprint part size %d is not supported (0 to %d words)", words, max_part_words);
        long long bytes = fingerprintBytes(p);
        if (bytes > max_fingerprint_bytes)
            throw VorzoError("fingerprints of %lld bytes are not supported (%lld is the limit)", bytes,
                             max_fingerprint_bytes);
    });
}

void getConfigInt(VorzoCore& self, const char* name, int& value)
{
    VorzoContext& context = self.context();
    int flag = 0;
    if (getFlag(context, findFlag(leading_flags, name), &flag))
        value = flag;
    else if (same2(name, "fp-size-bytes", "fp_size_bytes"))
    {
        checkFingerprintLayout(context.fp_parameters);
        value = (int)fingerprintBytes(context.fp_parameters);
    }
    else if (same2(name, "reaction-fp-size-bytes", "reaction_fp_size_bytes"))
    {
        checkFingerprintLayout(context.fp_parameters);
        value = (int)reactionFingerprintBytes(context.fp_parameters);
    }
    else if (same(name, "SUB_SCREENING_MAX_BITS"))
        value = self.sub_screening_max_bits;
    else if (same(name, "SIM_SCREENING_PASS_MARK"))
        value = self.sim_screening_pass_mark;
    else if (same(name, "nthreads"))
        value = context.nthreads;
    else if (same(name, "timeout"))
        value = context.timeout;
    else if (getFlag(context, findFlag(trailing_flags, name), &flag))
        value = flag;
    else
        throw VorzoError("unknown parameter name: %s", name);
}

} // namespace vorzo_core

using vorzo_core::VorzoContext;
using vorzo_core::VorzoCore;
using vorzo_core::VorzoError;
using vorzo_core::vorzoFrame;

extern "C" int vorzoSetConfigInt(const char* key, int value)
{
    const char* name = key != nullptr ? key : "";
    return vorzoFrame(0, [name, value](VorzoCore& self) {
        using namespace vorzo_core;
        VorzoContext& context = self.context();
        if (setFlag(context, findFlag(leading_flags, name), value))
            return 1;
        if (same(name, "nthreads"))
        {
            context.nthreads = value;
            return 1;
        }
        if (same(name, "timeout"))
        {
            context.timeout = value;
            return 1;
        }
        if (setFlag(context, findFlag(trailing_flags, name), value))
            return 1;
        if (setFingerprintKey(self, context, name, value))
            return 1;
        throw VorzoError("Unknown parameter name: '%s'", name);
    });
}

extern "C" int vorzoGetConfigInt(const char* key, int* value)
{
    const char* name = key != nullptr ? key : "";
    return vorzoFrame(0, [name, value](VorzoCore& self) {
        int result = 0;
        vorzo_core::getConfigInt(self, name, result);
        *value = result;
        return 1;
    });
}

extern "C" int vorzoSetConfigBin(const char* key, const char* data, int len)
{
    const char* name = key != nullptr ? key : "";
    return vorzoFrame(0, [name, data, len](VorzoCore& self) {
        using namespace vorzo_core;
        VorzoContext& context = self.context();
        if (!isDictionaryKey(name))
            throw VorzoError("unknown parameter name: %s", name);
        // A negative length would make the scanner unbounded.
        if (len < 0 || (data == nullptr && len > 0))
            throw VorzoError("invalid data for %s: %d bytes", name, len);
        // Every index scan and insert loads its index's dictionary: its
        // copies are no sign of a large structure.
        tarvic::UncountedLargeBlocks uncounted;
        if (extendDictionary(context.cmf_dict, data, len))
            return 1;
        tarvic::BufferScanner scanner(data, len);
        context.cmf_dict.load(scanner);
        rebuildDictionaryChains(context.cmf_dict);
        return 1;
    });
}

extern "C" int vorzoGetConfigBin(const char* key, const char** data, int* len)
{
    const char* name = key != nullptr ? key : "";
    return vorzoFrame(0, [name, data, len](VorzoCore& self) {
        using namespace vorzo_core;
        VorzoContext& context = self.context();
        if (!isDictionaryKey(name))
            throw VorzoError("unknown parameter name: %s", name);
        // From a callback of a parallel run the workers may be coding.
        tarvic::OsLock* lock = self.parallel_indexing_dispatcher.get() != nullptr
                                   ? &self.parallel_indexing_dispatcher->dictionaryLock()
                                   : nullptr;
        tarvic::OsLockerT<tarvic::OsLock, true> locker(lock);
        // As in vorzoSetConfigBin.
        tarvic::UncountedLargeBlocks uncounted;
        self.buffer.clear();
        tarvic::ArrayOutput output(self.buffer);
        context.cmf_dict.save(output);
        *data = self.buffer.ptr();
        *len = self.buffer.size();
        return 1;
    });
}
