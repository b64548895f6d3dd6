// MolfileLoader: the loading frame, the header and counts lines, the V2000
// atom and bond blocks, and the routines that every part of the reader
// shares.
#include "formats/molfile_loader.h"

#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

LOCAL_POOL_DEFINE(MolfileLoader)

namespace
{

// Compares ranges directly instead of calling isalpha, whose result depends on the locale and
// which is undefined for a negative char. Bytes above 127 are simply not letters here.
bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - ('a' - 'A')) : c;
}

// Compares exactly n characters and does not stop at a zero byte, so both buffers must hold at
// least n.
bool sameTextIgnoreCase(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; i++)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

// Bond topology values of a graph and of the topology constraint.
const int TOPOLOGY_RING = 1;
const int TOPOLOGY_CHAIN = 2;

typedef QueryMolecule::Atom QAtom;
typedef QueryMolecule::Bond QBond;

// The returned tree belongs to the caller, as do those of the two list builders below.
QAtom* notElement(int element)
{
    return QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, element));
}

// Builds a chain of ORs by wrapping the tree so far at each step: {9, 17, 35} becomes ((9 or 17)
// or 35). The first element is read unconditionally, so count must be at least 1.
QAtom* anyOfElements(const int* elements, int count)
{
    QAtom* result = new QAtom(QueryMolecule::ATOM_NUMBER, elements[0]);
    for (int i = 1; i < count; i++)
        result = QAtom::oder(result, new QAtom(QueryMolecule::ATOM_NUMBER, elements[i]));
    return result;
}

// The exclusions are joined with AND, because "not 6 or not 7" would be true of every element. As
// above, count must be at least 1.
QAtom* noneOfElements(const int* elements, int count)
{
    QAtom* result = notElement(elements[0]);
    for (int i = 1; i < count; i++)
        result = QAtom::und(result, notElement(elements[i]));
    return result;
}

const int HALOGENS[] = {9, 17, 35, 53, 85};
const int HALOGENS_AND_H[] = {9, 17, 35, 53, 85, 1};
// The non-metals that a metal atom excludes; "M" adds hydrogen last.
const int NON_METALS[] = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86};
const int NON_METALS_AND_H[] = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86, 1};

} // namespace

// Reads nothing yet. The scanner is kept by reference and must outlive the loader. The arrays are
// references into the pool and get their sizes later, in _init for a V2000 table.
MolfileLoader::MolfileLoader(Scanner& scanner)
    : treat_x_as_pseudoatom(false), skip_3d_stereo(false), force_chiral_flag(false), ignore_bad_valence(false),
      ignore_noncritical_query_features(false), _scanner(scanner), _rgfile(false), _v2000(true), _atom_count(0),
      _bond_count(0), _chiral_flag(false), _target(nullptr), _target_plain(nullptr), _target_query(nullptr),
      LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_stereo_care_atom_flags), LOCAL_POOL_BIND(_stereo_care_bond_flags),
      LOCAL_POOL_BIND(_stereo_group_kinds), LOCAL_POOL_BIND(_stereo_group_numbers),
      LOCAL_POOL_BIND(_sensible_bond_directions), LOCAL_POOL_BIND(_either_cis_trans_bonds), LOCAL_POOL_BIND(_atom_kinds),
      LOCAL_POOL_BIND(_h_count_codes), LOCAL_POOL_BIND(_sgroup_types), LOCAL_POOL_BIND(_sgroup_mapping),
      _part("header")
{
}

MolfileLoader::~MolfileLoader()
{
}

// Exactly one of _target_plain and _target_query is set during a load, and the other is null. The
// shared routines test them to choose between building concrete atoms and bonds and building
// constraint trees, while _target reaches what both kinds have in common.
void MolfileLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _target = &mol;
    _target_plain = &mol;
    _target_query = nullptr;
    _loadToEnd(&MolfileLoader::_loadMolecule);

    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
    // Coordinates are only a fallback: stereocenters already found while loading are kept as they
    // are.
    if (mol.stereocenters.size() == 0 && !skip_3d_stereo)
        mol.stereocenters.buildFrom3dCoordinates(stereochemistry_options);
}

