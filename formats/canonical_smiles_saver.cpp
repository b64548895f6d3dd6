#include "formats/canonical_smiles_saver.h"

#include "base/reusable_variables_pool.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "molecule/molecule_automorphism_search.h"

namespace tarvic
{

namespace
{

const int ELEMENT_CARBON = 6;
const int ATOM_AROMATIC = 1;

// Points the writer's ranks at a save's scratch array for the length of
// the save, also when the save fails.
class RanksGuard
{
public:
    RanksGuard(const int*& ranks, const int* value) : _ranks(ranks)
    {
        _ranks = value;
    }
    ~RanksGuard()
    {
        _ranks = nullptr;
    }
    RanksGuard(const RanksGuard&) = delete;
    RanksGuard& operator=(const RanksGuard&) = delete;

private:
    const int*& _ranks;
};

} // namespace

LOCAL_POOL_DEFINE(CanonicalSmilesSaver)

CanonicalSmilesSaver::CanonicalSmilesSaver(Output& output)
    : SmilesSaver(output), find_invalid_stereo(true), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_renumbered_aam),
      LOCAL_POOL_BIND(_aam_map), _aam_counter(0)
{
    _aam_map.clear();
    _aam_map.insert(0, 0);
    ignore_hydrogens = true;
    normalize_group_chirality = true;
    tolerate_unsure_hcount = false;
}

CanonicalSmilesSaver::~CanonicalSmilesSaver()
{
}

void CanonicalSmilesSaver::saveMolecule(Molecule& mol_in)
{
    // 1.
    if (mol_in.vertexCount() == 0)
        return;

    // 2.
    POOLED_LOCAL(Molecule, mol);
    if (mol_in.sgroups.isPolimer())
        throw Error("can not canonicalize a polymer");

    // 3. The caller's molecule keeps its restored hydrogens.
    mol_in.restoreAromaticHydrogens(true);
    mol.clone(mol_in, nullptr, nullptr, 0);
    mol.allene_stereo.clear();
    // The text gives a star atom no isotope, so its isotope must not steer
    // the order either: the text read back must rank as this molecule.
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if ((mol.isPseudoAtom(i) || mol.isRSite(i)) && mol.getAtomIsotope(i) != 0)
            mol.setAtomIsotope(i, 0);

    // 4. Hydrogens that may become implicit.
    POOLED_LOCAL(Array<int>, ignored);
    ignored.clear_resize(mol.vertexEnd());
    ignored.zerofill();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.convertableToImplicitHydrogen(i))
            ignored[i] = 1;
    _takeReadBackHydrogens(mol, ignored);

    // 5. Parities the text cannot carry. Without any parity or stereocentre
    // the trial write could only fail where the final one fails as well
    // (this writer is the stricter of the two), so it is skipped.
    if (mol.cis_trans.count() > 0 || mol.stereocenters.size() > 0)
    {
        NullOutput null_output;
        SmilesSaver probe(null_output);
        probe.ignore_hydrogens = true;
        probe.saveMolecule(mol);
        const Array<int>& expressed = probe.getSavedCisTransParities();
        for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
            if (mol.cis_trans.getParity(i) != 0 && (i >= expressed.size() || expressed[i] == 0))
                mol.cis_trans.setParity(i, 0);
    }

    // 6. Canonical numbering.
    POOLED_LOCAL(Array<int>, order);
    {
        MoleculeAutomorphismSearch search;
        search.find_invalid_stereocenters = find_invalid_stereo;
        search.find_invalid_cis_trans = find_invalid_stereo;
        search.find_canonical = true;
        search.canonical_final_search = true;
        search.ignore_mask = ignored.ptr();
        search.process(mol);
        search.getCanonicalNumbering(order);

        // 7. Stereo that symmetry makes meaningless; the search only knows
        // it when it looked for it.
        if (find_invalid_stereo)
        {
            for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
                if (mol.cis_trans.getParity(i) != 0 && search.invalidCisTransBond(i))
                    mol.cis_trans.setParity(i, 0);
            for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
                if (mol.stereocenters.exists(i) && mol.stereocenters.getType(i) > MoleculeStereocenters::STEREO_ANY &&
                    search.invalidStereocenter(i))
                    mol.stereocenters.remove(i);
        }
    }

    // 8. Ranks.
    POOLED_LOCAL(Array<int>, ranks);
    ranks.clear_resize(mol.vertexEnd());
    for (int i = 0; i < ranks.size(); i++)
        ranks[i] = ranks.size() + i;
    for (int i = 0; i < order.size(); i++)
        ranks[order[i]] = i;

    // 9. Mapping numbers in canonical order.
    _renumbered_aam.clear_resize(mol.vertexEnd());
    _renumbered_aam.zerofill();
    for (int i = 0; i < order.size(); i++)
    {
        int atom = order[i];
        int number = atom < mol.aam_numbers.size() ? mol.aam_numbers[atom] : 0;
        if (number == 0)
            continue;
        int* known = _aam_map.at2(number);
        if (known != nullptr)
            _renumbered_aam[atom] = *known;
        else
        {
            _aam_counter++;
            _aam_map.insert(number, _aam_counter);
            _renumbered_aam[atom] = _aam_counter;
        }
    }
    mol.aam_numbers.copy(_renumbered_aam);

    // 10.
    RanksGuard guard(vertex_ranks, ranks.ptr());
    SmilesSaver::saveMolecule(mol);
}

// An aromatic carbon whose count the molecule cannot give (one drawn with
// more than three neighbours, say) is written as a plain "c", and a reader
// gives a plain "c" one hydrogen with fewer than three written neighbours,
// else none. The clone takes that count, so that the ranking and the text
// see the molecule the text reads back as, and a second writing repeats the
// first.
void CanonicalSmilesSaver::_takeReadBackHydrogens(Molecule& mol, const Array<int>& ignored)
{
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (mol.isPseudoAtom(i) || mol.isRSite(i) || mol.isTemplateAtom(i))
            continue;
        if (mol.getAtomNumber(i) != ELEMENT_CARBON || mol.getAtomCharge(i) != 0 ||
            mol.getAtomAromaticity(i) != ATOM_AROMATIC || mol.getImplicitH_NoThrow(i, -1) >= 0)
            continue;
        const Vertex& vertex = mol.getVertex(i);
        int written = 0;
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (ignored[vertex.neiVertex(k)] == 0)
                written++;
        mol.setImplicitH(i, written < 3 ? 1 : 0);
    }
}

} // namespace tarvic
