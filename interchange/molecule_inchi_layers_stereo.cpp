// The hydrogen, cis-trans and tetrahedral layers of the identifier.
#include "base/reusable_variables_pool.h"
#include "graph/filter.h"
#include "interchange/molecule_inchi_layers.h"
#include "io/output.h"
#include "molecule/molecule.h"

namespace tarvic
{

namespace MoleculeInChILayers
{

// ---- hydrogens ----

void HydrogensLayer::_construct()
{
    Molecule& mol = _getMolecule();
    // Indices may have gaps, so the existing atoms are listed separately while the counts are
    // stored by atom index.
    _atom_indices.clear();
    _per_atom_hydrogens.clear_resize(mol.vertexEnd());
    _per_atom_hydrogens.zerofill();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        _atom_indices.push(v);
        _per_atom_hydrogens[v] = mol.getImplicitH(v);
    }
}

// Groups atoms by hydrogen count, lowest count first. For ethanol with atoms CH3, CH2 and OH in
// this order the text is 3H,2H2,1H3. Atoms without hydrogens are not mentioned.
void HydrogensLayer::print(Array<char>& text)
{
    _getMolecule();
    ArrayOutput out(text);
    int max_count = 0;
    for (int i = 0; i < _atom_indices.size(); i++)
        if (_per_atom_hydrogens[_atom_indices[i]] > max_count)
            max_count = _per_atom_hydrogens[_atom_indices[i]];

    for (int count = 1; count <= max_count; count++)
    {
        bool any = false;
        int i = 0;
        while (i < _atom_indices.size())
        {
            if (_per_atom_hydrogens[_atom_indices[i]] != count)
            {
                i++;
                continue;
            }
            // A run of consecutive atoms with this count.
            int j = i;
            // The indices must also be adjacent, otherwise a range would cover an atom that does
            // not exist. Six neighbouring CH atoms shorten to 1-6H.
            while (j + 1 < _atom_indices.size() && _per_atom_hydrogens[_atom_indices[j + 1]] == count &&
                   _atom_indices[j + 1] == _atom_indices[j] + 1)
                j++;
            if (any)
                out.writeChar(',');
            if (j == i)
                out.printf("%d", _atom_indices[i] + 1);
            else
                out.printf("%d-%d", _atom_indices[i] + 1, _atom_indices[j] + 1);
            any = true;
            i = j + 1;
        }
        if (any)
        {
            out.writeChar('H');
            if (count != 1)
                out.printf("%d", count);
            out.writeChar(',');
        }
    }
    // Each group ends with a comma, so the last one is removed before the terminator. With no
    // hydrogens at all nothing was written and there is nothing to remove.
    if (text.size() > 0)
        text.pop();
    out.writeChar(0);
}

int HydrogensLayer::compareComponentsHydrogens(HydrogensLayer& a, HydrogensLayer& b)
{
    a._getMolecule();
    b._getMolecule();
    // Atoms are paired by their place in the index order, so this comparison is valid only for
    // components already known to have equally many atoms.
    if (a._atom_indices.size() != b._atom_indices.size())
        throw Error("Algorithmic error: Number of atoms should be the same");
    for (int i = 0; i < a._atom_indices.size(); i++)
    {
        // A count of 0 ranks as 256: a with 1 hydrogen against b with none gives 256 - 1 = 255,
        // while 1 against 3 gives 2.
        int diff = MoleculeInChIUtils::compareHydrogens(a._per_atom_hydrogens[a._atom_indices[i]],
                                                        b._per_atom_hydrogens[b._atom_indices[i]]);
        if (diff != 0)
            return diff;
    }
    return 0;
}

int HydrogensLayer::compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2)
{
    _getMolecule();
    for (int i = 0; i < m1.numbering.size(); i++)
    {
        // The counts stay indexed by atom, so each numbering only selects which atom stands at
        // position i. The first position with different counts decides.
        int diff = MoleculeInChIUtils::compareHydrogens(_per_atom_hydrogens[m1.numbering[i]],
                                                        _per_atom_hydrogens[m2.numbering[i]]);
        if (diff != 0)
            return diff;
    }
    return 0;
}

bool HydrogensLayer::checkAutomorphism(const Array<int>& mapping)
{
    _getMolecule();
    for (int i = 0; i < _atom_indices.size(); i++)
    {
        int v = _atom_indices[i];
        // Atoms the permutation does not cover put no condition on it.
        if (v >= mapping.size() || mapping[v] < 0)
            continue;
        if (_per_atom_hydrogens[v] != _per_atom_hydrogens[mapping[v]])
            return false;
    }
    return true;
}

// ---- cis-trans ----

void CisTransStereochemistryLayer::_construct()
{
    Molecule& mol = _getMolecule();
    // These flags are the one test of membership in the layer: printing, mapping comparison and
    // the symmetry check all read them, so a bond left out here is ignored in each.
    _bond_is_cis_trans.clear_resize(mol.edgeEnd());
    _bond_is_cis_trans.zerofill();
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondTopology(e) != 1 && mol.cis_trans.getParity(e) != 0)
            _bond_is_cis_trans[e] = 1;
}