void MolfileLoader::loadQueryMolecule(QueryMolecule& mol)
{
    mol.clear();
    _target = &mol;
    _target_plain = nullptr;
    _target_query = &mol;
    _loadToEnd(&MolfileLoader::_loadMolecule);

    if (mol.stereocenters.size() == 0)
        mol.stereocenters.buildFrom3dCoordinates(stereochemistry_options);
}

// Taking the step as a member pointer lets different kinds of load share this one translation of
// scanner errors. Errors of the loader itself are not caught here and reach the caller unchanged.
void MolfileLoader::_loadToEnd(void (MolfileLoader::*step)())
{
    _part = "header";
    try
    {
        (this->*step)();
    }
    catch (Scanner::Error&)
    {
        // Any other refusal of the scanner (a bad number inside the text)
        // passes on as it is.
        if (!_cutOffAt(_scanner))
            throw;
        throw Error("the text ends inside the %s", _part);
    }
}

// Tries to skip to the next line, notes whether a line break was met, then goes back. An exception
// from the scanner on the way is swallowed and gives false, so that _loadToEnd rethrows the first
// error rather than this one.
bool MolfileLoader::_cutOffAt(Scanner& scanner)
{
    try
    {
        long long position = scanner.tell();
        bool line_break = scanner.skipLine();
        scanner.seek(position, SEEK_SET);
        return !line_break;
    }
    catch (Exception&)
    {
        return false;
    }
}

// The order matters: the counts line decides which format follows, and R-group and template blocks
// come after the main table. _postLoad runs last because it needs the complete connection table.
void MolfileLoader::_loadMolecule()
{
    _readHeader();
    _readCtabHeader();
    if (_v2000)
    {
        _readCtab2000();
        if (_rgfile)
            _readRGroups2000();
    }
    else
    {
        _readCtab3000();
        _readRGroups3000();
        _readTGroups3000();
    }
    _postLoad();
}

void MolfileLoader::_readHeader()
{
    _part = "header";
    // Every header decides afresh: one reader serves all molecules of a
    // reaction, and only some of them may be RG-files.
    _rgfile = (_scanner.lookNext() == '$');
    // In an RG-file three marker lines stand before the molecule name; they are skipped so that
    // the name is read from the same place as in a plain molfile.
    if (_rgfile)
        for (int i = 0; i < 3; i++)
            _scanner.skipLine();

    Array<char>& name = _target->name;
    _scanner.readLine(name, true);
    // A UTF-8 byte order mark at the start of the text would otherwise become part of the name.
    // The casts matter where char is signed, since 0xEF would then compare as a negative number.
    if (name.size() >= 3 && (unsigned char)name[0] == 0xEF && (unsigned char)name[1] == 0xBB &&
        (unsigned char)name[2] == 0xBF)
        name.remove(0, 3);

    // A header cut short leaves no counts line to read.
    bool whole = _scanner.skipLine() && _scanner.skipLine();
    // An RG-file has two more lines here, the end of its header block and the start of the
    // connection table.
    if (_rgfile)
        whole = whole && _scanner.skipLine() && _scanner.skipLine();
    if (!whole)
        throw Error("the text ends inside the header");
}

// Leaves the scanner at the start of the line after the counts. The two counts are mandatory and
// read straight from the scanner, so a failure there ends the load; the other fields are read from
// a copy of the rest of the line, where a failure is tolerated.
void MolfileLoader::_readCtabHeader()
{
    _part = "counts line";
    // Nothing is sized from a count before it is known to be sound.
    _atom_count = _scanner.readIntFix(3);
    if (_atom_count < 0)
        throw Error("invalid atom count: %d", _atom_count);
    _bond_count = _scanner.readIntFix(3);
    if (_bond_count < 0)
        throw Error("invalid bond count: %d", _bond_count);

    POOLED_LOCAL(Array<char>, rest);
    _readLineRest(rest);

    // The fields from column 7 on are optional: a line that ends early or
    // holds no number there is V2000 without the chiral flag.
    bool chiral = false;
    // Five characters are read into six zeroed bytes, so the text stays terminated for the
    // comparisons and the error message.
    char version[6] = {0};
    bool have_version = false;
    try
    {
        BufferScanner line(rest);
        // The copy starts at column 7, so skipping 6 reaches the chiral flag in columns 13 to 15,
        // and skipping 19 more reaches the version in columns 35 to 39.
        line.skip(6);
        chiral = (line.readIntFix(3) != 0);
        line.skip(19);
        line.readCharsFix(5, version);
        have_version = true;
    }
    catch (Scanner::Error&)
    {
    }

    _v2000 = true;
    _chiral_flag = false;
    // The chiral flag counts only if the version field could be read too: a line that ends just
    // after a flag of 1 still leaves _chiral_flag false. Five blanks are accepted as V2000.
    if (have_version)
    {
        if (sameTextIgnoreCase(version, "V3000", 5))
            _v2000 = false;
        else if (!sameTextIgnoreCase(version, "V2000", 5) && strncmp(version, "     ", 5) != 0)
            throw Error("bad molfile version : %s", version);
        _chiral_flag = chiral;
    }
    if (force_chiral_flag)
        _chiral_flag = true;
}

