// MolfileSaver: the writing frame with the version choice and the RG-file
// wrapper, the header and counts lines, the CIP and implicit-hydrogen data
// S-groups, and the rules that the V2000 and V3000 writers share.
#include "formats/molfile_saver.h"

#include <cstring>
#include <ctime>

#include "base/locale_guard.h"
#include "base/reusable_variables_pool.h"
#include "formats/molecule_savers.h"
#include "io/output.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(MolfileSaver)

namespace
{

// The five fields of a header time stamp.
struct TimeStamp
{
    int month, day, year, hour, minute;
};

// The local time of the call, or all fields zero (month 1) for omit_date.
// localtime_r fills a record of this call: writers run on several threads.
TimeStamp timeStamp(bool omit_date)
{
    struct tm broken_down;
    memset(&broken_down, 0, sizeof(broken_down));
    if (!omit_date)
    {
        time_t now = time(nullptr);
        if (localtime_r(&now, &broken_down) == nullptr)
            memset(&broken_down, 0, sizeof(broken_down));
    }
    return {broken_down.tm_mon + 1, broken_down.tm_mday, broken_down.tm_year % 100, broken_down.tm_hour,
            broken_down.tm_min};
}

const char* const CIP_GROUP_NAME = "TARVIC_CIP_DESC";
const char* const IMPLICIT_H_GROUP_NAME = "MRV_IMPLICIT_H";
// The most aromatic atoms of undecided hydrogens whose counts a copy of the
// molecule restores to see what a reader would derive.
const int MAX_UNDECIDED_AROMATIC_ATOMS = 16;

// The molecule answers as a reader without the ignore-bad-valence flag
// does, for the length of a scope; its own flag is back afterwards, also
// after an error.
class StrictValenceScope
{
public:
    explicit StrictValenceScope(Molecule& mol) : _mol(mol), _flag(mol.getIgnoreBadValenceFlag())
    {
        _mol.setIgnoreBadValenceFlag(false);
    }
    ~StrictValenceScope()
    {
        _mol.setIgnoreBadValenceFlag(_flag);
    }
    StrictValenceScope(const StrictValenceScope&) = delete;
    StrictValenceScope& operator=(const StrictValenceScope&) = delete;

private:
    Molecule& _mol;
    bool _flag;
};

bool sameText(const Array<char>& text, const char* value)
{
    int n = (int)strlen(value);
    return text.size() >= n + 1 && strncmp(text.ptr(), value, n) == 0 && text[n] == 0;
}

} // namespace

MolfileSaver::MolfileSaver(Output& output)
    : mode(MODE_AUTO), omit_chiral_flag(false), omit_date(false), write_cip_descriptors(false),
      write_implicit_h_groups(true), _output(output), _writing_v2000(true), LOCAL_POOL_INIT(),
      LOCAL_POOL_BIND(_atom_numbers), LOCAL_POOL_BIND(_bond_numbers), LOCAL_POOL_BIND(_h_group_owners),
      LOCAL_POOL_BIND(_h_group_indices)
{
    _h_group_owners.clear();
    _h_group_indices.clear();
}

MolfileSaver::~MolfileSaver()
{
}

void MolfileSaver::saveMolecule(Molecule& mol)
{
    _saveMolecule(mol, false);
}

void MolfileSaver::saveQueryMolecule(QueryMolecule& mol)
{
    _saveMolecule(mol, true);
}

void MolfileSaver::saveBaseMolecule(BaseMolecule& mol)
{
    _saveMolecule(mol, mol.isQueryMolecule());
}

void MolfileSaver::saveCtab3000(Molecule& mol)
{
    _saveCtab3000(mol, false);
}

void MolfileSaver::saveQueryCtab3000(QueryMolecule& mol)
{
    _saveCtab3000(mol, true);
}