void CisTransStereochemistryLayer::print(Array<char>& text)
{
    Molecule& mol = _getMolecule();
    // Per atom: the bond recorded at its larger end, -1 for none.
    POOLED_LOCAL(Array<int>, bond_at);
    bond_at.clear_resize(mol.vertexEnd());
    bond_at.fill(-1);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (!_bond_is_cis_trans[e])
            continue;
        const Edge& edge = mol.getEdge(e);
        // Filing bonds under their larger end lets the loop over atoms print them in ascending
        // order of that end without a sort.
        bond_at[edge.beg > edge.end ? edge.beg : edge.end] = e;
    }

    ArrayOutput out(text);
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int e = bond_at[v];
        if (e < 0)
            continue;
        const Edge& edge = mol.getEdge(e);
        int smaller = edge.beg < edge.end ? edge.beg : edge.end;
        if (text.size() > 0)
            out.writeChar(',');
        out.printf("%d-%d", v + 1, smaller + 1);
        // getParityInChI throws for a bond without parity; the flags admit only bonds that had one
        // at construction. In trans-2-butene with the double bond between indices 2 and 3 the
        // substituents lie on opposite sides, which gives 4-3+.
        out.writeChar(MoleculeInChIUtils::getParityInChI(mol, e) == -1 ? '-' : '+');
    }
    out.writeChar(0);
}

int CisTransStereochemistryLayer::compareComponents(CisTransStereochemistryLayer& /*a*/, CisTransStereochemistryLayer& /*b*/)
{
    return 0;
}

bool CisTransStereochemistryLayer::checkAutomorphism(const Array<int>& mapping)
{
    Molecule& mol = _getMolecule();
    // Limits the symmetry test to the flagged bonds, so the parity of an unflagged bond cannot
    // reject a permutation.
    Filter flagged(_bond_is_cis_trans.ptr(), Filter::EQ, 1);
    return MoleculeCisTrans::isAutomorphism(mol, mapping, &flagged);
}

namespace
{
// One stereo bond as seen from its end with the larger position: the position of the other end,
// and 1 for trans or 2 otherwise. As a real code is never 0, a bond whose other end is at position
// 0 still differs from an empty entry.
struct PositionCode
{
    int position;
    int code;
};
} // namespace

// Writes the stereo bonds of each numbering into a table indexed by position and compares the
// tables entry by entry. If the first numbering puts a bond at positions 2 and 3 and the second at
// 1 and 3, entry 3 holds 2 against 1 and the result is 1.
int CisTransStereochemistryLayer::compareMappings(const MoleculeInChIUtils::Mapping& m1,
                                                  const MoleculeInChIUtils::Mapping& m2)
{
    Molecule& mol = _getMolecule();
    POOLED_LOCAL(Array<PositionCode>, table1);
    POOLED_LOCAL(Array<PositionCode>, table2);
    int n = m1.numbering.size();
    table1.clear_resize(n);
    table2.clear_resize(n);
    for (int i = 0; i < n; i++)
    {
        table1[i] = {0, 0};
        table2[i] = {0, 0};
    }

    const MoleculeInChIUtils::Mapping* maps[2] = {&m1, &m2};
    Array<PositionCode>* tables[2] = {&table1, &table2};
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (!_bond_is_cis_trans[e])
            continue;
        const Edge& edge = mol.getEdge(e);
        for (int t = 0; t < 2; t++)
        {
            const Array<int>& inverse = maps[t]->inverse;
            // The parity is taken anew under each numbering, because the stored one refers to the
            // atom indices.
            int parity = mol.cis_trans.applyMapping(e, inverse.ptr(), false);
            int code = parity == MoleculeCisTrans::TRANS ? 1 : 2;
            // The ends are told apart by their positions under the numbering,
            // not by the atom indices, which would make the comparison (and
            // with it the canonical numbering) depend on the input order.
            int pos_beg = inverse[edge.beg];
            int pos_end = inverse[edge.end];
            // A bond with an end outside a partial numbering cannot be placed yet and is left out
            // of that table.
            if (pos_beg < 0 || pos_end < 0)
                continue;
            int pos_a = pos_beg < pos_end ? pos_beg : pos_end;
            int pos_b = pos_beg < pos_end ? pos_end : pos_beg;
            (*tables[t])[pos_b] = {pos_a, code};
        }
    }

    for (int i = 0; i < n; i++)
    {
        // The place of the bond outranks its geometry; the codes count only when both tables name
        // the same partner.
        if (table1[i].position != table2[i].position)
            return table1[i].position - table2[i].position;
        if (table1[i].code != table2[i].code)
            return table1[i].code - table2[i].code;
    }
    return 0;
}

// ---- tetrahedral ----

