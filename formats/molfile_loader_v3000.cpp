// MolfileLoader: the V3000 connection table ("M  V30" records with their
// continuation lines, the COUNTS line, the atom and bond blocks with their
// keyword properties, the COLLECTION and SGROUP blocks) and the RGROUP and
// TEMPLATE blocks that follow the main CTAB.
//
// No count read from the file sizes anything: the per-atom and per-bond
// arrays grow with each record, counted lists are read value by value, and
// every atom and bond number is checked before it reaches the molecule.
#include <climits>
#include <cstring>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "formats/molfile_loader.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/molecule_rgroups.h"
#include "molecule/molecule_sgroups.h"
#include "molecule/molecule_tgroups.h"
#include "molecule/query_molecule.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

namespace
{

typedef QueryMolecule::Atom QAtom;
typedef QueryMolecule::Bond QBond;

const char* const V30_PREFIX = "M  V30 ";
// This must equal the number of characters in V30_PREFIX without its terminating zero:
// _readMultiString sizes its buffer by it and compares exactly that many.
const int V30_PREFIX_LENGTH = 7;

// The range from tab (9) to carriage return (13) also takes in line feed, vertical tab and form
// feed. The callers cast to unsigned char first, so a byte above 127 arrives as a positive value
// and is not taken for a blank.
bool isAsciiSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool startsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The size test comes first so that an empty array is never handed to strncmp. The line must end
// with a zero byte. Because only the start is compared, a block header followed by further text on
// its line is still accepted.
bool startsWith(const Array<char>& line, const char* prefix)
{
    return line.size() > 0 && startsWith(line.ptr(), prefix);
}

// Unlike startsWith, this compares the whole line, so a trailing blank or extra word makes the
// match fail.
bool sameText(const Array<char>& line, const char* text)
{
    return line.size() > 0 && strcmp(line.ptr(), text) == 0;
}

// A record's text without its terminating zero, for a scanner over it.
int recordLength(const Array<char>& record)
{
    int n = record.size();
    // Leaving the zero out matters for the keyword loops: they stop on isEOF(), which must become
    // true right after the last real character.
    return (n > 0 && record[n - 1] == 0) ? n - 1 : n;
}

// One decimal integer as "%d" reads it: blanks, an optional sign, digits.
// False when no digit follows or the value does not fit an int.
bool parseInt(const char*& p, int& value)
{
    // The caller's pointer moves past whatever is read, so repeated calls take successive numbers
    // from one line. It has also moved when the result is false, and value is then left untouched.
    while (isAsciiSpace((unsigned char)*p))
        p++;
    bool minus = false;
    if (*p == '+' || *p == '-')
        minus = (*p++ == '-');
    if (!isDigit((unsigned char)*p))
        return false;
    long long v = 0;
    // The widening to long long comes before the negation, since the negated INT_MIN does not fit
    // an int. With it "-2147483648" is accepted, while "2147483648" without the sign is refused.
    const long long limit = minus ? -(long long)INT_MIN : INT_MAX;
    for (; isDigit((unsigned char)*p); p++)
    {
        v = v * 10 + (*p - '0');
        // Testing after each digit keeps v at 2147483648 or below before the next multiplication
        // by ten, so even a very long run of digits cannot overflow the long long.
        if (v > limit)
            return false;
    }
    value = (int)(minus ? -v : v);
    return true;
}

// The count that opens a parenthesised list: the "(" is skipped unread.
int readListCount(Scanner& record)
{
    record.skip(1);
    // The number is returned as it stands in the file. Callers that loop up to it do nothing for
    // zero or a negative count; those that need a fixed number of values compare it themselves.
    return record.readInt1();
}

// Characters up to the next blank (consumed) or the record's end.
void readUpToBlank(Scanner& record, Array<char>& out)
{
    out.clear();
    // Only the space character ends the value, so a tab stays part of it. The zero is added even
    // when nothing was read, which gives an empty C string rather than an empty array.
    while (!record.isEOF())
    {
        char c = record.readChar();
        if (c == ' ')
            break;
        out.push(c);
    }
    out.push(0);
}

void skipThroughBlank(Scanner& record)
{
    // The condition does the reading, so the blank itself is already consumed when the loop ends.
    while (!record.isEOF() && record.readChar() != ' ')
    {
    }
}

// Everything up to and with the next ")".
void skipThroughParenthesis(Scanner& record)
{
    record.skipUntil(")");
    if (!record.isEOF())
        record.skip(1);
}

// Narrows an existing query bond: its present constraint is taken out of the molecule, joined with
// the new one by a logical "and", and the result is put back under the same bond number. The
// function takes ownership of the constraint, and the AutoPtr holds it until it is handed to the
// joined tree.
void andBond(QueryMolecule& query, int bond, QBond* constraint)
{
    AutoPtr<QBond> added(constraint);
    QBond* old = query.releaseBond(bond);
    query.resetBond(bond, QBond::und(old, added.release()));
}

} // namespace

// Exactly one of _target_plain and _target_query is set, and _target points to the same molecule.
// The readers below choose between setting a value directly and adding a query constraint by
// testing which of the two is null, so all three must be assigned together before reading starts.
void MolfileLoader::loadCtab3000(Molecule& mol)
{
    _target = &mol;
    _target_plain = &mol;
    _target_query = nullptr;
    _loadToEnd(&MolfileLoader::_loadCtab3000);
}

void MolfileLoader::loadQueryCtab3000(QueryMolecule& mol)
{
    _target = &mol;
    _target_plain = nullptr;
    _target_query = &mol;
    _loadToEnd(&MolfileLoader::_loadCtab3000);
}

void MolfileLoader::_loadCtab3000()
{
    _readCtab3000();
    _postLoad();
}

// ---- records ----

void MolfileLoader::_readMultiString(Array<char>& buf)
{
    // The result is one logical record without the prefixes and the joining dashes. For example "M
    // V30 1 C 0 0-" followed by "M  V30  0 0" gives "1 C 0 0 0 0". Callers therefore compare with
    // "END SGROUP" or "RLOGIC" and not with the prefixed form.
    buf.clear();
    while (true)
    {
        char prefix[V30_PREFIX_LENGTH];
        _scanner.read(V30_PREFIX_LENGTH, prefix);
        // The buffer holds no terminating zero, so the comparison has to be bounded by the length.
        // A continued record whose next line lacks the prefix also ends up here and fails.
        if (strncmp(prefix, V30_PREFIX, V30_PREFIX_LENGTH) != 0)
            throw Error("error reading multi-string in CTAB v3000");
        // The start of the current line is remembered because buf also holds the earlier lines.
        // Without it, an empty continuation line could be judged by the last character of the line
        // before it.
        int before = buf.size();
        if (!_scanner.isEOF())
            _scanner.appendLine(buf, false);
        // Each line is checked as it comes: the next line's join drops the
        // zero bytes the record would end with once the "-" is taken off.
        _refuseZeroByte(buf.ptr() + before, buf.size() - before, "V3000 record");
        // Only a "-" that this line ends with continues the record.
        if (buf.size() > before && buf.top() == '-')
        {
            buf.pop();
            continue;
        }
        break;
    }
    buf.push(0);
}