void MolfileSaver::_saveCtab3000(BaseMolecule& mol, bool query)
{
    struct Guard
    {
        MolfileSaver& saver;
        ~Guard()
        {
            saver._removeImplicitHGroups();
        }
    } guard{*this};

    _writing_v2000 = false;
    _writeCtab(_output, mol, query);
}

void MolfileSaver::_saveMolecule(BaseMolecule& mol, bool query)
{
    LocaleGuard locale;
    struct Guard
    {
        MolfileSaver& saver;
        ~Guard()
        {
            saver._removeImplicitHGroups();
        }
    } guard{*this};

    _writing_v2000 = _chooseV2000(mol);
    bool rgfile = _writing_v2000 && mol.rgroups.getRGroupCount() > 0;

    if (rgfile)
    {
        TimeStamp stamp = timeStamp(omit_date);
        _output.printfCR("$MDL  REV  1 %02d%02d%02d%02d%02d", stamp.month, stamp.day, stamp.year, stamp.hour,
                         stamp.minute);
        _output.printfCR("$MOL");
        _output.printfCR("$HDR");
    }
    _writeHeader(mol, _output, BaseMolecule::hasZCoord(mol));
    if (rgfile)
    {
        _output.printfCR("$END HDR");
        _output.printfCR("$CTAB");
    }

    _updateCIPStereoDescriptors(mol);

    if (_writing_v2000)
    {
        _writeCtabHeader2000(_output, mol);
        _writeCtab2000(_output, mol, query);
        _writeRGroupIndices2000(_output, mol);
        _writeAttachmentValues2000(_output, mol);
    }
    else
    {
        _writeCtabHeader(_output);
        _writeCtab(_output, mol, query);
    }

    if (!rgfile)
    {
        _output.printfCR("M  END");
        return;
    }
    _writeRGroupFile(_output, mol, query);
}

bool MolfileSaver::_chooseV2000(BaseMolecule& mol)
{
    if (mode == MODE_2000)
        return true;
    if (mode == MODE_3000)
        return false;
    if (mol.hasHighlighting())
        return false;
    if (!mol.stereocenters.haveAllAbsAny() && !mol.stereocenters.haveAllAndAny())
        return false;
    return fitsV2000(mol);
}

namespace
{
// The first mapping number that needs more than the three columns of a
// V2000 atom line, or 0.
int wideMappingNumber(BaseMolecule& mol)
{
    const Array<int>& numbers = mol.aam_numbers;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (v < numbers.size() && (numbers[v] > 999 || numbers[v] < -99))
            return numbers[v];
    return 0;
}
} // namespace

int MolfileSaver::firstZeroOrderBond(BaseMolecule& mol)
{
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        if (mol.getBondOrder(e) == 0)
            return e;
    return -1;
}

bool MolfileSaver::fitsV2000(BaseMolecule& mol)
{
    return mol.vertexCount() <= 999 && mol.edgeCount() <= 999 && wideMappingNumber(mol) == 0 &&
           firstZeroOrderBond(mol) == -1;
}

// The R-group logic lines that close the core CTAB of an RG-file, then one
// block per R-group with fragments.
void MolfileSaver::_writeRGroupFile(Output& out, BaseMolecule& mol, bool query)
{
    MoleculeRGroups& rgroups = mol.rgroups;
    POOLED_LOCAL(Array<char>, ranges);
    for (int r = 1; r <= rgroups.getRGroupCount(); r++)
    {
        RGroup& rgroup = rgroups.getRGroup(r);
        if (rgroup.fragments.size() == 0)
            continue;
        ranges.clear();
        ArrayOutput text(ranges);
        _writeOccurrenceRanges(text, rgroup.occurrence_ranges);
        out.printf("M  LOG  1 %3d %3d %3d  ", r, rgroup.then_r, rgroup.rest_h);
        for (int k = ranges.size(); k < 3; k++)
            out.writeChar(' ');
        out.write(ranges.ptr(), ranges.size());
        out.writeCR();
    }
    out.printfCR("M  END");
    out.printfCR("$END CTAB");

    for (int r = 1; r <= rgroups.getRGroupCount(); r++)
    {
        RGroup& rgroup = rgroups.getRGroup(r);
        if (rgroup.fragments.size() == 0)
            continue;
        out.printfCR("$RGP");
        out.printfCR("%4d", r);
        for (int i = rgroup.fragments.begin(); i != rgroup.fragments.end(); i = rgroup.fragments.next(i))
        {
            BaseMolecule& fragment = *rgroup.fragments[i];
            out.printfCR("$CTAB");
            _writeCtabHeader2000(out, fragment);
            _writeCtab2000(out, fragment, query);
            _writeRGroupIndices2000(out, fragment);
            _writeAttachmentValues2000(out, fragment);
            out.printfCR("M  END");
            out.printfCR("$END CTAB");
        }
        out.printfCR("$END RGP");
    }
    out.printfCR("$END MOL");
}