int TetrahedralStereochemistryLayer::_getMappingSign(const MoleculeStereocenters& centres,
                                                     const MoleculeInChIUtils::Mapping* m, int index)
{
    // Without a mapping, index is an atom and the raw indices are compared; with one, index is a
    // position and the neighbours are compared by their positions. A sign of 0 means that the atom
    // is not a stereocentre.
    int atom = m == nullptr ? index : m->numbering[index];
    if (!centres.exists(atom))
        return 0;

    int pyramid[4];
    const int* stored = centres.getPyramid(atom);
    for (int j = 0; j < 4; j++)
    {
        pyramid[j] = stored[j];
        // The -1 entry is no atom index, so it must not be looked up; it stays the smallest value.
        if (m != nullptr && pyramid[j] != -1)
            pyramid[j] = m->inverse[pyramid[j]];
    }
    MoleculeStereocenters::moveMinimalToEnd(pyramid);

    int descents = 0;
    // Counts the falling steps around the cycle of the first three entries, which does not depend
    // on where the cycle starts. 5, 7, 9 has one (9 to 5) and gives -1; 9, 7, 5 has two and gives
    // 1.
    for (int j = 0; j < 3; j++)
        if (pyramid[j] > pyramid[(j + 1) % 3])
            descents++;
    return descents % 2 == 0 ? 1 : -1;
}

// The sign of the lowest-indexed centre stands for the absolute sense of the component; 0 means
// that it has no centres.
int TetrahedralStereochemistryLayer::_getFirstSign()
{
    Molecule& mol = _getMolecule();
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int sign = _getMappingSign(mol.stereocenters, nullptr, v);
        if (sign != 0)
            return sign;
    }
    return 0;
}

void TetrahedralStereochemistryLayer::print(Array<char>& text)
{
    Molecule& mol = _getMolecule();
    ArrayOutput out(text);
    int first = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int sign = _getMappingSign(mol.stereocenters, nullptr, v);
        // Holding the negated sign of the first centre makes that centre print as '-' in every
        // case, so the text is relative. Signs 1, -1, 1 on atoms 2, 3 and 5 give 2-,3+,5-, and so
        // do their opposites. While no centre has been met, first stays 0.
        if (first == 0)
            first = -sign;
        if (sign == 0)
            continue;
        if (text.size() > 0)
            out.writeChar(',');
        out.printf("%d%c", v + 1, sign * first == 1 ? '+' : '-');
    }
    out.writeChar(0);
}

void TetrahedralStereochemistryLayer::printEnantiomers(Array<char>& text)
{
    // Restores what print drops: two mirror-image forms share the relative text and differ only in
    // this one.
    int sign = _getFirstSign();
    ArrayOutput out(text);
    out.writeString(sign == 1 ? "1" : (sign == -1 ? "0" : "."));
    out.writeChar(0);
}

int TetrahedralStereochemistryLayer::compareComponents(TetrahedralStereochemistryLayer& /*a*/,
                                                       TetrahedralStereochemistryLayer& /*b*/)
{
    return 0;
}

int TetrahedralStereochemistryLayer::compareComponentsEnantiomers(TetrahedralStereochemistryLayer& a,
                                                                  TetrahedralStereochemistryLayer& b)
{
    // A component with first sign 1 against one with -1 gives -1 - 1 = -2, so it sorts first; one
    // without centres falls between them.
    return b._getFirstSign() - a._getFirstSign();
}

bool TetrahedralStereochemistryLayer::checkAutomorphism(const Array<int>& mapping)
{
    // This layer caches nothing, so the centres are read from the molecule at each call.
    Molecule& mol = _getMolecule();
    return MoleculeStereocenters::isAutomorphism(mol, mapping.ptr(), nullptr);
}

int TetrahedralStereochemistryLayer::compareMappings(const MoleculeInChIUtils::Mapping& m1,
                                                     const MoleculeInChIUtils::Mapping& m2)
{
    Molecule& mol = _getMolecule();
    // Each numbering is normalized by the negated sign of its own first centre, as in print, so
    // the loop compares relative signs and the absolute sense matters only at the end.
    int f1 = 0;
    int f2 = 0;
    for (int i = 0; i < m1.numbering.size(); i++)
    {
        int s1 = _getMappingSign(mol.stereocenters, &m1, i);
        int s2 = _getMappingSign(mol.stereocenters, &m2, i);
        if (f1 == 0)
            f1 = -s1;
        if (f2 == 0)
            f2 = -s2;
        // A non-centre counts as 0 and the first centre as -1, so a numbering that reaches a
        // centre earlier compares lower. With signs 1, 1 against 1, -1 the second centre gives -1
        // - 1 = -2.
        int diff = s1 * f1 - s2 * f2;
        if (diff != 0)
            return diff;
    }
    // Equal relative texts with opposite first signs happen only when a
    // mirror symmetry maps the centres onto each other (a meso form); prefer
    // the numbering whose first centre has the positive sign, so that the
    // "/m" text does not depend on the input order of the atoms.
    return f2 - f1;
}

} // namespace MoleculeInChILayers

} // namespace tarvic