// Two kinds of arrays are prepared here. The first four are emptied because they grow by push as
// records are read; the rest are written by index and so need their full size and zeros
// beforehand. Without this, data of a previous molecule read by the same loader would leak into
// the next.
void MolfileLoader::_init(int atoms, int bonds)
{
    _atom_kinds.clear();
    _h_count_codes.clear();
    _sgroup_types.clear();
    _sgroup_mapping.clear();

    Array<int>* per_atom[] = {&_stereo_care_atom_flags, &_stereo_group_kinds, &_stereo_group_numbers,
                              &_target->aam_numbers, &_target->inversion, &_target->exact_change};
    for (Array<int>* array : per_atom)
    {
        array->clear_resize(atoms);
        array->zerofill();
    }
    Array<int>* per_bond[] = {&_stereo_care_bond_flags, &_sensible_bond_directions, &_either_cis_trans_bonds,
                              &_target->reacting_center};
    for (Array<int>* array : per_bond)
    {
        array->clear_resize(bonds);
        array->zerofill();
    }
}

// Atoms must come before bonds, since a bond is checked against the atoms already added, and both
// before the property lines, which refer to them by number. _part is set before each block so that
// an early end of the text is reported under the right name.
void MolfileLoader::_readCtab2000()
{
    // V2000 counts have three digits, so sizing from them is cheap.
    _init(_atom_count, _bond_count);
    _part = "atom block";
    _readAtoms2000();
    _part = "bond block";
    _readBonds2000();
    _part = "property block";
    _readPropertyLines2000();
    _closeCtab2000();
}