// ---- the CTAB block ----

void MolfileLoader::_readCtab3000()
{
    _part = "CTAB block";
    POOLED_LOCAL(Array<char>, line);
    _scanner.readLine(line, true);
    if (!startsWith(line, "M  V30 BEGIN CTAB"))
        throw Error("error reading CTAB block header");

    _readCountsLine3000();

    // The counts reader has left its own name in _part, so the block's name is set again. The same
    // is done after each inner block.
    _part = "CTAB block";
    _scanner.readLine(line, true);
    // The block is read with one line of lookahead: line holds the next unhandled line at each
    // test. An atom or bond block may be missing only when its count is zero, and the same line is
    // then tried as the start of what follows.
    if (startsWith(line, "M  V30 BEGIN ATOM"))
    {
        // The block's own part through its footer line.
        _part = "atom block";
        _readAtomBlock3000();
        _scanner.readLine(line, true);
        if (!startsWith(line, "M  V30 END ATOM"))
            throw Error("Error reading ATOM block footer");
        _part = "CTAB block";
        _scanner.readLine(line, true);
    }
    else if (_atom_count > 0)
        throw Error("Error reading ATOM block header");

    if (startsWith(line, "M  V30 BEGIN BOND"))
    {
        _part = "bond block";
        _readBondBlock3000();
        _scanner.readLine(line, true);
        if (!startsWith(line, "M  V30 END BOND"))
            throw Error("Error reading BOND block footer");
        _part = "CTAB block";
        _scanner.readLine(line, true);
    }
    else if (_bond_count > 0)
        throw Error("Error reading BOND block header");

    // The collection and S-group blocks may come in either order and may both be missing, but each
    // is accepted once. They follow the atoms and bonds because they refer to them by number.
    bool collections = false;
    bool sgroups = false;
    // The footer is consumed when the loop ends, so the scanner stands on the line after the CTAB.
    // _readFragment3000 depends on this when it hands the shared scanner back to the outer loader.
    while (!startsWith(line, "M  V30 END CTAB"))
    {
        if (startsWith(line, "M  V30 BEGIN COLLECTION"))
        {
            if (collections)
                throw Error("COLLECTION block has already been parsed");
            _readCollectionBlock3000();
            collections = true;
        }
        else if (startsWith(line, "M  V30 BEGIN SGROUP"))
        {
            if (sgroups)
                throw Error("SGROUP block has already been parsed");
            _readSGroupsBlock3000();
            sgroups = true;
        }
        else if (startsWith(line, "M  V30 LINKNODE"))
            throw Error("link nodes are not supported yet (%s)", line.ptr());
        else
            throw Error("error reading CTAB block footer: %s", line.ptr());
        _part = "CTAB block";
        _scanner.readLine(line, true);
    }
}

void MolfileLoader::_readCountsLine3000()
{
    _part = "counts line";
    char head[14];
    _scanner.read(14, head);
    // The 14 characters include the blank after COUNTS, and head has no terminating zero, hence
    // the bounded comparison.
    if (strncmp(head, "M  V30 COUNTS ", 14) != 0)
        throw Error("error reading COUNTS line");

    POOLED_LOCAL(Array<char>, rest);
    _readLineRest(rest);
    rest.push(0);
    // Atom count, bond count, S-group count, 3D-constraint count, chiral
    // flag; anything after the fifth number is ignored.
    int values[5];
    const char* p = rest.ptr();
    // All five numbers must be present. A rest of "3 2 0 0 1" gives three atoms, two bonds and a
    // set chiral flag. The third and fourth are parsed but not used afterwards: S-groups are read
    // until their block's footer, not by count.
    for (int& value : values)
        if (!parseInt(p, value))
            throw Error("error parsing COUNTS line");
    if (values[0] < 0)
        throw Error("invalid atom count: %d", values[0]);
    if (values[1] < 0)
        throw Error("invalid bond count: %d", values[1]);
    // The two counts decide how many records the atom and bond loops read, so they are checked
    // here, before either loop runs.
    checkStructureSize<Error>(values[0], values[1]);

    _atom_count = values[0];
    _bond_count = values[1];
    _chiral_flag = (values[4] != 0) || force_chiral_flag;
    // The arrays start empty and grow with the records.
    _init(0, 0);
}

// Makes room for the given atom index, filling new entries with 0. It has to run after the atom is
// added and before its keywords are read, because the property reader and the collection reader
// write to these arrays by index.
void MolfileLoader::_growAtomArrays(int atom)
{
    Array<int>* per_atom[] = {&_stereo_care_atom_flags, &_stereo_group_kinds, &_stereo_group_numbers,
                              &_target->aam_numbers, &_target->inversion, &_target->exact_change};
    for (Array<int>* array : per_atom)
        array->expandFill(atom + 1, 0);
}

// The bond counterpart of _growAtomArrays, with the same order: add the bond, grow, then read its
// keywords. An entry stays 0 when the record has no keyword for it.
void MolfileLoader::_growBondArrays(int bond)
{
    Array<int>* per_bond[] = {&_stereo_care_bond_flags, &_sensible_bond_directions, &_either_cis_trans_bonds,
                              &_target->reacting_center};
    for (Array<int>* array : per_bond)
        array->expandFill(bond + 1, 0);
}

// ---- atoms ----

void MolfileLoader::_readAtomBlock3000()
{
    POOLED_LOCAL(Array<char>, record);
    // ATTCHORD pairs name atoms that may come later in the block: they are
    // kept as (atom, neighbour number, order, id offset) and applied at its
    // end.
    POOLED_LOCAL(Array<int>, attachment_orders);
    POOLED_LOCAL(Array<char>, attachment_ids);
    CancellationPoller poller("molfile loader", 1024);
    for (int i = 0; i < _atom_count; i++)
    {
        poller.step();
        _readMultiString(record);
        _readAtom3000(record, attachment_orders, attachment_ids);
    }
    // By now every atom of the block exists, so a neighbour number can be checked against the
    // whole molecule.
    _applyAttachmentOrders3000(attachment_orders, attachment_ids);
}

