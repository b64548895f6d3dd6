#include "molecule/molecule_dearomatizer.h"

#include "base/bit_array.h"
#include "base/pool.h"
#include "molecule/dearomatizer.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

namespace
{
    const int ATOM_AROMATIC = 1;
    const int BOND_AROMATIC = 4;

    bool lacksHydrogens(Molecule& molecule, int atom)
    {
        if (molecule.isRSite(atom) || molecule.isPseudoAtom(atom) || molecule.isTemplateAtom(atom))
            return false;
        return molecule.getImplicitH_NoThrow(atom, -1) == -1;
    }

    bool lacksAromaticHydrogens(Molecule& molecule, int atom)
    {
        return lacksHydrogens(molecule, atom) && molecule.getAtomAromaticity(atom) == ATOM_AROMATIC;
    }
} // namespace

MoleculeDearomatizer::MoleculeDearomatizer(Molecule& molecule, DearomatizationsStorage& storage)
    : _storage(storage), _molecule(molecule)
{
}

void MoleculeDearomatizer::_dearomatizeOne(Molecule& molecule, const AromaticityOptions& options, bool& result)
{
    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(molecule, nullptr, options);
    Dearomatizer::setDearomatizationParams(DEAROMATIZATIONS_ONE_PER_STATE);
    dearomatizer.enumerateDearomatizations(storage);

    MoleculeDearomatizer writer(molecule, storage);
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        int forms = storage.getGroupDearomatizationsCount(g);
        if (forms == 0)
        {
            result = false;
            continue;
        }
        if (forms > 1 && options.require_unique)
            throw NonUniqueDearomatizationException("Dearomatization is not unique");
        writer.dearomatizeGroup(g, writer._getBestDearomatization(g));
    }
}

bool MoleculeDearomatizer::dearomatizeMolecule(Molecule& molecule, const AromaticityOptions& options)
{
    bool result = true;
    _dearomatizeOne(molecule, options, result);
    // The R-group fragments are dearomatized the same way; their outcome does
    // not change the result.
    for (int n = 1; n <= molecule.rgroups.getRGroupCount(); n++)
    {
        PtrPool<BaseMolecule>& fragments = molecule.rgroups.getRGroup(n).fragments;
        for (int i = fragments.begin(); i != fragments.end(); i = fragments.next(i))
        {
            bool fragment_result = true;
            _dearomatizeOne(fragments[i]->asMolecule(), options, fragment_result);
        }
    }
    return result;
}

bool MoleculeDearomatizer::restoreHydrogens(Molecule& molecule, const AromaticityOptions& options)
{
    bool found = false;
    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd() && !found; v = molecule.vertexNext(v))
        found = lacksAromaticHydrogens(molecule, v);
    if (!found)
        return false;

    DearomatizationsStorage storage;
    Dearomatizer dearomatizer(molecule, nullptr, options);
    Dearomatizer::setDearomatizationParams(DEAROMATIZATIONS_ONE_PER_STATE);
    dearomatizer.enumerateDearomatizations(storage);

    MoleculeDearomatizer restorer(molecule, storage);
    restorer._connectivity.clear_resize(molecule.vertexEnd());
    restorer._connectivity.zerofill();

    bool result = true;
    for (int g = 0; g < storage.getGroupsCount(); g++)
    {
        int forms = storage.getGroupDearomatizationsCount(g);
        if (forms == 0)
        {
            result = false;
            continue;
        }
        if (forms > 1 && options.require_unique)
            throw NonUniqueDearomatizationException("Dearomatization is not unique. Cannot restore hydrogens.");
        restorer.restoreHydrogens(g, restorer._getBestDearomatization(g));
    }

    for (int v = molecule.vertexBegin(); v != molecule.vertexEnd(); v = molecule.vertexNext(v))
    {
        if (restorer._connectivity[v] <= 0 || !lacksHydrogens(molecule, v))
            continue;
        molecule.setImplicitH(v, molecule.calcImplicitHForConnectivity(v, restorer._connectivity[v]));
    }
    return result;
}

bool MoleculeDearomatizer::restoreHydrogens(Molecule& molecule, bool unique)
{
    AromaticityOptions options(AromaticityOptions::EXTENDED);
    options.rearomatize_check = true;
    options.require_unique = unique;
    return restoreHydrogens(molecule, options);
}

void MoleculeDearomatizer::dearomatizeGroup(int group, int form)
{
    const unsigned char* bits = _storage.getGroupDearomatization(group, form);
    const int* bonds = _storage.getGroupBonds(group);
    int count = _storage.getGroupBondsCount(group);
    for (int i = 0; i < count; i++)
        _molecule.setBondOrder(bonds[i], bitGetBit(bits, i) ? 2 : 1, true);
}

void MoleculeDearomatizer::restoreHydrogens(int group, int form)
{
    const unsigned char* bits = _storage.getGroupDearomatization(group, form);
    const int* bonds = _storage.getGroupBonds(group);
    int count = _storage.getGroupBondsCount(group);
    for (int i = 0; i < count; i++)
    {
        int order = bitGetBit(bits, i) ? 2 : 1;
        const Edge& edge = _molecule.getEdge(bonds[i]);
        for (int end : {edge.beg, edge.end})
        {
            if (_connectivity[end] == 0)
            {
                const Vertex& vertex = _molecule.getVertex(end);
                for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
                {
                    int other = _molecule.getBondOrder(vertex.neiEdge(k));
                    if (other != BOND_AROMATIC)
                        _connectivity[end] += other;
                }
            }
            _connectivity[end] += order;
        }
    }
}

int MoleculeDearomatizer::_getBestDearomatization(int group)
{
    int best = -1;
    int best_count = -1;
    for (int k = 0; k < _storage.getGroupDearomatizationsCount(group); k++)
    {
        int count = _countDoubleBonds(group, k);
        if (count > best_count)
        {
            best_count = count;
            best = k;
        }
    }
    return best;
}

int MoleculeDearomatizer::_countDoubleBonds(int group, int form)
{
    return bitGetOnesCount(_storage.getGroupDearomatization(group, form), bitGetSize(_storage.getGroupBondsCount(group)));
}

} // namespace tarvic
