// Molecule: the concrete molecule, whose atoms are definite elements (or a
// pseudo atom, an R-site or a template atom) and whose bonds have definite
// orders, with per-atom caches of the derived connectivity, aromaticity,
// hydrogens, valence and radical.
#pragma once

#include "base/array.h"
#include "base/obj_array.h"
#include "base/pool.h"
#include "base/string_pool.h"
#include "molecule/base_molecule.h"

namespace tarvic
{

class Graph;
class StandardizeOptions;
struct IonizeOptions;

// One molecule is used by one thread at a time: even the getters fill caches.
class Molecule : public BaseMolecule
{
public:
    enum
    {
        ELEM_PSEUDO = 120,
        ELEM_RSITE = 121,
        ELEM_TEMPLATE = 122
    };

    Molecule();
    ~Molecule() override;

    void clear() override;
    Molecule& asMolecule() override;
    BaseMolecule* neu() override;

    int getAtomNumber(int idx) override;
    int getAtomCharge(int idx) override;
    int getAtomIsotope(int idx) override;
    int getAtomRadical(int idx) override;
    int getAtomAromaticity(int idx) override;
    int getExplicitValence(int idx) override;
    int getAtomValence(int idx) override;
    int getAtomSubstCount(int idx) override;
    int getAtomRingBondsCount(int idx) override;
    int getAtomConnectivity(int idx) override;
    int getAtomMaxH(int idx) override;
    int getAtomMinH(int idx) override;
    int getAtomTotalH(int idx) override;

    bool isPseudoAtom(int idx) override;
    const char* getPseudoAtom(int idx) override;
    bool isTemplateAtom(int idx) override;
    const char* getTemplateAtom(int idx) override;
    int getTemplateAtomSeqid(int idx) override;
    const char* getTemplateAtomClass(int idx) override;
    int getTemplateAtomDisplayOption(int idx) override;
    bool isRSite(int idx) override;
    unsigned int getRSiteBits(int idx) override;
    void allowRGroupOnRSite(int idx, int rgroup) override;
    bool isSaturatedAtom(int idx) override;

    int getBondOrder(int idx) override;
    int getBondTopology(int idx) override;

    bool atomNumberBelongs(int idx, const int* numbers, int count) override;
    bool possibleAtomNumber(int idx, int number) override;
    bool possibleAtomNumberAndCharge(int idx, int number, int charge) override;
    bool possibleAtomNumberAndIsotope(int idx, int number, int isotope) override;
    bool possibleAtomIsotope(int idx, int isotope) override;
    bool possibleAtomCharge(int idx, int charge) override;
    void getAtomDescription(int idx, Array<char>& description) override;
    void getBondDescription(int idx, Array<char>& description) override;
    bool possibleBondOrder(int idx, int order) override;
    bool bondStereoCare(int idx) override;

    bool aromatize(const AromaticityOptions& options) override;
    bool dearomatize(const AromaticityOptions& options) override;
    // Bumps the edit revision, then runs the standardizer of the descriptors
    // library on the molecule (defined there: callers link that library).
    bool standardize(const StandardizeOptions& options);
    // Bumps the edit revision, then sets the charges to the protonation
    // state at the pH (the ionizer of the descriptors library, defined there).
    bool ionize(float ph, float tolerance, const IonizeOptions& options);

    // Atoms and bonds.
    int addAtom(int number);
    int resetAtom(int idx, int number);
    int addBond(int beg, int end, int order);
    // As addBond, but the caches of the two ends are kept.
    int addBond_Silent(int beg, int end, int order);

    // Property setters; each bumps the edit revision.
    void setAtomCharge(int idx, int charge);
    void setAtomCharge_Silent(int idx, int charge);
    void setAtomIsotope(int idx, int isotope);
    void setAtomRadical(int idx, int radical);
    void setExplicitValence(int idx, int valence);
    void resetExplicitValence(int idx);
    void setValence(int idx, int valence);
    void setImplicitH(int idx, int count);
    // Forgets a hydrogen count that was set: the atom's count is derived
    // again, as for an atom read without one.
    void resetImplicitH(int idx);
    // keep_connectivity (only for a bond going to or from order 4) makes the
    // ends cache their connectivity, hydrogens and valence first, so that the
    // change does not alter them.
    void setBondOrder(int idx, int order, bool keep_connectivity = false);
    void setBondOrder_Silent(int idx, int order);
    void setPseudoAtom(int idx, const char* text);
    void setTemplateAtom(int idx, const char* name);
    void setTemplateAtomName(int idx, const char* name);
    void setTemplateAtomClass(int idx, const char* text);
    void setTemplateAtomSeqid(int idx, int seqid);
    void setTemplateAtomDisplayOption(int idx, int option);
    void setRSiteBits(int idx, int bits);

    void setIgnoreBadValenceFlag(bool flag);
    bool getIgnoreBadValenceFlag() const;

    // Drops the implicit-hydrogen, total-hydrogen and connectivity caches
    // whole; given hydrogen counts are lost too.
    void invalidateHCounters();

    static void saveBondOrders(Molecule& mol, Array<int>& orders);
    static void loadBondOrders(Molecule& mol, Array<int>& orders);

    bool isAromatized() const;