void MolfileLoader::_readAtom3000(const Array<char>& text, Array<int>& attachment_orders, Array<char>& attachment_ids)
{
    BufferScanner record(text.ptr(), recordLength(text));
    // Both arrays get their entry before anything is parsed, because the symbol reader and the
    // HCOUNT keyword write to the top element. Pushing once per record also keeps them in step
    // with the atom indices.
    _atom_kinds.push(_ATOM_ELEMENT);
    _h_count_codes.push(0);

    record.readInt1(); // the index field: atoms are numbered by position

    POOLED_LOCAL(Array<char>, symbol);
    AutoPtr<QAtom> list;
    int isotope = 0;
    int element = _readAtomSymbol3000(record, symbol, list);
    int kind = _atom_kinds.top();
    // The two hydrogen symbols preset the isotope, and a MASS keyword later in the record replaces
    // it: "D" alone ends as 2, "D" with MASS=3 ends as 3.
    if (strcmp(symbol.ptr(), "D") == 0)
        isotope = 2;
    else if (strcmp(symbol.ptr(), "T") == 0)
        isotope = 3;

    record.skipSpace();
    float x = record.readFloat();
    record.skipSpace();
    float y = record.readFloat();
    record.skipSpace();
    float z = record.readFloat();
    int aam = record.readInt1();

    // The atom is created once its symbol and its fixed fields are known and before any keyword is
    // read, since the keyword handlers act on an atom that already exists.
    int idx = _addAtom3000(kind, element, symbol, list);
    _growAtomArrays(idx);

    int radical = 0;
    POOLED_LOCAL(Array<char>, keyword);
    while (true)
    {
        record.skipSpace();
        if (record.isEOF())
            break;
        // The word stops in front of the "=", and the skip steps over it, so the property reader
        // starts at the first character of the value. Each handler must consume its whole value,
        // or the remainder would be taken for the next keyword.
        record.readWord(keyword, "=");
        record.skip(1);
        _readAtomProperty3000(record, keyword.ptr(), idx, isotope, radical, attachment_orders, attachment_ids);
    }

    // The isotope is applied only after the loop, when a MASS keyword can no longer change it.
    // That way a query atom gets a single isotope constraint instead of two that contradict each
    // other.
    if (isotope != 0)
    {
        if (_target_plain != nullptr)
            _target_plain->setAtomIsotope(idx, isotope);
        else
            _andQueryAtom(idx, new QAtom(QueryMolecule::ATOM_ISOTOPE, isotope));
    }
    // A plain atom gets its radical value here even if it is 0. For a query atom the RAD keyword
    // has already added the constraint.
    if (_target_plain != nullptr)
        _target_plain->setAtomRadical(idx, radical);
    _target->aam_numbers[idx] = aam;
    _target->setAtomXyz(idx, x, y, z);
}

// Reads the symbol and the delimiter after it; sets the atom's kind (the
// top of _atom_kinds) and returns its element number. An atom list is left
// in `list`.
int MolfileLoader::_readAtomSymbol3000(BufferScanner& record, Array<char>& symbol, AutoPtr<QAtom>& list)
{
    record.readWord(symbol, " [");
    char delimiter = record.readChar();
    // This is a reference to the last entry, so assigning kind changes _atom_kinds itself.
    // _readAtom3000 reads the entry back right after the call.
    int& kind = _atom_kinds.top();

    if (delimiter == '[')
    {
        if (_target_query == nullptr)
            throw Error("atom list is allowed only for queries");
        // The word in front of the bracket decides the sort of list: "NOT[C,N]" arrives as "NOT"
        // and "[C,N]" as an empty word.
        if (strcmp(symbol.ptr(), "NOT") == 0)
            kind = _ATOM_NOTLIST;
        else if (symbol[0] == 0)
            kind = _ATOM_LIST;
        else
            throw Error("bad word: %s", symbol.ptr());

        struct Special
        {
            const char* symbol;
            int kind;
            char mark;
        };
        // A special symbol ends the list: the marks refuse any member after it.
        static const Special SPECIALS[] = {{"A", _ATOM_A, 'A'},   {"AH", _ATOM_AH, 'A'}, {"Q", _ATOM_Q, 'Q'},
                                           {"QH", _ATOM_QH, 'A'}, {"X", _ATOM_X, 'X'},   {"XH", _ATOM_XH, 'A'},
                                           {"M", _ATOM_M, 'M'},   {"MH", _ATOM_MH, 'A'}};
        bool marks[4] = {false, false, false, false}; // A, Q, X, M
        const char MARKS[] = "AQXM";
        POOLED_LOCAL(Array<char>, member);
        bool first = true;
        do
        {
            // The marks are tested at the start of a pass, which means another member follows the
            // one that set them. In "[Q,C]" the first pass marks Q and the second throws before C
            // is read.
            if (!first)
                for (int m = 0; m < 4; m++)
                    if (marks[m])
                        throw Error("'%c' inside atom list, if present, must be single", MARKS[m]);
            first = false;

            record.readWord(member, ",]");
            delimiter = record.readChar();
            bool special = false;
            for (const Special& s : SPECIALS)
                if (strcmp(member.ptr(), s.symbol) == 0)
                {
                    kind = s.kind;
                    // The position of the letter in MARKS is the index into marks, so 'Q' sets
                    // marks[1]. The two strings of positions must stay in the same order.
                    marks[strchr(MARKS, s.mark) - MARKS] = true;
                    special = true;
                    break;
                }
            if (!special)
                _appendQueryAtom(member.ptr(), list);
        } while (delimiter != ']');
        // Lists and special symbols have no single element; 0 is returned and the kind tells
        // _addAtom3000 what to build.
        return 0;
    }

    struct Special
    {
        const char* symbol;
        int kind;
        bool x_label;
    };
    static const Special SPECIALS[] = {{"Q", _ATOM_Q, false},  {"QH", _ATOM_QH, false}, {"A", _ATOM_A, false},
                                       {"AH", _ATOM_AH, false}, {"X", _ATOM_X, true},    {"XH", _ATOM_XH, true},
                                       {"M", _ATOM_M, false},  {"MH", _ATOM_MH, false}};
    const char* text = symbol.ptr();
    if (strcmp(text, "D") == 0 || strcmp(text, "T") == 0)
        return 1;
    for (const Special& s : SPECIALS)
    {
        // With this option on, X and XH skip the query meaning and go on to the element lookup
        // below like any other symbol.
        if (s.x_label && treat_x_as_pseudoatom)
            continue;
        if (strcmp(text, s.symbol) == 0)
        {
            if (_target_query == nullptr)
                throw Error("'%s' atom is allowed only for queries", s.symbol);
            kind = s.kind;
            return 0;
        }
    }
    if (strcmp(text, "R#") == 0)
    {
        kind = _ATOM_R;
        return Molecule::ELEM_RSITE;
    }
    int element = Element::fromString2(text);
    if (element > 0)
        return element;

    // A template atom carries a class or a sequence number somewhere later
    // in its record; any other unknown symbol is a pseudo-atom.
    long long position = record.tell();
    bool template_atom = record.findWord("CLASS");
    // Each search starts from the saved position and is undone afterwards. Without the seeks,
    // SEQID would be looked for only in the remainder of the record, and the caller would not find
    // the coordinates that follow the symbol.
    record.seek(position, SEEK_SET);
    if (!template_atom)
        template_atom = record.findWord("SEQID");
    record.seek(position, SEEK_SET);
    kind = template_atom ? _ATOM_TEMPLATE : _ATOM_PSEUDO;
    return 0;
}

