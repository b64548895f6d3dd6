#include "interchange/molecule_inchi_utils.h"

#include <string.h>

#include <atomic>

#include "base/os_sync.h"
#include "base/thread_safe_static_obj.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

namespace tarvic
{

Array<int> MoleculeInChIUtils::_atom_lables_sorted;
Array<int> MoleculeInChIUtils::_atom_lables_ranks;

namespace
{
// Published with release ordering only once both tables are complete, so a
// reader that sees it set (acquire) sees full tables.
std::atomic<bool> labels_ready(false);

const int carbon = 6;
const int element_count = 118;
} // namespace

const Array<int>& MoleculeInChIUtils::getLexSortedAtomLables()
{
    _ensureLabelsInitialized();
    return _atom_lables_sorted;
}

const Array<int>& MoleculeInChIUtils::getLexSortedAtomLablesRanks()
{
    _ensureLabelsInitialized();
    return _atom_lables_ranks;
}

void MoleculeInChIUtils::_ensureLabelsInitialized()
{
    if (labels_ready.load(std::memory_order_acquire))
        return;
    static ThreadSafeStaticObj<OsLock> lock;
    OsLocker locker(lock.ref());
    if (labels_ready.load(std::memory_order_relaxed))
        return;
    _initializeAtomLabels();
    labels_ready.store(true, std::memory_order_release);
}

void MoleculeInChIUtils::_initializeAtomLabels()
{
    _atom_lables_sorted.clear();
    _atom_lables_sorted.reserve(element_count + 1);
    for (int i = 1; i <= element_count; i++)
        _atom_lables_sorted.push(i);
    _atom_lables_sorted.qsort(_compareAtomLabels, nullptr);
    _atom_lables_ranks.clear_resize(element_count + 1);
    _atom_lables_ranks.fill(-1);
    for (int i = 0; i < _atom_lables_sorted.size(); i++)
        _atom_lables_ranks[_atom_lables_sorted[i]] = i;
}

int MoleculeInChIUtils::_compareAtomLabels(int& a, int& b, void* /*context*/)
{
    if (a == carbon && b != carbon)
        return -1;
    if (b == carbon && a != carbon)
        return 1;
    return strcmp(Element::toString(a), Element::toString(b));
}

void MoleculeInChIUtils::stableSmallSort(Array<int>& values, const Array<int>* keys)
{
    for (int i = 1; i < values.size(); i++)
    {
        int value = values[i];
        int key = keys != nullptr ? keys->at(value) : value;
        int j = i - 1;
        while (j >= 0)
        {
            int other = keys != nullptr ? keys->at(values[j]) : values[j];
            if (other <= key)
                break;
            values[j + 1] = values[j];
            j--;
        }
        values[j + 1] = value;
    }
}

int MoleculeInChIUtils::compareHydrogens(int a, int b)
{
    if (a == 0)
        a = 256;
    if (b == 0)
        b = 256;
    return b - a;
}

int MoleculeInChIUtils::getParityInChI(Molecule& mol, int bond)
{
    if (mol.cis_trans.getParity(bond) == 0)
        throw Error("Specified bond ins't stereogenic");

    const Edge& edge = mol.getEdge(bond);
    const int* subst = mol.cis_trans.getSubstituents(bond);
    int nei_beg = subst[0] > subst[1] ? subst[0] : subst[1];
    int nei_end = subst[2] > subst[3] ? subst[2] : subst[3];

    int side = MoleculeCisTrans::sameside(mol.getAtomXyz(edge.beg), mol.getAtomXyz(edge.end), mol.getAtomXyz(nei_beg),
                                          mol.getAtomXyz(nei_end));
    if (side == 0)
    {
        // Without usable coordinates (all atoms at one point, or collinear)
        // the stored parity decides, so that cis and trans isomers read from
        // a line notation keep different signs. The parity tells whether the
        // first substituents of both sides lie on the same side.
        bool same = mol.cis_trans.getParity(bond) == MoleculeCisTrans::CIS;
        if (nei_beg != subst[0])
            same = !same;
        if (nei_end != subst[2])
            same = !same;
        side = same ? 1 : -1;
    }
    return side == 1 ? -1 : 1;
}

} // namespace tarvic