// Reads one fixed-column line per atom: coordinates, label, mass difference, charge code, then the
// optional tail. The label is first sorted into a kind, and kind and element then decide what is
// added to the target. Kinds are recorded in _atom_kinds in atom order for use after the block.
void MolfileLoader::_readAtoms2000()
{
    for (int i = 0; i < _atom_count; i++)
    {
        float x = _scanner.readFloatFix(10);
        float y = _scanner.readFloatFix(10);
        float z = _scanner.readFloatFix(10);
        _scanner.skip(1);
        char label_buf[4];
        _scanner.readCharsFix(3, label_buf);
        // Checked before the terminator is written: a zero byte among the three characters would
        // silently shorten the label.
        _refuseZeroByte(label_buf, 3, "atom symbol");
        label_buf[3] = 0;
        const char* label = _strtrim(label_buf);
        int mass_difference = _scanner.readIntFix(2);

        // Both entries are pushed before the rest of the line is parsed, because the kind is
        // filled in through top() below and _readAtomLineTail stores the hydrogen code the same
        // way.
        _atom_kinds.push(_ATOM_ELEMENT);
        _h_count_codes.push(0);
        int kind = _ATOM_ELEMENT;
        int element = 0;
        int isotope = 0;

        struct Special
        {
            const char* label;
            int kind;
        };
        static const Special SPECIALS[] = {{"AH", _ATOM_AH}, {"X", _ATOM_X},  {"XH", _ATOM_XH}, {"Q", _ATOM_Q},
                                           {"QH", _ATOM_QH}, {"M", _ATOM_M}, {"MH", _ATOM_MH}};

        if (label[0] == 0)
            throw Error("Empty atom label");
        if (strcmp(label, "R#") == 0 || strcmp(label, "R") == 0)
        {
            kind = _ATOM_R;
            element = Molecule::ELEM_RSITE;
        }
        else if (strcmp(label, "A") == 0)
            kind = _ATOM_A; // a plain target fails after the property lines
        else
        {
            for (const Special& special : SPECIALS)
            {
                // With treat_x_as_pseudoatom set, "X" is passed over here, also for a plain
                // target, and goes on to the element lookup below like an ordinary label.
                if (strcmp(label, special.label) != 0 || (special.kind == _ATOM_X && treat_x_as_pseudoatom))
                    continue;
                if (_target_query == nullptr)
                    throw Error("'%s' label is allowed only for queries", special.label);
                kind = special.kind;
                break;
            }
        }

        if (kind == _ATOM_ELEMENT)
        {
            if (strcmp(label, "L") == 0)
            {
                if (_target_query == nullptr)
                    throw Error("atom lists are allowed only for queries");
                kind = _ATOM_LIST;
            }
            else if (strcmp(label, "D") == 0 || strcmp(label, "T") == 0)
            {
                // Deuterium and tritium are hydrogen with a fixed isotope, 2 or 3; the mass
                // difference column is not applied to them.
                element = 1;
                isotope = (label[0] == 'D') ? 2 : 3;
            }
            else
            {
                element = _getElement(label);
                // A label that names no element becomes a pseudo-atom. It has no default mass to
                // which a difference could be added, so a nonzero one is refused.
                if (element == -1)
                {
                    kind = _ATOM_PSEUDO;
                    if (mass_difference != 0)
                        throw Error("isotope number not allowed on pseudo-atoms");
                }
                else if (mass_difference != 0)
                    isotope = Element::getDefaultIsotope(element) + mass_difference;
            }
        }
        _atom_kinds.top() = kind;

        int charge = 0;
        int radical = 0;
        _convertCharge(_scanner.readIntFix(3), charge, radical);

        int stereo_care = 0, valence = 0, aam = 0, inversion = 0, exact_change = 0;
        _readAtomLineTail(stereo_care, valence, aam, inversion, exact_change);

        int idx;
        if (_target_plain != nullptr)
        {
            idx = _target_plain->addAtom(kind == _ATOM_PSEUDO ? Molecule::ELEM_PSEUDO : element);
            if (kind == _ATOM_PSEUDO)
                _target_plain->setPseudoAtom(idx, label);
            _target_plain->setAtomCharge_Silent(idx, charge);
            if (isotope != 0)
                _target_plain->setAtomIsotope(idx, isotope);
            if (radical != 0)
                _target_plain->setAtomRadical(idx, radical);
            // Zero in this column means that no valence is stated, so an explicit valence of zero
            // is written as 15. Values above 15 set nothing on a plain molecule.
            if (valence > 0 && valence < 15)
                _target_plain->setExplicitValence(idx, valence);
            else if (valence == 15)
                _target_plain->setExplicitValence(idx, 0);
        }
        else
        {
            idx = _addQueryAtom2000(kind, element, label, charge, isotope, radical, valence);
        }
        _target->setAtomXyz(idx, x, y, z);

        if (stereo_care != 0)
            _stereo_care_atom_flags[idx] = 1;
        _target->aam_numbers[idx] = aam;
        _target->inversion[idx] = inversion;
        _target->exact_change[idx] = exact_change;
    }
}

void MolfileLoader::_readAtomLineTail(int& stereo_care, int& valence, int& aam, int& inversion, int& exact_change)
{
    POOLED_LOCAL(Array<char>, tail);
    _readLineRest(tail);
    // A hydrogen count or stereo care box is an error only for a plain target without
    // ignore_noncritical_query_features. These errors are of the loader's own type, so the handler
    // below, which catches only scanner errors, lets them through.
    bool plain_strict = (_target_query == nullptr && !ignore_noncritical_query_features);

    // The columns after the charge are optional: parsing stops quietly at
    // the first field that is missing or not a number, keeping what was read.
    try
    {
        BufferScanner line(tail);
        line.skip(3); // atom parity, not used
        int h_code = line.readIntFix(3);
        _h_count_codes.top() = h_code;
        if (h_code > 0 && plain_strict)
            throw Error("only a query can have H count value");
        stereo_care = line.readIntFix(3);
        if (stereo_care > 0 && plain_strict)
            throw Error("only a query can have stereo care box");
        valence = line.readIntFix(3);
        line.skip(9);
        aam = line.readIntFix(3);
        inversion = line.readIntFix(3);
        exact_change = line.readIntFix(3);
    }
    catch (Scanner::Error&)
    {
    }
}