int MolfileLoader::_addAtom3000(int kind, int element, Array<char>& symbol, AutoPtr<QAtom>& list)
{
    if (_target_plain != nullptr)
    {
        // For a pseudo-atom or template atom the element passed here is 0, and the label set below
        // gives the atom its identity. List kinds cannot reach this branch, as the symbol reader
        // refuses them for plain molecules.
        int idx = _target_plain->addAtom(element);
        if (kind == _ATOM_PSEUDO || kind == _ATOM_TEMPLATE)
        {
            _preparePseudoAtomLabel(symbol);
            if (kind == _ATOM_PSEUDO)
                _target_plain->setPseudoAtom(idx, symbol.ptr());
            else
                _target_plain->setTemplateAtom(idx, symbol.ptr());
        }
        return idx;
    }

    switch (kind)
    {
    case _ATOM_LIST:
    case _ATOM_NOTLIST: {
        // Ownership passes from the caller's list to tree and then to the molecule. For a negated
        // list, the tree is released before it is wrapped, so that it never has two owners.
        AutoPtr<QAtom> tree(list.get() != nullptr ? list.release() : new QAtom());
        if (kind == _ATOM_NOTLIST)
            tree.reset(QAtom::nicht(tree.release()));
        return _target_query->addAtom(tree.release());
    }
    case _ATOM_TEMPLATE:
        return _target_query->addAtom(new QAtom(QueryMolecule::ATOM_TEMPLATE, symbol.ptr()));
    default:
        return _addQueryAtom2000(kind, element, symbol.ptr(), 0, 0, 0, 0);
    }
}

void MolfileLoader::_readAtomProperty3000(BufferScanner& record, const char* keyword, int atom, int& isotope,
                                          int& radical, Array<int>& attachment_orders, Array<char>& attachment_ids)
{
    bool query = (_target_query != nullptr);
    // True for a plain molecule that may drop query-only features. The value is still read in that
    // case, because the scanner has to move past it.
    bool plain_lenient = !query && ignore_noncritical_query_features;

    if (strcmp(keyword, "CHG") == 0)
    {
        int charge = record.readInt1();
        if (query)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_CHARGE, charge));
        else
            _target_plain->setAtomCharge_Silent(atom, charge);
    }
    else if (strcmp(keyword, "RAD") == 0)
    {
        radical = record.readInt1();
        if (query)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_RADICAL, radical));
    }
    else if (strcmp(keyword, "CFG") == 0)
        record.readInt1(); // atom parities are not used
    else if (strcmp(keyword, "MASS") == 0)
        isotope = record.readInt1();
    else if (strcmp(keyword, "VAL") == 0)
    {
        int valence = record.readInt1();
        // In this format 0 stands for "not given", so a valence of zero is written as -1. HCOUNT,
        // SUBST and RBCNT use -1 for zero in the same way.
        if (valence == -1)
            valence = 0;
        if (query)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_VALENCE, valence));
        else
            _target_plain->setExplicitValence(atom, valence);
    }
    else if (strcmp(keyword, "HCOUNT") == 0)
    {
        if (!query && !plain_lenient)
            throw Error("H count is allowed only for queries");
        int count = record.readInt1();
        // A count above 100 could never match (the hydrogen range ends there)
        // and would overflow the code.
        if (count == -1)
            _h_count_codes.top() = 1;
        else if (count >= 1 && count <= 100)
            _h_count_codes.top() = count + 1;
        else
            throw Error("invalid HCOUNT value: %d", count);
    }
    else if (strcmp(keyword, "STBOX") == 0)
        _stereo_care_atom_flags[atom] = record.readInt1();
    else if (strcmp(keyword, "INVRET") == 0)
        _target->inversion[atom] = record.readInt1();
    else if (strcmp(keyword, "EXACHG") == 0)
        _target->exact_change[atom] = record.readInt1();
    else if (strcmp(keyword, "SUBST") == 0)
    {
        if (!query)
            throw Error("substitution count is allowed only for queries");
        int value = record.readInt1();
        if (value == -1)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, 0));
        else if (value == -2)
            throw Error("Query substitution count as drawn is not supported yet (SUBST=%d)", value);
        else if (value > 0)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, value, value < 6 ? value : 100));
        else if (value != 0)
            throw Error("invalid SUBST value: %d", value);
    }
    else if (strcmp(keyword, "UNSAT") == 0)
    {
        if (!query && !plain_lenient)
            throw Error("unsaturation flag is allowed only for queries");
        int value = record.readInt1();
        if (query && value > 0)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_UNSATURATION, 0));
    }
    else if (strcmp(keyword, "RBCNT") == 0)
    {
        if (!query && !plain_lenient)
            throw Error("ring bond count is allowed only for queries");
        int value = record.readInt1();
        // The value has been consumed by now, so leaving early keeps the scanner at the next
        // keyword. For a plain molecule the number is dropped without a range check.
        if (!query || value == 0)
            return;
        if (value == -1)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_RING_BONDS, 0, 0));
        else if (value >= 2)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_RING_BONDS, value, value < 4 ? value : 100));
        else
            throw Error("invalid RBCNT value: %d", value);
    }
    else if (strcmp(keyword, "RGROUPS") == 0)
    {
        // A value such as "(2 1 3)" has the count 2 and allows R-groups 1 and 3 on this atom.
        int n = readListCount(record);
        for (int k = 0; k < n; k++)
            _target->allowRGroupOnRSite(atom, record.readInt1());
    }
    else if (strcmp(keyword, "ATTCHPT") == 0)
    {
        int value = record.readInt1();
        // The value is a bit set of attachment points, and -1 is the format's way to write "both
        // the first and the second". It becomes 3, so bits 0 and 1 are set and points 1 and 2 are
        // added; a value of 2 adds only point 2.
        if (value == -1)
            value = 3;
        // The conversion to unsigned makes the shifts well defined for a negative value from the
        // file as well.
        unsigned int bits = (unsigned int)value;
        for (int bit = 0; bit < 32; bit++)
            if ((bits >> bit) & 1u)
                _target->addAttachmentPoint(bit + 1, atom);
    }
    else if (strcmp(keyword, "ATTCHORD") == 0)
        _readAttachmentOrders3000(record, atom, attachment_orders, attachment_ids);
    else if (strcmp(keyword, "CLASS") == 0)
    {
        POOLED_LOCAL(Array<char>, word);
        record.readWord(word, nullptr);
        if (query)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_TEMPLATE_CLASS, word.ptr()));
        else
            _target_plain->setTemplateAtomClass(atom, word.ptr());
    }
    else if (strcmp(keyword, "SEQID") == 0)
    {
        int seqid = record.readInt1();
        if (query)
            _andQueryAtom(atom, new QAtom(QueryMolecule::ATOM_TEMPLATE_SEQID, seqid));
        else
            _target_plain->setTemplateAtomSeqid(atom, seqid);
    }
    else
        throw Error("unsupported property of CTAB3000: %s", keyword);
}