void MolfileSaver::_writeHeader(BaseMolecule& mol, Output& out, bool zcoord)
{
    // The name up to its terminating zero; a name with no storage is an
    // empty line.
    int length = 0;
    while (length < mol.name.size() && mol.name[length] != 0)
        length++;
    out.write(mol.name.ptr(), length);
    out.writeCR();

    TimeStamp stamp = timeStamp(omit_date);
    out.printfCR("  -TARVIC-%02d%02d%02d%02d%02d%s", stamp.month, stamp.day, stamp.year, stamp.hour, stamp.minute,
                 zcoord ? "3D" : "2D");
    out.writeCR();
}

void MolfileSaver::_writeCtabHeader2000(Output& out, BaseMolecule& mol)
{
    // Wider numbers would shift every column of the fixed-width lines.
    if (mol.vertexCount() > 999)
        throw Error("%d atoms are not supported in V2000 format (999 is the limit)", mol.vertexCount());
    if (mol.edgeCount() > 999)
        throw Error("%d bonds are not supported in V2000 format (999 is the limit)", mol.edgeCount());
    if (int number = wideMappingNumber(mol); number != 0)
        throw Error("mapping number %d is not supported in V2000 format (999 is the limit)", number);
    // A V2000 reader refuses every type a zero-order bond could be given.
    if (int bond = firstZeroOrderBond(mol); bond != -1)
        throw Error("zero-order bond %d is not supported in V2000 format", bond);
    int chiral = (!omit_chiral_flag && mol.isChrial()) ? 1 : 0;
    out.printfCR("%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d V2000", mol.vertexCount(), mol.edgeCount(), 0, 0, chiral, 0, 0, 0, 0,
                 0, 999);
}

void MolfileSaver::_writeCtabHeader(Output& out)
{
    out.printfCR("%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d V3000", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// ---- data S-groups of the writer ----

void MolfileSaver::_updateCIPStereoDescriptors(BaseMolecule& mol)
{
    MoleculeSGroups& sgroups = mol.sgroups;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sgroup = sgroups.getSGroup(i);
        if (sgroup.type == SGroup::SG_TYPE_DAT && sameText(static_cast<DataSGroup&>(sgroup).data_name, CIP_GROUP_NAME))
            sgroups.remove(i);
    }
    if (write_cip_descriptors)
        _addCIPStereoDescriptors(mol);
}

void MolfileSaver::_addImplicitHGroup(BaseMolecule& mol, int atom, int hydrogens)
{
    int idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_DAT);
    _h_group_owners.push(&mol);
    _h_group_indices.push(idx);

    DataSGroup& dsg = static_cast<DataSGroup&>(mol.sgroups.getSGroup(idx));
    dsg.atoms.push(atom);
    dsg.data_name.readString(IMPLICIT_H_GROUP_NAME, true);
    char data[32];
    snprintf(data, sizeof(data), "IMPL_H%d", hydrogens);
    dsg.data.readString(data, true);
    dsg.detached = true;
}

