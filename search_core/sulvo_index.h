// SulvoIndex: what the index stores for one molecule (its compact record
// coded on the context's shared dictionary and its coordinates, the
// component hashes, the screening fingerprint with its similarity part, the
// gross formula, six element counts and the molecular weight), filled by one
// prepare from the row's text or bytes.
#pragma once

#include "base/array.h"
#include "base/reusable_obj_array.h"
#include "search_core/sulvo_exact.h"
#include "search_core/vorzo_index.h"

namespace vorzo_core
{

class SulvoIndex : public VorzoIndex
{
public:
    // The atomic numbers of the counted elements: C, N, O, P, S, H.
    static const int counted_elements[6];

    SulvoIndex();
    ~SulvoIndex() override;

    void prepare(tarvic::Scanner& scanner, tarvic::Output& output, tarvic::OsLock* lock) override;
    void codeRecord(tarvic::OsLock* lock) override;

    // Empty texts and arrays; mass and similarity bit count -1.
    void clear();

    // Gives a record whose fingerprint was never built zero bytes up to
    // fp_size and an empty similarity text, so that a reader of the
    // fingerprint never reads past the array.
    void makeReadable(int fp_size);

    const tarvic::Array<char>& getCmf() const
    {
        return _cmf;
    }
    const tarvic::Array<char>& getXyz() const
    {
        return _xyz;
    }
    const tarvic::ReusableObjArray<SulvoExact::HashElement>& getHash() const
    {
        return _hash;
    }
    const char* getGrossString() const
    {
        return _gross_str.ptr();
    }
    const char* getCountedElementsString() const
    {
        return _counted_elements_str.ptr();
    }
    const char* getFingerprint_Sim_Str() const
    {
        return _fp_sim_str.ptr();
    }
    const tarvic::Array<int>& getCountedElements() const
    {
        return _counted_elements;
    }
    // fingerprintSize() bytes of the context's parameters.
    const unsigned char* getFingerprint() const
    {
        return _fp.ptr();
    }
    float getMolecularMass() const
    {
        return _molecular_mass;
    }
    int getFpSimilarityBitsCount() const
    {
        return _fp_sim_bits_count;
    }

    // What the index runs on a structure before it stores it: the
    // aromatic hydrogens the settings restore (allow_non_unique_
    // dearomatization, zero_unknown_aromatic_hydrogens), then the
    // consistency check. The text targets of every molecule search run it
    // too, so that a scan of the rows and a scan of the index leave out the
    // same structures.
    static void checkStructure(VorzoContext& context, tarvic::Molecule& mol);

private:
    void _buildFingerprint(tarvic::Molecule& mol, tarvic::Output& output);
    void _writePlainRecord(tarvic::Molecule& mol);
    void _countElements(tarvic::Molecule& mol, tarvic::Array<int>& counts);

    tarvic::Array<char> _cmf;
    // The compact record before it is coded on the dictionary.
    tarvic::Array<char> _plain;
    tarvic::Array<char> _xyz;
    tarvic::ReusableObjArray<SulvoExact::HashElement> _hash;
    tarvic::Array<char> _gross_str;
    tarvic::Array<unsigned char> _fp;
    tarvic::Array<char> _fp_sim_str;
    tarvic::Array<char> _counted_elements_str;
    tarvic::Array<int> _counted_elements;
    float _molecular_mass;
    int _fp_sim_bits_count;
};

} // namespace vorzo_core