// Builds the tree in two steps: the base constraint for the kind, then an AND for each of charge,
// isotope, radical and valence that the line states. A zero charge adds no constraint, so such an
// atom is left open as to charge rather than required to be neutral.
int MolfileLoader::_addQueryAtom2000(int kind, int element, const char* label, int charge, int isotope, int radical,
                                      int valence)
{
    AutoPtr<QAtom> atom;
    switch (kind)
    {
    case _ATOM_ELEMENT:
        atom.reset(new QAtom(QueryMolecule::ATOM_NUMBER, element));
        break;
    case _ATOM_PSEUDO:
        atom.reset(new QAtom(QueryMolecule::ATOM_PSEUDO, label));
        break;
    case _ATOM_A:
        atom.reset(notElement(1));
        break;
    // "QH" excludes carbon alone, while "Q" below excludes hydrogen as well. In the same way "A",
    // "X" and "M" rule out hydrogen and their forms with H admit it.
    case _ATOM_QH:
        atom.reset(notElement(6));
        break;
    case _ATOM_Q:
        atom.reset(QAtom::und(notElement(1), notElement(6)));
        break;
    case _ATOM_X:
        atom.reset(anyOfElements(HALOGENS, (int)(sizeof(HALOGENS) / sizeof(HALOGENS[0]))));
        break;
    case _ATOM_XH:
        atom.reset(anyOfElements(HALOGENS_AND_H, (int)(sizeof(HALOGENS_AND_H) / sizeof(HALOGENS_AND_H[0]))));
        break;
    case _ATOM_MH:
        atom.reset(noneOfElements(NON_METALS, (int)(sizeof(NON_METALS) / sizeof(NON_METALS[0]))));
        break;
    case _ATOM_M:
        atom.reset(noneOfElements(NON_METALS_AND_H, (int)(sizeof(NON_METALS_AND_H) / sizeof(NON_METALS_AND_H[0]))));
        break;
    case _ATOM_R:
        atom.reset(new QAtom(QueryMolecule::ATOM_RSITE, 0));
        break;
    default: // AH and atom lists: no constraint here
        atom.reset(new QAtom());
        break;
    }

    struct Extra
    {
        int type;
        int value;
        bool present;
    };
    // Valence follows the rule for plain atoms: 15 becomes a constraint of 0, and 0 adds nothing.
    const Extra extras[] = {{QueryMolecule::ATOM_CHARGE, charge, charge != 0},
                            {QueryMolecule::ATOM_ISOTOPE, isotope, isotope != 0},
                            {QueryMolecule::ATOM_RADICAL, radical, radical != 0},
                            {QueryMolecule::ATOM_VALENCE, valence == 15 ? 0 : valence, valence > 0}};
    for (const Extra& extra : extras)
        if (extra.present)
            atom.reset(QAtom::und(atom.release(), new QAtom(extra.type, extra.value)));

    return _target_query->addAtom(atom.release());
}

// Each bond line has four mandatory fields, read from the scanner, and an optional tail, read from
// a copy. A line that stops after the topology keeps it and leaves the reacting center at 0.
void MolfileLoader::_readBonds2000()
{
    POOLED_LOCAL(Array<char>, tail);
    bool plain_strict = (_target_query == nullptr && !ignore_noncritical_query_features);

    for (int i = 0; i < _bond_count; i++)
    {
        int first = _scanner.readIntFix(3);
        int second = _scanner.readIntFix(3);
        int type = _scanner.readIntFix(3);
        int stereo = _scanner.readIntFix(3);
        int topology = 0;
        int reacting_center = 0;

        _readLineRest(tail);
        try
        {
            BufferScanner line(tail);
            line.skip(3);
            topology = line.readIntFix(3);
            if (topology != 0 && plain_strict)
                throw Error("bond topology is allowed only for queries");
            reacting_center = line.readIntFix(3);
        }
        catch (Scanner::Error&)
        {
        }

        // File numbers are checked and made zero-based before the target sees them, so no bond is
        // requested for an atom that does not exist.
        int beg = _atomIndex(first);
        int end = _atomIndex(second);
        int idx = _addBond2000(beg, end, type, topology);

        switch (stereo)
        {
        case 0:
            break;
        case 1:
            _target->setBondDirection(idx, BOND_UP);
            break;
        case 6:
            _target->setBondDirection(idx, BOND_DOWN);
            break;
        case 4:
            _target->setBondDirection(idx, BOND_EITHER);
            break;
        case 3:
            // Code 3 marks a double bond of unknown cis-trans geometry. It is no direction of the
            // drawn bond, so it goes into its own array and not into the bond direction.
            _either_cis_trans_bonds[idx] = 1;
            break;
        default:
            throw Error("unknown number for bond stereo: %d", stereo);
        }
        _target->reacting_center[idx] = reacting_center;
    }
}