void MolfileSaver::_addImplicitHGroups(BaseMolecule& mol, bool query)
{
    if (query || !write_implicit_h_groups)
        return;
    Molecule& plain = mol.asMolecule();
    POOLED_LOCAL(Array<int>, stated);
    _aromaticHydrogensToState(plain, stated);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (stated[i] >= 0)
            _addImplicitHGroup(mol, i, stated[i]);
}

// Every aromatic atom other than an uncharged carbon or oxygen that has
// hydrogens gets its count stated. A reader gives any other aromatic atom
// the hydrogens its drawing implies (an aromatic carbon one with two
// neighbours, none with three), and where the drawing does not tell, the
// fewest that a Kekule form of the rings needs; so the atoms whose own
// count is another (a ring radical, a pyrrole nitrogen written without its
// hydrogen, a cyclopentadienide carbon) get their count stated too. The
// Kekule forms are looked at on a copy whose undecided atoms forget their
// counts, as a reader's molecule would hold them; an atom stated changes
// what the others read back as, so the copy is read again until no count
// differs.
void MolfileSaver::_aromaticHydrogensToState(Molecule& mol, Array<int>& stated)
{
    stated.clear_resize(mol.vertexEnd());
    stated.fffill();
    POOLED_LOCAL(Array<int>, undecided);
    undecided.clear();
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        if (mol.isPseudoAtom(i) || mol.isRSite(i) || mol.isTemplateAtom(i) || mol.getAtomAromaticity(i) != 1)
            continue;
        int hydrogens = mol.getImplicitH_NoThrow(i, -1);
        if (hydrogens < 0)
            continue;
        int number = mol.getAtomNumber(i);
        if (hydrogens > 0 && ((number != 6 && number != 8) || mol.getAtomCharge(i) != 0))
        {
            stated[i] = hydrogens;
            continue;
        }
        // What the drawing gives a reader, without the molecule's own
        // leniency (which gives none where the drawing does not tell). The
        // radical, which the drawing states, counts: it is found first, so
        // that the answer does not hang on whether it was asked before.
        mol.getAtomRadical_NoThrow(i, 0);
        int drawn;
        {
            StrictValenceScope strict(mol);
            drawn = mol.calcImplicitHForConnectivity(i, -1);
        }
        if (drawn < 0)
            undecided.push(i);
        else if (drawn != hydrogens)
            stated[i] = hydrogens;
    }
    if (undecided.size() == 0)
        return;
    // The Kekule forms of many atoms without counts take time exponential in
    // their number: past a few, those atoms get their counts stated instead,
    // which reads back as surely.
    if (undecided.size() > MAX_UNDECIDED_AROMATIC_ATOMS)
    {
        for (int k = 0; k < undecided.size(); k++)
            stated[undecided[k]] = mol.getImplicitH_NoThrow(undecided[k], -1);
        return;
    }

    POOLED_LOCAL(Molecule, copy);
    for (bool again = true; again;)
    {
        copy.clone(mol, nullptr, nullptr, 0);
        copy.setIgnoreBadValenceFlag(false);
        for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
            if (!mol.isPseudoAtom(i) && !mol.isRSite(i) && !mol.isTemplateAtom(i) &&
                mol.getAtomAromaticity(i) == 1 && stated[i] < 0)
                copy.resetImplicitH(i);
        try
        {
            copy.restoreAromaticHydrogens(true);
        }
        catch (DearomatizationException&)
        {
        }
        catch (Element::Error&)
        {
        }
        again = false;
        for (int k = 0; k < undecided.size(); k++)
        {
            int i = undecided[k];
            if (stated[i] >= 0)
                continue;
            int hydrogens = mol.getImplicitH_NoThrow(i, -1);
            if (copy.getImplicitH_NoThrow(i, -1) != hydrogens)
            {
                stated[i] = hydrogens;
                again = true;
            }
        }
    }
}