// An R-site lists (neighbour, order) pairs, any other atom (neighbour,
// attachment point id) pairs; the list's count is the number of values.
void MolfileLoader::_readAttachmentOrders3000(BufferScanner& record, int atom, Array<int>& attachment_orders,
                                              Array<char>& attachment_ids)
{
    // For an R-site, "(4 2 1 5 2)" gives two pairs: neighbour 2 has order 1 and neighbour 5 has
    // order 2. The isRSite test works here because the atom was added before its keywords are
    // read.
    int pairs = readListCount(record) / 2;
    bool rsite = _target->isRSite(atom);
    POOLED_LOCAL(Array<char>, id);
    for (int k = 0; k < pairs; k++)
    {
        int neighbour = record.readInt1();
        int order = 0;
        int id_offset = -1;
        if (rsite)
        {
            order = record.readInt1();
            // An order beyond the pairs would only grow the R-site's list.
            if (order < 1 || order > pairs)
                throw Error("invalid ATTCHORD value: %d", order);
        }
        else
        {
            record.readWord(id, " )");
            if (!record.isEOF())
                record.skip(1);
            // An offset is stored instead of a pointer, because attachment_ids may move in memory
            // as later identifiers are appended.
            id_offset = attachment_ids.size();
            attachment_ids.concat(id);
        }
        attachment_orders.push(atom);
        attachment_orders.push(neighbour);
        attachment_orders.push(order);
        // Four values are pushed for each pair, and _applyAttachmentOrders3000 steps through them
        // in fours. An offset of -1 marks an R-site pair, for which the order counts; otherwise
        // the order is an unused 0.
        attachment_orders.push(id_offset);
    }
}

void MolfileLoader::_applyAttachmentOrders3000(const Array<int>& attachment_orders, const Array<char>& attachment_ids)
{
    for (int i = 0; i + 3 < attachment_orders.size(); i += 4)
    {
        int atom = attachment_orders[i];
        int neighbour = _atomIndex(attachment_orders[i + 1]);
        int id_offset = attachment_orders[i + 3];
        if (id_offset < 0)
            _target->setRSiteAttachmentOrder(atom, neighbour, attachment_orders[i + 2] - 1);
        else
            _target->setTemplateAtomAttachmentOrder(atom, neighbour, attachment_ids.ptr() + id_offset);
    }
}

// ---- bonds ----

void MolfileLoader::_readBondBlock3000()
{
    POOLED_LOCAL(Array<char>, record);
    CancellationPoller poller("molfile loader", 1024);
    for (int i = 0; i < _bond_count; i++)
    {
        poller.step();
        _readMultiString(record);
        _readBond3000(record);
    }
}

void MolfileLoader::_readBond3000(const Array<char>& text)
{
    BufferScanner record(text.ptr(), recordLength(text));
    record.readInt1(); // the index field: bonds are numbered by position
    int type = record.readInt1();
    int first = record.readInt1();
    int second = record.readInt1();

    // Atom numbers in the file start at 1. _atomIndex turns them into indices and checks them,
    // before the bond is created.
    int beg = _atomIndex(first);
    int end = _atomIndex(second);
    int idx = _addBond3000(beg, end, type);
    _growBondArrays(idx);

    POOLED_LOCAL(Array<char>, keyword);
    while (true)
    {
        record.skipSpace();
        if (record.isEOF())
            break;
        record.readWord(keyword, "=");
        record.skip(1);
        _readBondProperty3000(record, keyword.ptr(), idx);
    }
}

int MolfileLoader::_addBond3000(int beg, int end, int type)
{
    // These two types are handled here; the remaining bond types share the code for V2000 bonds.
    if (type != 9 && type != 10)
        return _addBond2000(beg, end, type, 0);

    // Coordination and hydrogen bonds have order 0.
    if (_target_plain != nullptr)
        return _target_plain->addBond_Silent(beg, end, 0);
    AutoPtr<QBond> bond(new QBond(QueryMolecule::BOND_ORDER, 0));
    // The pointer is only lent to addBond, and the AutoPtr gives it up after the call has
    // returned. If addBond throws, the bond object is still freed here.
    int idx = _target_query->addBond(beg, end, bond.get());
    bond.release();
    return idx;
}

void MolfileLoader::_readBondProperty3000(BufferScanner& record, const char* keyword, int bond)
{
    bool query = (_target_query != nullptr);

    if (strcmp(keyword, "CFG") == 0)
    {
        int cfg = record.readInt1();
        if (cfg == 1)
            _target->setBondDirection(bond, BOND_UP);
        else if (cfg == 3)
            _target->setBondDirection(bond, BOND_DOWN);
        else if (cfg == 2)
        {
            // CFG=2 depends on the bond order, which is why the bond must exist before its
            // keywords are read. On a single bond it marks a direction of either up or down; on a
            // double bond it marks the cis-trans geometry as undetermined, in a separate array.
            int order = _target->getBondOrder(bond);
            if (order == 1)
                _target->setBondDirection(bond, BOND_EITHER);
            else if (order == 2)
                _either_cis_trans_bonds[bond] = 1;
            else
                throw Error("unknown bond CFG=%d for the bond order %d", cfg, order);
        }
        else
            throw Error("unknown bond CFG=%d", cfg);
    }
    else if (strcmp(keyword, "STBOX") == 0)
    {
        if (!query && !ignore_noncritical_query_features)
            throw Error("stereo care box is allowed only for queries");
        if (record.readInt1() != 0)
            _stereo_care_bond_flags[bond] = 1;
    }
    else if (strcmp(keyword, "TOPO") == 0)
    {
        if (!query && !ignore_noncritical_query_features)
            throw Error("bond topology setting is allowed only for queries");
        int topology = record.readInt1();
        if (query)
            andBond(*_target_query, bond, new QBond(QueryMolecule::BOND_TOPOLOGY, topology == 1 ? 1 : 2));
    }
    else if (strcmp(keyword, "RXCTR") == 0)
        _target->reacting_center[bond] = record.readInt1();
    else if (strcmp(keyword, "ENDPTS") == 0)
    {
        // The endpoint numbers are read only to move past them; nothing is stored.
        int n = readListCount(record);
        for (int k = 0; k < n; k++)
            record.readInt1();
    }
    else if (strcmp(keyword, "ATTACH") == 0 || strcmp(keyword, "DISP") == 0)
        skipThroughBlank(record);
    else
        throw Error("unsupported property of CTAB3000 (in BOND block): %s", keyword);
}

// ---- collections ----