    // Turns up to max_h_per_atom implicit hydrogens of every atom (-1: all)
    // into hydrogen atoms; markers, when given, flags the new atoms with 1.
    void unfoldHydrogens(Array<int>* markers, int max_h_per_atom, bool impl_h_no_throw = false);

    // Three-way atom comparison across two molecules, the vertex comparator
    // of the molecule automorphism search.
    static int matchAtomsCmp(Graph& g1, Graph& g2, int idx1, int idx2, void* userdata);

    bool isPossibleFischerProjection(const char* options);

    // Connectivity, hydrogens and valence (molecule_valence.cpp).
    int getVacantPiOrbitals(int atom_idx, int* lonepairs_out);
    int getVacantPiOrbitals(int atom_idx, int conn, int* lonepairs_out);
    // Sum of bond orders plus attachment-point listings, -1 for an atom with
    // an aromatic bond.
    int getAtomConnectivity_noImplH(int idx);
    int calcAtomConnectivity_noImplH(int idx);
    void calcAromaticAtomConnectivity(int idx, int& n_arom, int& min_conn);
    // The radical that an aromatic atom with these hydrogens (counted in
    // min_conn) has, as its Kekule spelling has it; -1 where none fits.
    static int aromaticAtomRadical(int number, int charge, int n_arom, int min_conn, int hydrogens);
    int getAtomConnectivity_NoThrow(int idx, int fallback);
    // The SMARTS total bond order: the connectivity with implicit hydrogens,
    // an aromatic bond counting as in a Kekule form (the one the molecule was
    // read with, else one computed on first use); -1 for an aromatic atom
    // that no Kekule form covers.
    int getAtomTotalBondOrder(int idx);
    int getAtomTotalBondOrder_NoThrow(int idx, int fallback);
    int getImplicitH(int idx);
    int getImplicitH_NoThrow(int idx, int fallback);
    // What the count would be at another connectivity; caches nothing.
    int calcImplicitHForConnectivity(int idx, int conn);
    bool isNitrogenV5(int idx);
    bool isNitrogenV5ForConnectivity(int idx, int conn);
    int totalHydrogensCount();
    bool convertableToImplicitHydrogen(int idx);
    bool isExplicitValenceSet(int idx);
    bool isImplicitHSet(int idx);
    bool restoreAromaticHydrogens(bool unambiguous_only = true);

    // Derives every valence and hydrogen count, raising the first error.
    static void checkForConsistency(Molecule& mol);
    static bool shouldWriteHCount(Molecule& mol, int idx);
    static bool shouldWriteHCountEx(Molecule& mol, int idx, int h_to_ignore);

protected:
    struct _AttachOrder
    {
        int ap_idx;
        Array<char> ap_id;
    };

    struct _TemplateOccurrence
    {
        _TemplateOccurrence();

        int nameIndex;
        int classIndex;
        int seqid;
        int displayOption;
        ObjArray<_AttachOrder> attachOrders;
    };

    struct _Atom
    {
        int number;
        bool valenceGiven;
        bool implicitHGiven;
        int isotope;
        int charge;
        int pseudoLabelIndex;
        int rSiteBits;
        int templateIndex;
    };

    void _mergeWithSubmolecule(BaseMolecule& mol, const Array<int>& vertices, const Array<int>* edges, const Array<int>& mapping,
                               int skip_flags) override;
    void _flipBond(int atom_parent, int atom_from, int atom_to) override;
    void _removeAtoms(const Array<int>& indices, const int* mapping) override;

    void _invalidateVertexCache(int idx);
    void _validateVertexConnectivity(int idx, bool validate);
    int _getImplicitHForConnectivity(int idx, int conn, bool use_cache);

    Array<_Atom> _atoms;
    Array<int> _bondOrders;
    Array<int> _connectivity;
    Array<int> _aromaticity;
    Array<int> _implicitH;
    Array<int> _totalH;
    Array<int> _valence;
    Array<int> _radicals;
    // Kekule connectivity of aromatic atoms, valid at one edit revision.
    Array<int> _kekuleConnectivity;
    int _kekuleRevision;

    StringPool _pseudoAtomValues;
    ObjPool<_TemplateOccurrence> _templateOccurrences;
    StringPool _templateClasses;
    StringPool _templateNames;

    bool _aromatized;
    bool _ignoreBadValence;

private:
    _Atom& _atom(int idx);
    _TemplateOccurrence& _templateOccurrence(int idx, const char* operation);
    void _requireRSite(int idx, const char* operation);
    void _refuseSpecialAtom(int idx, const char* operation);
    // The element rule at this connectivity, trying radicals 0, 1, 2 in turn.
    bool _findRadical(int idx, int conn, int& radical, int& valence, int& hyd);
    int _calcValence(int idx);
    int _calcAromaticAtomValence(int idx);
    int _aromaticAtomRadical(int idx, int n_arom, int min_conn);
    int _aromaticAtomHydrogens(int idx, int radical);
    int _attachmentListings(int idx);
    int _kekuleConnectivity_noImplH(int idx);

    static int _cacheRead(const Array<int>& cache, int idx);
    static void _cacheWrite(Array<int>& cache, int idx, int value);
    static void _cacheForget(Array<int>& cache, int idx);
};

} // namespace tarvic
