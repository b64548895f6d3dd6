// ReactionFingerprintBuilder: the reaction fingerprint from the molecule
// fingerprints of the reactants and products.
#include "reaction/reaction_fingerprint.h"

#include <cstdint>
#include <cstring>

#include "descriptors/molecule_fingerprint.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

namespace
{

int asciiLower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Returns true only when both strings end together: "SIM" matches "sim", while "sub" against
// "subs" leaves the loop with one string unfinished and gives false.
bool sameText(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; a++, b++)
        if (asciiLower((unsigned char)*a) != asciiLower((unsigned char)*b))
            return false;
    return *a == 0 && *b == 0;
}

// dst |= src over n bytes, eight at a time where it can.
void orBytes(unsigned char* dst, const unsigned char* src, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // The words go through memcpy because neither byte pointer need be aligned for a uint64_t.
        uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a |= b;
        std::memcpy(dst + i, &a, 8);
    }
    // The tail of fewer than eight bytes: for n = 13 the loop above covers bytes 0 to 7 and this
    // one 8 to 12.
    for (; i < n; i++)
        dst[i] |= src[i];
}

} // namespace

LOCAL_POOL_DEFINE(ReactionFingerprintBuilder)

ReactionFingerprintBuilder::ReactionFingerprintBuilder(BaseReaction& reaction,
                                                       const MoleculeFingerprintParameters& parameters)
    : query(false), skip_ord(false), skip_sim(false), skip_ext(false), cancellation(nullptr), _reaction(reaction),
      _parameters(parameters), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_fingerprint)
{
    _fingerprint.clear();
}

ReactionFingerprintBuilder::~ReactionFingerprintBuilder()
{
}

void ReactionFingerprintBuilder::parseFingerprintType(const char* type, bool query_)
{
    query = query_;
    // The null test comes first, since the later tests read through the pointer.
    if (type == nullptr || *type == 0 || sameText(type, "sim"))
    {
        skip_ext = true;
        skip_ord = true;
    }
    else if (sameText(type, "sub"))
        skip_sim = true;
    else if (sameText(type, "full"))
    {
        if (query)
            throw Error("there can not be 'full' fingerprint of a query reaction");
    }
    else
        throw Error("unknown molecule fingerprint type: %s", type);
}

void ReactionFingerprintBuilder::process()
{
    int ext_ord = _parameters.fingerprintSizeExtOrd();
    int sim = _parameters.fingerprintSizeSim();
    _fingerprint.clear_resize(2 * _parameters.fingerprintSizeExtOrdSim());
    // Molecules are ORed in, so the buffer has to start at zero; this also keeps bits of an
    // earlier process() out of the result.
    _fingerprint.zerofill();

    // With E + O = 10 and S = 4, reactants write at 0 and 20 and products at 10 and 24, in a
    // buffer of 28 bytes.
    for (int i = _reaction.reactantBegin(); i != _reaction.reactantEnd(); i = _reaction.reactantNext(i))
        _addMolecule(i, 0, 2 * ext_ord);
    for (int i = _reaction.productBegin(); i != _reaction.productEnd(); i = _reaction.productNext(i))
        _addMolecule(i, ext_ord, 2 * ext_ord + sim);
}

void ReactionFingerprintBuilder::_addMolecule(int idx, int ext_ord_offset, int sim_offset)
{
    MoleculeFingerprintBuilder builder(_reaction.getBaseMolecule(idx), _parameters);
    builder.query = query;
    builder.skipOrdinary = skip_ord;
    builder.skipSimilarity = skip_sim;
    builder.skipExtra = skip_ext;
    // The reaction layout has no room for the tautomer and any-atom or any-bond parts, so they are
    // skipped whatever the flags say.
    builder.skipTautomer = true;
    builder.skipAnyAtoms = true;
    builder.skipAnyBonds = true;
    builder.skipAnyAtomsAndBonds = true;
    builder.cancellation = cancellation;
    builder.process();

    // A bit ends up set when at least one molecule of the side sets it, so the order of molecules
    // does not matter and a further molecule never clears a bit.
    orBytes(_fingerprint.ptr() + ext_ord_offset, builder.get(), _parameters.fingerprintSizeExtOrd());
    orBytes(_fingerprint.ptr() + sim_offset, builder.getSim(), _parameters.fingerprintSizeSim());
}

const unsigned char* ReactionFingerprintBuilder::get()
{
    return _fingerprint.ptr();
}

const unsigned char* ReactionFingerprintBuilder::getSim()
{
    // Points into the buffer get() returns, so the next process() overwrites what both pointers
    // show.
    return _fingerprint.ptr() + 2 * _parameters.fingerprintSizeExtOrd();
}

} // namespace tarvic