void MolfileLoader::_readCollectionBlock3000()
{
    _part = "collection block";
    POOLED_LOCAL(Array<char>, text);
    while (true)
    {
        _readMultiString(text);
        // _readMultiString has removed the "M  V30 " prefix, so the footer is compared without it.
        if (startsWith(text, "END COLLECTION"))
            break;
        BufferScanner record(text.ptr(), recordLength(text));
        char prefix[14];
        // Each of the four known names is exactly 13 characters long. What follows directly, a
        // group number or a blank, stays in the scanner for the reader that is called.
        record.readCharsFix(13, prefix);
        prefix[13] = 0;
        if (strcmp(prefix, "MDLV30/STEABS") == 0)
            _readStereoCollection3000(record, MoleculeStereocenters::STEREO_ABS, false);
        else if (strcmp(prefix, "MDLV30/STEREL") == 0)
            _readStereoCollection3000(record, MoleculeStereocenters::STEREO_OR, true);
        else if (strcmp(prefix, "MDLV30/STERAC") == 0)
            _readStereoCollection3000(record, MoleculeStereocenters::STEREO_AND, true);
        else if (strcmp(prefix, "MDLV30/HILITE") == 0)
            _readHighlightCollection3000(record);
        else
            _target->collection_lines.add(text.ptr());
    }
}

void MolfileLoader::_readStereoCollection3000(BufferScanner& record, int kind, bool numbered)
{
    // Absolute stereo has no group number, so its atoms get group 0. In "MDLV30/STEREL1 ATOMS=(2 4
    // 5)" the group is 1 and the count 2, and atom indices 3 and 4 receive the kind STEREO_OR with
    // group 1.
    int group = 0;
    if (numbered)
        group = record.readInt1(); // with the blank after it
    else
        record.skip(1);
    record.skip(7); // "ATOMS=("
    int n = record.readInt1();
    for (int k = 0; k < n; k++)
    {
        int atom = _atomIndex(record.readInt1());
        _stereo_group_kinds[atom] = kind;
        _stereo_group_numbers[atom] = group;
    }
}

void MolfileLoader::_readHighlightCollection3000(BufferScanner& record)
{
    POOLED_LOCAL(Array<char>, word);
    record.skipSpace();
    // The word ends in front of the "=", so the skip further down passes both "=" and "(" and the
    // count comes next. "ATOMS=(2 1 3)" highlights atom indices 0 and 2.
    record.readWord(word, " =");
    bool atoms = (strcmp(word.ptr(), "ATOMS") == 0);
    if (!atoms && strcmp(word.ptr(), "BONDS") != 0)
        throw Error("unknown highlighted object: %s", word.ptr());
    record.skip(2); // "=("
    int n = record.readInt1();
    for (int k = 0; k < n; k++)
    {
        int number = record.readInt1();
        if (atoms)
            _target->highlightAtom(_atomIndex(number));
        else
            _target->highlightBond(_bondIndex(number));
    }
}

// ---- S-groups ----

void MolfileLoader::_readSGroupsBlock3000()
{
    _part = "S-group block";
    POOLED_LOCAL(Array<char>, record);
    while (true)
    {
        _readMultiString(record);
        if (startsWith(record, "END SGROUP"))
            break;
        // A DEFAULT record describes no S-group of its own and would not parse as one, as it has
        // no leading number.
        if (startsWith(record, "DEFAULT"))
            continue;
        _readSGroup3000(record.ptr());
    }
    // PARENT only stores the parent's number from the file. The indices are filled in after the
    // last record, since a parent may be listed after its child.
    _fillSGroupsParentIndices();
}

void MolfileLoader::_readSGroup3000(const char* text)
{
    BufferScanner record(text);
    POOLED_LOCAL(Array<char>, word);

    record.skipSpace();
    int id = record.readInt1();
    record.skipSpace();
    record.readWord(word, nullptr);
    record.skipSpace();
    record.readInt1(); // the external index, not used
    record.skipSpace();

    // The word is the type name, such as DAT or SUP, and it decides which kind of S-group is
    // created. The property reader relies on the resulting type for its casts.
    int idx = _target->sgroups.addSGroup(word.ptr());
    SGroup& sgroup = _target->sgroups.getSGroup(idx);
    sgroup.id = id;

    // Blanks are skipped before the loop and after each property, so trailing blanks do not look
    // like another keyword.
    while (!record.isEOF())
    {
        record.readWord(word, "=");
        // A keyword without "=" ends the record.
        if (record.isEOF())
            break;
        record.skip(1);
        _readSGroupProperty3000(record, word.ptr(), sgroup);
        record.skipSpace();
    }
}