// Orders 1 to 4 (4 is aromatic) suit both targets. Types 5 to 8 are alternatives that only a query
// can express; for a plain molecule each has its own message, found by type - 5, so type 6 takes
// the second.
int MolfileLoader::_addBond2000(int beg, int end, int type, int topology)
{
    if (_target_plain != nullptr)
    {
        static const char* const QUERY_ONLY[] = {"'single or double' bonds are allowed only for queries",
                                                 "'single or aromatic' bonds are allowed only for queries",
                                                 "'double or aromatic' bonds are allowed only for queries",
                                                 "'any' bonds are allowed only for queries"};
        if (type >= 1 && type <= 4)
            return _target_plain->addBond_Silent(beg, end, type);
        if (type >= 5 && type <= 8)
            throw Error("%s", QUERY_ONLY[type - 5]);
        throw Error("unknown bond type: %d", type);
    }

    AutoPtr<QBond> bond;
    if (type >= 1 && type <= 4)
        bond.reset(new QBond(QueryMolecule::BOND_ORDER, type));
    else if (type == 5)
        bond.reset(QBond::und(QBond::nicht(new QBond(QueryMolecule::BOND_ORDER, 4)),
                              QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 1), new QBond(QueryMolecule::BOND_ORDER, 2))));
    else if (type == 6)
        bond.reset(QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 1), new QBond(QueryMolecule::BOND_ORDER, 4)));
    else if (type == 7)
        bond.reset(QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 2), new QBond(QueryMolecule::BOND_ORDER, 4)));
    else if (type == 8)
        bond.reset(new QBond());
    else
        throw Error("unknown bond type: %d", type);

    if (topology != 0)
        bond.reset(QBond::und(bond.release(), new QBond(QueryMolecule::BOND_TOPOLOGY,
                                                        topology == 1 ? TOPOLOGY_RING : TOPOLOGY_CHAIN)));
    // The query owns the tree only once the bond exists: a bond the graph
    // refuses (a loop, a second bond between two atoms) leaves it here.
    int idx = _target_query->addBond(beg, end, bond.get());
    bond.release();
    return idx;
}

// ---- shared routines ----

int MolfileLoader::_getElement(const char* label)
{
    size_t length = strlen(label);
    if (length > 3)
        throw Error("Internal error in MolfileLoader::_getElement: len = %d > 3", (int)length);

    // Three letters and the terminator just fit, which is why longer labels are refused above. A
    // digit or any other character that is not a letter gives -1, so a label such as "R1" is no
    // element.
    char symbol[4];
    int n = 0;
    for (; label[n] != 0 && label[n] != ' '; n++)
    {
        if (!isAsciiLetter(label[n]))
            return -1;
        symbol[n] = label[n];
    }
    symbol[n] = 0;
    return Element::fromString2(symbol);
}

// Returns a pointer into the buffer passed in, not a copy, so the result lives only as long as
// that buffer. Text made up of spaces alone comes back empty.
char* MolfileLoader::_strtrim(char* text)
{
    while (*text == ' ')
        text++;
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = 0;
    return text;
}