// Runs from a guard's destructor, so nothing may leave it.
void MolfileSaver::_removeImplicitHGroups()
{
    try
    {
        for (int i = _h_group_indices.size() - 1; i >= 0; i--)
        {
            MoleculeSGroups& sgroups = _h_group_owners[i]->sgroups;
            if (sgroups.hasSGroup(_h_group_indices[i]))
                sgroups.remove(_h_group_indices[i]);
        }
    }
    catch (...)
    {
    }
    _h_group_owners.clear();
    _h_group_indices.clear();
}

void MolfileSaver::_numberAtomsAndBonds(BaseMolecule& mol)
{
    _atom_numbers.clear_resize(mol.vertexEnd());
    _atom_numbers.fffill();
    _bond_numbers.clear_resize(mol.edgeEnd());
    _bond_numbers.fffill();
    int n = 0;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        _atom_numbers[i] = ++n;
    n = 0;
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
        _bond_numbers[i] = ++n;
}

// ---- shared rules ----

int MolfileSaver::_getStereocenterParity(BaseMolecule& mol, int atom)
{
    int type = mol.stereocenters.getType(atom);
    if (type == 0)
        return 0;
    if (type == MoleculeStereocenters::STEREO_ANY)
        return 3;

    int pyramid[4];
    memcpy(pyramid, mol.stereocenters.getPyramid(atom), sizeof(pyramid));
    // A hydrogen always counts as the highest-numbered neighbour.
    if (pyramid[3] == -1)
    {
        if (mol.isQueryMolecule() && mol.getAtomNumber(atom) == -1)
            return 0;
        pyramid[3] = mol.vertexEnd();
    }
    else
    {
        for (int k = 0; k < 4; k++)
        {
            int neighbor = pyramid[k];
            if (mol.getAtomNumber(neighbor) != 1)
                continue;
            bool plain_h = mol.isQueryMolecule()
                               ? (mol.getAtomIsotope(neighbor) == 0 ||
                                  !mol.asQueryMolecule().getAtom(neighbor).hasConstraint(QueryMolecule::ATOM_ISOTOPE))
                               : mol.getAtomIsotope(neighbor) == 0;
            if (plain_h)
            {
                pyramid[k] = mol.vertexEnd();
                break;
            }
        }
    }
    return MoleculeStereocenters::isPyramidMappingRigid(pyramid) ? 1 : 2;
}

int MolfileSaver::_getValenceToWrite(BaseMolecule& mol, int atom, bool query)
{
    if (mol.isRSite(atom) || mol.isPseudoAtom(atom) || mol.isTemplateAtom(atom))
        return -1;
    int valence = mol.getExplicitValence(atom);
    if (valence >= 0 || query)
        return valence;

    // Aromatic atoms state their hydrogens through the hydrogen-count
    // groups: their valence depends on the reader's Kekule form.
    Molecule& plain = mol.asMolecule();
    if (plain.getAtomAromaticity(atom) == 1)
        return -1;
    // A bond of no definite order (aromatic) leaves the valence open too.
    int conn = plain.getAtomConnectivity_noImplH(atom);
    if (conn < 0)
        return -1;
    int hydrogens = plain.getImplicitH_NoThrow(atom, -1);
    if (hydrogens < 0)
        return -1;
    // What a reader derives from the element, the charge and the radical
    // the file states; the nitrogen of a nitro group written with two
    // double bonds it takes as drawn.
    int stated_radical = plain.getAtomRadical_NoThrow(atom, 0);
    int default_hydrogens = -1;
    if (plain.isNitrogenV5(atom))
        default_hydrogens = 0;
    else
    {
        int default_valence;
        if (!Element::calcValence(plain.getAtomNumber(atom), plain.getAtomCharge(atom), stated_radical, conn,
                                  default_valence, default_hydrogens, false))
            default_hydrogens = -1;
    }
    return default_hydrogens == hydrogens ? -1 : conn + hydrogens;
}