void MolfileLoader::_readSGroupProperty3000(BufferScanner& record, const char* keyword, SGroup& sgroup)
{
    int type = sgroup.type;
    // These pointers are null for the other S-group types. A keyword that does not fit the type is
    // still read in full, so the scanner stays in step, but its value is dropped.
    DataSGroup* data = (type == SGroup::SG_TYPE_DAT) ? static_cast<DataSGroup*>(&sgroup) : nullptr;
    Superatom* superatom = (type == SGroup::SG_TYPE_SUP) ? static_cast<Superatom*>(&sgroup) : nullptr;
    POOLED_LOCAL(Array<char>, text);

    if (strcmp(keyword, "ATOMS") == 0 || strcmp(keyword, "PATOMS") == 0)
    {
        bool parents = (keyword[0] == 'P');
        // Only a multiple group keeps parent atoms. For other types the target is null, and the
        // PATOMS numbers are read without being checked or stored.
        Array<int>* target = parents ? (type == SGroup::SG_TYPE_MUL ? &static_cast<MultipleGroup&>(sgroup).parent_atoms
                                                                     : nullptr)
                                     : &sgroup.atoms;
        int n = readListCount(record);
        for (int k = 0; k < n; k++)
        {
            int number = record.readInt1();
            if (target != nullptr)
                target->push(_atomIndex(number));
        }
    }
    else if (strcmp(keyword, "XBONDS") == 0 || strcmp(keyword, "CBONDS") == 0)
    {
        int n = readListCount(record);
        for (int k = 0; k < n; k++)
            sgroup.bonds.push(_bondIndex(record.readInt1()));
    }
    else if (strcmp(keyword, "SUBTYPE") == 0)
    {
        record.readWord(text, nullptr);
        static const char* const SUBTYPES[] = {"ALT", "RAN", "BLO"};
        // The position in the table plus one is the stored subtype: ALT is 1, RAN is 2 and BLO is
        // 3. An unknown word leaves the field as it was.
        for (int k = 0; k < 3; k++)
            if (strcmp(text.ptr(), SUBTYPES[k]) == 0)
                sgroup.subtype = k + 1;
    }
    else if (strcmp(keyword, "MULT") == 0)
    {
        int multiplier = record.readInt1();
        if (type == SGroup::SG_TYPE_MUL)
            static_cast<MultipleGroup&>(sgroup).multiplier = multiplier;
    }
    else if (strcmp(keyword, "PARENT") == 0)
        sgroup.parent_id = record.readInt1();
    else if (strcmp(keyword, "BRKTYP") == 0)
    {
        record.readWord(text, nullptr);
        if (strcmp(text.ptr(), "BRACKET") == 0)
            sgroup.bracket_style = 0;
        else if (strcmp(text.ptr(), "PAREN") == 0)
            sgroup.bracket_style = 1;
    }
    else if (strcmp(keyword, "BRKXYZ") == 0)
    {
        int n = readListCount(record);
        if (n != 9)
            throw Error("BRKXYZ number is %d (must be 9)", n);
        float values[9];
        for (float& value : values)
            value = record.readFloat();
        // The nine values are three points of x, y and z. A bracket is the line between the first
        // two, so values 0 and 1 and values 3 and 4 are kept, and the z values and the third point
        // are dropped.
        std::array<Vec2f, 2>& bracket = sgroup.brackets.push();
        bracket[0].set(values[0], values[1]);
        bracket[1].set(values[3], values[4]);
        record.skipSpace();
        if (record.lookNext() == ')')
            record.skip(1);
    }
    else if (strcmp(keyword, "CONNECT") == 0)
    {
        char code[3] = {0, 0, 0};
        record.readCharsFix(2, code);
        if (type == SGroup::SG_TYPE_SRU)
        {
            RepeatingUnit& unit = static_cast<RepeatingUnit&>(sgroup);
            // A code other than HT or HH leaves the connectivity unchanged.
            if (strcmp(code, "HT") == 0)
                unit.connectivity = 2;
            else if (strcmp(code, "HH") == 0)
                unit.connectivity = 1;
        }
    }
    else if (strcmp(keyword, "FIELDNAME") == 0)
        _readStringInQuotes(record, data != nullptr ? &data->data_name : nullptr);
    else if (strcmp(keyword, "FIELDINFO") == 0)
        _readStringInQuotes(record, data != nullptr ? &data->description : nullptr);
    else if (strcmp(keyword, "FIELDDISP") == 0)
    {
        _readStringInQuotes(record, &text);
        // A size of 1 is just the terminating zero, that is, an empty value, and there is nothing
        // to parse. The scanner gets the text without that zero.
        if (data != nullptr && text.size() > 1)
        {
            BufferScanner display(text.ptr(), text.size() - 1);
            _readSGroupDisplay(display, *data);
        }
    }
    else if (strcmp(keyword, "FIELDDATA") == 0)
        _readStringInQuotes(record, data != nullptr ? &data->data : nullptr);
    else if (strcmp(keyword, "QUERYTYPE") == 0)
        _readStringInQuotes(record, data != nullptr ? &data->query_code : nullptr);
    else if (strcmp(keyword, "QUERYOP") == 0)
        _readStringInQuotes(record, data != nullptr ? &data->query_oper : nullptr);
    else if (strcmp(keyword, "LABEL") == 0)
    {
        readUpToBlank(record, text);
        if (superatom != nullptr)
            superatom->label.copy(text);
        else if (type == SGroup::SG_TYPE_SRU)
            static_cast<RepeatingUnit&>(sgroup).subscript.copy(text);
    }
    else if (strcmp(keyword, "CLASS") == 0 || strcmp(keyword, "NATREPLACE") == 0)
    {
        readUpToBlank(record, text);
        if (superatom != nullptr)
            (keyword[0] == 'C' ? superatom->class_name : superatom->nat_replace).copy(text);
    }
    else if (strcmp(keyword, "SEQID") == 0)
    {
        int seqid = record.readInt1();
        if (superatom != nullptr && seqid > 0)
            superatom->seq_id = seqid;
    }
    else if (strcmp(keyword, "ESTATE") == 0)
    {
        readUpToBlank(record, text);
        if (superatom != nullptr)
            for (int i = 0; text[i] != 0; i++)
                superatom->display_option = (text[i] == 'E') ? 0 : 1;
    }
    else if (strcmp(keyword, "CSTATE") == 0)
    {
        if (superatom == nullptr)
        {
            skipThroughParenthesis(record);
            return;
        }
        int n = readListCount(record);
        if (n != 4)
            throw Error("CSTATE number is %d (must be 4)", n);
        // The bond number is checked before an entry is pushed, so a bad number does not leave a
        // half-filled connection behind. The last of the four values, z, is passed over together
        // with the closing parenthesis.
        int bond = _bondIndex(record.readInt1());
        float x = record.readFloat();
        float y = record.readFloat();
        Superatom::_BondConnection& connection = superatom->bond_connections.push();
        connection.bond = bond;
        connection.bond_dir.set(x, y);
        skipThroughParenthesis(record);
    }
    else if (strcmp(keyword, "SAP") == 0)
    {
        if (superatom == nullptr)
        {
            skipThroughParenthesis(record);
            return;
        }
        int n = readListCount(record);
        if (n != 3)
            throw Error("SAP number is %d (must be 3)", n);
        // In "(3 5 0 1)" the atom index becomes 4, there is no leaving atom, and the point
        // identifier is the text "1". Both atom numbers are resolved before the attachment point
        // is added.
        int atom = _atomIndex(record.readInt1());
        int leaving = record.readInt1();
        // A leaving atom 0 means none.
        int leaving_atom = (leaving == 0) ? -1 : _atomIndex(leaving);
        text.clear();
        while (!record.isEOF())
        {
            char c = record.readChar();
            if (c == ')')
                break;
            text.push(c);
        }
        text.push(0);
        Superatom::_AttachmentPoint& point = superatom->attachment_points.at(superatom->attachment_points.add());
        point.atom = atom;
        point.leaving_atom = leaving_atom;
        point.point_id.copy(text);
    }
    else if (record.lookNext() == '(')
        skipThroughParenthesis(record);
    else
        _readStringInQuotes(record, nullptr);
}

// Reads one value, quoted or bare, and appends it to text. With a null text the value is still
// consumed but not kept. A blank straight after the "=" means an empty value and leaves text
// unchanged.
void MolfileLoader::_readStringInQuotes(Scanner& scanner, Array<char>* text)
{
    char c = scanner.readChar();
    if (c == ' ')
        return;
    // Repeated values of one field end up one per line.
    if (text != nullptr && text->size() > 0)
    {
        // The old terminating zero must go before more is appended, or the text would appear to
        // end there. A field holding "a" that is given "b" becomes "a", a line feed and "b", with
        // one zero at the end.
        if (text->top() == 0)
            text->pop();
        text->push('\n');
    }

    POOLED_LOCAL(Array<char>, value);
    if (c == '"')
    {
        while (true)
        {
            c = scanner.readChar();
            if (c == '"')
                break;
            value.push(c);
        }
    }
    else
    {
        value.push(c);
        while (!scanner.isEOF())
        {
            c = scanner.readChar();
            if (isAsciiSpace((unsigned char)c))
                break;
            value.push(c);
        }
    }
    if (text != nullptr)
    {
        text->concat(value);
        text->push(0);
    }
}

// ---- R-groups and templates ----