// For 1 to 7 the charge is 4 - code, so 1 gives +3 and 5 gives -1; code 4 is a neutral atom with
// radical value 2. The caller sets both outputs to 0 first, because code 0 writes neither.
void MolfileLoader::_convertCharge(int code, int& charge, int& radical)
{
    switch (code)
    {
    case 1:
        charge = 3;
        radical = 0;
        break;
    case 2:
        charge = 2;
        radical = 0;
        break;
    case 3:
        charge = 1;
        radical = 0;
        break;
    case 4:
        charge = 0;
        radical = 2;
        break;
    case 5:
        charge = -1;
        radical = 0;
        break;
    case 6:
        charge = -2;
        radical = 0;
        break;
    case 7:
        charge = -3;
        radical = 0;
        break;
    default:
        break;
    }
}

// The first call makes the label the whole list; later ones wrap the old tree in an OR, which
// takes over both parts.
void MolfileLoader::_appendQueryAtom(const char* label, AutoPtr<QueryMolecule::Atom>& list)
{
    int element = Element::fromString2(label);
    QAtom* atom = (element != -1) ? new QAtom(QueryMolecule::ATOM_NUMBER, element) : new QAtom(QueryMolecule::ATOM_PSEUDO, label);
    if (list.get() == nullptr)
        list.reset(atom);
    else
        list.reset(QAtom::oder(list.release(), atom));
}

void MolfileLoader::_refuseZeroByte(const char* text, int length, const char* what)
{
    if (length > 0 && memchr(text, 0, length) != nullptr)
        throw Error("%s holds a zero byte", what);
}

void MolfileLoader::_preparePseudoAtomLabel(Array<char>& label)
{
    if (label.size() == 0 || label.top() != 0)
        label.push(0);
    // The array size counts the terminator, so the text is one shorter. Only a zero byte inside
    // the text is refused, not the one that ends it.
    int length = label.size() - 1;
    _refuseZeroByte(label.ptr(), length, "pseudo-atom label");
    // The closing quote goes first, while its index is still valid. A lone quote has length 1 and
    // is kept as a label; two quotes with nothing between them become empty and are refused below.
    if (length > 1 && label[0] == '\'' && label[length - 1] == '\'')
    {
        label.remove(length - 1, 1);
        label.remove(0, 1);
    }
    if (label.size() <= 1 || label[0] == 0)
        throw Error("empty pseudo-atom");
}

// Works in two passes, because a group may name a parent that comes later: the first maps ids to
// indices, the second looks the parents up. A parent id that is zero, negative, unknown or held
// twice gives -1. If groups 0 and 1 both have id 5, a child naming 5 gets no parent.
void MolfileLoader::_fillSGroupsParentIndices()
{
    MoleculeSGroups& sgroups = _target->sgroups;
    typedef RedBlackMap<int, int> IdMap;
    POOLED_LOCAL(IdMap, by_id);
    by_id.clear();
    // An id held by two groups names no parent: it is marked -2.
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        int id = sgroups.getSGroup(i).id;
        int* slot = by_id.at2(id);
        if (slot == nullptr)
            by_id.insert(id, i);
        else
            *slot = -2;
    }
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sgroup = sgroups.getSGroup(i);
        const int* parent = (sgroup.parent_id > 0) ? by_id.at2(sgroup.parent_id) : nullptr;
        sgroup.parent_index = (parent != nullptr && *parent >= 0) ? *parent : -1;
    }
}

// The fields sit at fixed offsets, so the skips must add up exactly. The relative and
// display_units flags are only ever switched on here; their earlier values stay when the letter is
// absent.
void MolfileLoader::_readSGroupDisplay(Scanner& scanner, DataSGroup& dsg)
{
    float x = scanner.readFloatFix(10);
    float y = scanner.readFloatFix(10);
    dsg.display_pos.set(x, y);
    scanner.skip(4);
    dsg.detached = (scanner.readChar() != 'A');
    if (scanner.readChar() == 'R')
        dsg.relative = true;
    if (scanner.readChar() == 'U')
        dsg.display_units = true;

    // Later offsets count from p. The three characters from p + 3 are either "ALL", stored as 0,
    // or a number; for a number the scanner goes back, steps over the padding and parses it. A
    // number that fills the field leaves the scanner at p + 6, as "ALL" does.
    long long p = scanner.tell();
    scanner.skip(3);
    char shown[4];
    scanner.readCharsFix(3, shown);
    shown[3] = 0;
    if (strcmp(shown, "ALL") == 0)
        dsg.num_chars = 0;
    else
    {
        scanner.seek(p + 3, SEEK_SET);
        while (scanner.lookNext() == ' ')
            scanner.skip(1);
        dsg.num_chars = scanner.readInt();
    }

    scanner.skip(7);
    dsg.tag = scanner.readChar();

    // The digit at p + 16 is optional. It is looked for only if the text reaches that far, and
    // anything but 1 to 9 leaves display_code unchanged.
    if (scanner.length() - p > 15)
    {
        scanner.skip(2);
        int next = scanner.lookNext();
        if (next != -1 && next != '\n' && next != '\r')
        {
            char c = scanner.readChar();
            if (c >= '1' && c <= '9')
                dsg.display_code = c - '0';
        }
    }
}