bool MolfileSaver::_isStereocenterDrawn(BaseMolecule& mol, int atom, bool z_coordinates)
{
    if (z_coordinates)
        return true;
    const Vertex& vertex = mol.getVertex(atom);
    for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
    {
        int bond = vertex.neiEdge(k);
        int direction = mol.getBondDirection(bond);
        if (mol.getEdge(bond).beg == atom && (direction == BOND_UP || direction == BOND_DOWN))
            return true;
    }
    return false;
}

namespace
{

// The value a count flag of a molfile states for a constraint: its sure
// value (0 written as -1), the "or more" value when the range holds it, or
// -2 for the as-drawn constraint.
bool countFlagValue(QueryMolecule::Atom& atom, int code, int as_drawn_code, int or_more, int& value)
{
    if (atom.hasConstraint(code))
    {
        int sure;
        if (atom.sureValue(code, sure))
        {
            value = (sure == 0) ? -1 : sure;
            return true;
        }
        if (atom.sureValueBelongs(code, &or_more, 1))
        {
            value = or_more;
            return true;
        }
        return false;
    }
    int sure;
    if (atom.sureValue(as_drawn_code, sure))
    {
        value = -2;
        return true;
    }
    return false;
}

} // namespace

bool MolfileSaver::_getRingBondCountFlagValue(QueryMolecule& query, int atom, int& value)
{
    return countFlagValue(query.getAtom(atom), QueryMolecule::ATOM_RING_BONDS, QueryMolecule::ATOM_RING_BONDS_AS_DRAWN,
                          4, value);
}

bool MolfileSaver::_getSubstitutionCountFlagValue(QueryMolecule& query, int atom, int& value)
{
    return countFlagValue(query.getAtom(atom), QueryMolecule::ATOM_SUBSTITUENTS,
                          QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN, 6, value);
}

// The readers store an unsaturation constraint with value 0 (its range is
// not used), so any sure unsaturation constraint is the flag.
bool MolfileSaver::_hasUnsaturation(QueryMolecule& query, int atom)
{
    int value;
    return query.getAtom(atom).sureValue(QueryMolecule::ATOM_UNSATURATION, value);
}

bool MolfileSaver::_hasNeighborEitherBond(BaseMolecule& mol, int bond)
{
    const Edge& edge = mol.getEdge(bond);
    for (int end : {edge.beg, edge.end})
    {
        const Vertex& vertex = mol.getVertex(end);
        for (int k = vertex.neiBegin(); k != vertex.neiEnd(); k = vertex.neiNext(k))
            if (mol.getBondDirection2(end, vertex.neiVertex(k)) == BOND_EITHER)
                return true;
    }
    return false;
}

bool MolfileSaver::_checkAttPointOrder(BaseMolecule& mol, int rsite)
{
    const Vertex& vertex = mol.getVertex(rsite);
    for (int k = 0; k < vertex.degree() - 1; k++)
    {
        int current = mol.getRSiteAttachmentPointByOrder(rsite, k);
        int next = mol.getRSiteAttachmentPointByOrder(rsite, k + 1);
        if (current == -1 || next == -1)
            return true;
        if (next < current)
            return false;
    }
    return true;
}

namespace
{

bool isNotElementLeaf(const QueryMolecule::Atom& node)
{
    if (node.type != QueryMolecule::OP_NOT || node.children.size() != 1)
        return false;
    const QueryMolecule::Atom& child = *static_cast<const QueryMolecule::Atom*>(node.children[0]);
    return child.type == QueryMolecule::ATOM_NUMBER && child.value_low == child.value_high;
}

// An attribute the atom line or the property lines state: a single value,
// or a hydrogen count "or more" as the readers make of the hydrogen field.
bool isStatedAttribute(const QueryMolecule::Atom& node)
{
    if (QueryMolecule::isKnownAttr(node))
        return true;
    return node.type == QueryMolecule::ATOM_TOTAL_H && node.value_high >= 100;
}

} // namespace