BaseMolecule* MolfileLoader::_readFragment3000()
{
    // The fragment is of the same kind as the outer molecule, plain or query, and the nested
    // loader has its matching pointer set. The AutoPtr frees it if reading fails; on success the
    // caller becomes the owner.
    AutoPtr<BaseMolecule> fragment(_target->neu());
    // The nested loader keeps its own counts and per-atom arrays, so the outer molecule's data is
    // not disturbed. It shares the scanner, which therefore stands behind the fragment's END CTAB
    // when this method returns.
    MolfileLoader loader(_scanner);
    loader._target = fragment.get();
    if (_target_query != nullptr)
        loader._target_query = &fragment->asQueryMolecule();
    else
        loader._target_plain = &fragment->asMolecule();
    loader._readCtab3000();
    loader._postLoad();
    return fragment.release();
}

void MolfileLoader::_readRGroups3000()
{
    POOLED_LOCAL(Array<char>, line);
    while (!_scanner.isEOF())
    {
        // The position is taken before each line so that a line belonging to the next stage, "M
        // END" or the template block, can be given back unread.
        long long position = _scanner.tell();
        _scanner.readLine(line, true);
        if (startsWith(line, "M  V30 BEGIN RGROUP"))
        {
            _rgfile = true;
            const char* p = line.ptr() + strlen("M  V30 BEGIN RGROUP");
            int number;
            // parseInt skips the blank itself, so "M  V30 BEGIN RGROUP 3" gives 3.
            if (!parseInt(p, number))
                throw Error("can not read rgroup index");
            // An R-site allows R-groups 1..32; a larger number would only
            // grow the R-group list.
            if (number < 1 || number > 32)
                throw Error("invalid R-group number: %d", number);
            _readRGroupBlock3000(number);
        }
        else if (startsWith(line, "M  END") || startsWith(line, "M  V30 BEGIN TEMPLATE"))
        {
            _scanner.seek(position, SEEK_SET);
            return;
        }
        else
            throw Error("unexpected string in rgroup: %s", line.ptr());
    }
}

void MolfileLoader::_readRGroupBlock3000(int number)
{
    _part = "R-group block";
    RGroup& rgroup = _target->rgroups.getRGroup(number);
    POOLED_LOCAL(Array<char>, text);
    _readMultiString(text);
    if (!startsWith(text, "RLOGIC"))
        throw Error("Error reading RGROUP block");

    BufferScanner record(text.ptr(), recordLength(text));
    // Seven characters are "RLOGIC" and the blank after it. "RLOGIC 2 1 >0" sets then_r to 2 and
    // rest_h to 1 and leaves ">0" for the occurrence ranges.
    record.skip(7);
    int then_r = record.readInt1();
    // Here 0 is valid and means that no other R-group depends on this one, while the number of the
    // block itself starts at 1.
    if (then_r < 0 || then_r > 32)
        throw Error("invalid R-group number: %d", then_r);
    rgroup.then_r = then_r;
    rgroup.rest_h = record.readInt1();
    if (!record.isEOF())
        _readRGroupOccurrenceRanges(record.curptr(), rgroup.occurrence_ranges);

    while (!_scanner.isEOF())
    {
        long long position = _scanner.tell();
        // From here on text is reused for single lines. The record scanner above reads from the
        // same array, so it must not be used after this point.
        _scanner.readLine(text, true);
        if (sameText(text, "M  V30 BEGIN CTAB"))
        {
            // _readCtab3000 reads and checks the BEGIN CTAB line itself, so the line is given back
            // first. An R-group may hold several such blocks, and each adds one fragment.
            _scanner.seek(position, SEEK_SET);
            rgroup.fragments.add(_readFragment3000());
        }
        else if (sameText(text, "M  V30 END RGROUP"))
            return;
        else
            throw Error("unexpected string in rgroup: %s", text.ptr());
    }
}

void MolfileLoader::_readTGroups3000()
{
    _part = "template block";
    POOLED_LOCAL(Array<char>, line);
    while (!_scanner.isEOF())
    {
        // Outside a template block lines are read with their prefix, inside it as joined records
        // without it; hence the two forms of comparison. "M  END" is consumed here, not given back
        // as in _readRGroups3000.
        _scanner.readLine(line, true);
        if (startsWith(line, "M  V30 BEGIN TEMPLATE"))
        {
            while (!_scanner.isEOF())
            {
                _readMultiString(line);
                if (sameText(line, "END TEMPLATE"))
                    break;
                // One call takes the template's record and also the CTAB block behind it, so the
                // next pass starts at another template or at the footer.
                _readTGroup3000(line);
            }
        }
        else if (startsWith(line, "M  END"))
            return;
        else
            throw Error("unexpected string in template: %s", line.ptr());
    }
}

void MolfileLoader::_readTGroup3000(const Array<char>& text)
{
    if (!startsWith(text, "TEMPLATE"))
        throw Error("can not read template index");
    BufferScanner record(text.ptr(), recordLength(text));
    record.skip(8);
    int number = record.readInt1();
    if (number == 0)
        throw Error("can not read template index");

    int idx = _target->tgroups.addTGroup();
    TGroup& tgroup = _target->tgroups.getTGroup(idx);
    tgroup.template_id = number;

    // "class/name/alias/" or a bare name.
    POOLED_LOCAL(Array<char>, word);
    record.skipSpace();
    if (!record.isEOF())
    {
        // The character after the first word decides the form. "AA/Ala/A/" gives the class AA, the
        // name Ala and the alias A, while "Ala" followed by a blank or by the end is only a name.
        record.readWord(word, " /");
        char after = record.isEOF() ? 0 : record.readChar();
        if (after == '/')
        {
            tgroup.template_class.copy(word);
            if (!record.isEOF())
            {
                record.readWord(word, " /");
                tgroup.template_name.copy(word);
            }
            // readWord stops in front of its delimiter, so the slash that announces an alias is
            // still unread. The alias may be missing.
            if (!record.isEOF() && record.lookNext() == '/')
            {
                record.skip(1);
                if (!record.isEOF())
                {
                    record.readWord(word, " /");
                    tgroup.template_alias.copy(word);
                    // Passes the closing slash, which would otherwise become the start of the
                    // first keyword below.
                    if (!record.isEOF())
                        record.skip(1);
                }
            }
        }
        else
            tgroup.template_name.copy(word);
    }

    while (true)
    {
        record.skipSpace();
        if (record.isEOF())
            break;
        record.readWord(word, "=");
        record.skip(1);
        if (strcmp(word.ptr(), "COMMENT") == 0)
            _readStringInQuotes(record, &tgroup.template_comment);
        else if (strcmp(word.ptr(), "NATREPLACE") == 0)
            _readStringInQuotes(record, &tgroup.template_natreplace);
        else
            _readStringInQuotes(record, nullptr);
    }

    long long position = _scanner.tell();
    // The word buffer is reused for the line after the record. The line is only looked at and then
    // given back, because the fragment reader expects to find the CTAB header itself.
    _scanner.readLine(word, true);
    if (!sameText(word, "M  V30 BEGIN CTAB"))
        throw Error("unexpected string in template: %s", word.ptr());
    _scanner.seek(position, SEEK_SET);
    tgroup.fragment.reset(_readFragment3000());
}

} // namespace tarvic