// Collects bounds until a comma or the end, then packs them. "1-3" gives 1 to 3, the dash being
// passed over; "2" gives 2 to 2; ">2" gives 3 to 65535; "<4" gives 0 to 3. Empty text, or a
// trailing comma, adds no range at the end.
void MolfileLoader::_readRGroupOccurrenceRanges(const char* text, Array<int>& ranges)
{
    // Values far beyond any count stop growing here; the range check of the
    // R-group model refuses them.
    const int CAP = 1000000;
    int low = -1, high = -1;
    int add_low = 0, add_high = 0;

    for (const char* p = text;; p++)
    {
        char c = *p;
        if (c == ',' || c == 0)
        {
            if (c == 0 && low == -1 && high == -1)
                break;
            if (high == -1)
                high = low;
            ranges.push(RGroup::packOccurrenceRange(low + add_low, high + add_high));
            if (c == 0)
                break;
            low = high = -1;
            add_low = add_high = 0;
        }
        else if (c == '>')
        {
            high = 65535;
            // Strict bounds are kept as offsets, since the number itself has not been read yet;
            // they are applied when the range is packed.
            add_low = 1;
        }
        else if (c == '<')
        {
            low = 0;
            add_high = -1;
        }
        else if (c >= '0' && c <= '9')
        {
            int value = 0;
            for (; *p >= '0' && *p <= '9'; p++)
                if (value < CAP)
                    value = value * 10 + (*p - '0');
            // The inner loop stops one past the number; stepping back lets the outer p++ land on
            // that character, so a comma or terminator there is not missed.
            p--;
            if (low == -1)
                low = value;
            else
                high = value;
        }
    }
}

// Negative when v1 is the larger, so a sort that puts negative results first runs from high to
// low.
int MolfileLoader::_asc_cmp_cb(int& v1, int& v2, void* /*context*/)
{
    return v2 - v1;
}

// ---- small shared steps ----

int MolfileLoader::_atomIndex(int number)
{
    // The count from the header is not enough, because fewer atoms may have been added so far.
    // With five atoms declared and three present, number 4 is refused; number 3 becomes index 2.
    if (number < 1 || number > _atom_count || number > _target->vertexEnd())
        throw Error("atom number %d is out of range", number);
    return number - 1;
}

int MolfileLoader::_bondIndex(int number)
{
    if (number < 1 || number > _bond_count || number > _target->edgeEnd())
        throw Error("bond number %d is out of range", number);
    return number - 1;
}

int MolfileLoader::_sgroupIndex(int number, int& type_out)
{
    if (number < 1 || number > _sgroup_mapping.size())
    {
        type_out = -1;
        return -1;
    }
    // Types and indices are parallel arrays, both addressed by the S-group number less one.
    type_out = _sgroup_types[number - 1];
    return _sgroup_mapping[number - 1];
}

// The atom's tree is taken out of the query, joined with the constraint and put back, after which
// the atom is invalidated. The constraint becomes this method's property at once, so it is freed
// if taking out the old tree throws.
void MolfileLoader::_andQueryAtom(int atom, QueryMolecule::Atom* constraint)
{
    AutoPtr<QAtom> added(constraint);
    QAtom* old = _target_query->releaseAtom(atom);
    _target_query->resetAtom(atom, QAtom::und(old, added.release()));
    _target_query->invalidateAtom(atom, 0);
}

void MolfileLoader::_readLineRest(Array<char>& out)
{
    // Cleared first because callers reuse one array for many lines; at the end of the input
    // nothing is read, and the previous line would otherwise remain.
    out.clear();
    if (!_scanner.isEOF())
        _scanner.readLine(out, false);
}

} // namespace tarvic