int MolfileSaver::_parseQueryAtom(QueryMolecule& query, int atom, Array<int>& list)
{
    int kind = QueryMolecule::parseQueryAtom(query, atom, list);
    const QueryMolecule::Atom& tree = query.getAtom(atom);
    if (kind != -1 || tree.type != QueryMolecule::OP_AND)
        return kind;

    // The terms of the AND, nested ANDs opened, that are not attributes:
    // one list, or excluded elements.
    POOLED_LOCAL(Array<const QueryMolecule::Atom*>, rest);
    POOLED_LOCAL(Array<const QueryMolecule::Atom*>, pending);
    pending.push(&tree);
    while (pending.size() > 0)
    {
        const QueryMolecule::Atom* node = pending.pop();
        if (node->type == QueryMolecule::OP_AND)
        {
            for (int i = node->children.size() - 1; i >= 0; i--)
                pending.push(static_cast<const QueryMolecule::Atom*>(node->children[i]));
        }
        else if (!isStatedAttribute(*node))
            rest.push(node);
    }
    list.clear();
    if (rest.size() == 0)
        return -1;
    if (rest.size() > 1)
    {
        for (int i = 0; i < rest.size(); i++)
        {
            if (!isNotElementLeaf(*rest[i]))
                return -1;
            list.push(static_cast<const QueryMolecule::Atom*>(rest[i]->children[0])->value_low);
        }
        return QueryMolecule::QUERY_ATOM_NOTLIST;
    }

    const QueryMolecule::Atom& core = *rest[0];
    bool not_list = false;
    if (core.type == QueryMolecule::OP_NOT && core.children.size() == 1 &&
        static_cast<const QueryMolecule::Atom*>(core.children[0])->type == QueryMolecule::OP_OR)
    {
        bool inner_not = false;
        if (!QueryMolecule::collectAtomList(*static_cast<const QueryMolecule::Atom*>(core.children[0]), list,
                                            inner_not) ||
            inner_not)
            return -1;
        not_list = true;
    }
    else if (core.type == QueryMolecule::OP_OR || core.type == QueryMolecule::OP_AND || isNotElementLeaf(core))
    {
        if (!QueryMolecule::collectAtomList(core, list, not_list))
            return -1;
    }
    else
        return -1;
    if (list.size() == 0)
        return -1;
    return not_list ? QueryMolecule::QUERY_ATOM_NOTLIST : QueryMolecule::QUERY_ATOM_LIST;
}

int MolfileSaver::_queryBondType(QueryMolecule& query, int bond)
{
    switch (QueryMolecule::getQueryBondType(query.getBond(bond)))
    {
    case QueryMolecule::QUERY_BOND_SINGLE_OR_DOUBLE:
        return 5;
    case QueryMolecule::QUERY_BOND_SINGLE_OR_AROMATIC:
        return 6;
    case QueryMolecule::QUERY_BOND_DOUBLE_OR_AROMATIC:
        return 7;
    case QueryMolecule::QUERY_BOND_ANY:
        return 8;
    default:
        return -1;
    }
}

void MolfileSaver::_writeFormattedString(Output& out, const Array<char>& text, int width)
{
    int length = text.size() - 1; // the array holds its terminating zero
    for (int i = 0; i < width; i++)
        out.writeChar((i >= length || text[i] == 0) ? ' ' : text[i]);
}

void MolfileSaver::_writeOccurrenceRanges(Output& out, const Array<int>& ranges)
{
    for (int i = 0; i < ranges.size(); i++)
    {
        if (i > 0)
            out.writeChar(',');
        int low = RGroup::rangeLow(ranges[i]);
        int high = RGroup::rangeHigh(ranges[i]);
        if (high == 0xFFFF)
            out.printf(">%d", low - 1);
        else if (low == high)
            out.printf("%d", low);
        else if (low > 0)
            out.printf("%d-%d", low, high);
        else
            out.printf("<%d", high + 1);
    }
}

} // namespace tarvic
