/*
 * Turns a SMILES or SMARTS text into a plain or a query molecule in two passes. The first pass
 * walks the characters and fills one record for each atom and bond; for a query it also puts atoms
 * and bonds into the target at once. The second pass builds a plain molecule from the records,
 * then settles bond orders, hydrogens, stereo, the extended block, the name and the polymer
 * copies, in that order. While a load runs, one of _mol and _qmol is set and _bmol points to the
 * same target, so the steps choose their path by testing these pointers. An atom's record index
 * doubles as its index in the target, so steps that add atoms add the record and the atom as a
 * pair; polymer copies have no records and come last.
 */
#include "formats/smiles_loader.h"

#include <string.h>

#include "base/cancellation_handler.h"
#include "base/reusable_variables_pool.h"
#include "graph/cycle_basis.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule_allene_stereo.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

typedef QueryMolecule::Atom QAtom;
typedef QueryMolecule::Bond QBond;

namespace
{

// ASCII classes only: the text comes from outside and no locale may change
// what counts as a letter, digit or blank.
bool isAsciiSpace(int c)
{
    // The range from tab to carriage return is 9 to 13, so it also takes in line feed, vertical
    // tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLower(int c)
{
    return c >= 'a' && c <= 'z';
}

bool isAsciiUpper(int c)
{
    return c >= 'A' && c <= 'Z';
}

bool isBondChar(int c)
{
    // strchr also finds the zero that ends its string, so a zero character has to be ruled out
    // before the search or it would count as a bond symbol. The set holds the query operators too,
    // which lets the parser collect a whole expression such as "-,=" in one run.
    return c != 0 && c != -1 && strchr("-=#:@!;,&~?/\\", c) != nullptr;
}

// Looks at one character without moving a scanner. A position past the end gives false, so callers
// can pass pos + 1 for the last character of a text. A zero byte is excluded because strchr would
// match the end of set.
bool nextIn(const Array<char>& text, int pos, const char* set)
{
    return pos < text.size() && text[pos] != 0 && strchr(set, text[pos]) != nullptr;
}

// The highest element number of the table; "#" n must name one of them.
const int MAX_ELEMENT = 118;

// Element numbers the atom reader names directly.
const int ELEMENT_SI = 14;
const int ELEMENT_S = 16;
const int ELEMENT_AS = 33;
const int ELEMENT_SE = 34;
const int ELEMENT_TE = 52;

// Bond topology value of a ring bond in query constraints.
const int TOPOLOGY_RING = 1;

// The query takes the tree only when the atom or bond is added; a refused
// bond (a ring closed on its own atom, a second bond between two atoms)
// leaves the tree to be freed here.
int addQueryAtom(QueryMolecule& query, QueryMolecule::Atom* atom)
{
    AutoPtr<QueryMolecule::Atom> guard(atom);
    int idx = query.addAtom(atom);
    guard.release();
    return idx;
}

int addQueryBond(QueryMolecule& query, int beg, int end, QueryMolecule::Bond* bond)
{
    AutoPtr<QueryMolecule::Bond> guard(bond);
    int idx = query.addBond(beg, end, bond);
    guard.release();
    return idx;
}

// An unsigned number of an atom text, refused when no int can hold it.
int readNumber(Scanner& scanner)
{
    unsigned int value = scanner.readUnsigned();
    if (value > 0x7fffffffu)
        throw SmilesLoader::Error("number %u is too large", value);
    // The bound above is the largest int, 2147483647, so the cast cannot give a negative number
    // that would be mistaken for a marker such as -1.
    return (int)value;
}

} // namespace

// The defaults tell "not written" from a written value: hydrogens is -1 because a written count
// may be 0, parent is -1 for the first atom of a chain, and polymer_index is -1 outside a unit. A
// label of 0 means that no element was named, which the build of a plain molecule refuses.
SmilesLoader::_AtomDesc::_AtomDesc(Pool<List<int>::Elem>& neighbor_pool)
    : neighbors(neighbor_pool), parent(-1), label(0), isotope(0), charge(0), hydrogens(-1), chirality(0), aromatic(0), aam(0),
      aam_ignorable(false), brackets(false), star_atom(false), starts_polymer(false), ends_polymer(false),
      polymer_index(-1), rsite_num(0)
{
}

// Holds the place of a ring neighbour that is not known yet, because chirality depends on the
// order in which neighbours are written. Atom indices start at 0 and ring numbers at 1, so a
// negative entry cannot be an atom; ring number 0 would break that, as -0 is atom 0.
void SmilesLoader::_AtomDesc::pending(int n)
{
    if (n < 1)
        throw Error("cycle number %d is not allowed", n);
    neighbors.add(-n);
}

// Puts the real neighbour into the place that pending() kept. In "C1CC1" atom 0 first holds -1,
// then -1 and 1; closing the ring at atom 2 turns the list into 2, 1, so the ring neighbour still
// comes first.
void SmilesLoader::_AtomDesc::closure(int n, int atom)
{
    if (n < 1)
        throw Error("cycle number %d is not allowed", n);
    for (int node = neighbors.begin(); node != neighbors.end(); node = neighbors.next(node))
        if (neighbors[node] == -n)
        {
            neighbors[node] = atom;
            return;
        }
}

LOCAL_POOL_DEFINE(SmilesLoader)

SmilesLoader::SmilesLoader(Scanner& scanner)
    : ignorable_aam(nullptr), inside_reaction_smiles(false), smarts_mode(false),
      ignore_closing_bond_direction_mismatch(false), ignore_cistrans_errors(false), ignore_bad_valence(false),
      _scanner(scanner), LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_stack), LOCAL_POOL_BIND(_cycles),
      LOCAL_POOL_BIND(_pending_bond_texts), LOCAL_POOL_BIND(_neighbor_pool), LOCAL_POOL_BIND(_atoms),
      LOCAL_POOL_BIND(_bonds), LOCAL_POOL_BIND(_polymer_repetitions), _paren_depth(0), _component_count(0),
      _inside_component(false), _bmol(nullptr), _qmol(nullptr), _mol(nullptr), _recursion_depth(0),
      _polymer_added_atoms(0)
{
    // A borrowed block keeps what its last holder left in it.
    _atoms.clear();
    _bonds.clear();
    _polymer_repetitions.clear();
}

SmilesLoader::~SmilesLoader()
{
    // The records' neighbour lists give their nodes back to the list pool,
    // which must still exist then.
    _atoms.clear();
}

// The loader keeps a plain pointer to mol and does not own it. The text pass does not touch a
// plain molecule, so a syntax error there leaves mol empty; an error in the second pass leaves
// what was built up to then.
void SmilesLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _bmol = &mol;
    _mol = &mol;
    _qmol = nullptr;
    _loadMolecule();
    // An exception from the load skips this line, so the flag is set only on a molecule that was
    // read to its end.
    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
}

// Unlike a plain molecule, a query is filled while the text is being parsed, so a refused text can
// leave some of its atoms and bonds in mol.
void SmilesLoader::loadQueryMolecule(QueryMolecule& mol)
{
    mol.clear();
    _bmol = &mol;
    _qmol = &mol;
    _mol = nullptr;
    _loadMolecule();
}

// The mode has to be set before the load starts, since the parser and the later steps test it
// throughout. It stays set on this loader after the call.
void SmilesLoader::loadSMARTS(QueryMolecule& mol)
{
    smarts_mode = true;
    loadQueryMolecule(mol);
}

void SmilesLoader::_loadMolecule()
{
    _atoms.clear();
    _bonds.clear();
    _polymer_repetitions.clear();
    _polymer_added_atoms = 0;
    // A failed or unbalanced earlier text must not leave its parentheses or
    // its component group open for this one.
    _paren_depth = 0;
    _inside_component = false;
    _parseMolecule();
    _loadParsedMolecule();
}

// ---- the molecule text ----

void SmilesLoader::_parseMolecule()
{
    // _cycles is indexed by ring number and tells whether a ring is open. The top of _atom_stack
    // is the atom that the next bond starts from, with further entries below it for open branches.
    // _pending_bond_texts keeps the bond texts written at ring openings until the ring closes.
    _cycles.clear();
    _atom_stack.clear();
    _pending_bond_texts.clear();

    bool first_atom = true;
    bool inside_unit = false;
    Array<char> bond_text;
    Array<char> atom_text;
    CancellationPoller poller("SMILES loader", 4096);

    // One turn consumes a ring number, a dot, a parenthesis, a bond with a ring number, or a bond
    // with an atom and its curly braces.
    while (!_scanner.isEOF())
    {
        poller.step();
        int c = _scanner.lookNext();
        // The blank and what follows it stay in the scanner, where the second pass looks for the
        // extended block and the name.
        if (isAsciiSpace(c))
            break;

        // A ring number needs an atom to belong to. At the start and after a dot first_atom is
        // true, so a digit there goes on to the atom reader instead.
        if (!first_atom && (isAsciiDigit(c) || c == '%'))
        {
            int number;
            _readRingNumber(number);
            _closeWithoutText(number);
            continue;
        }

        if (c == '.')
        {
            _scanner.skip(1);
            // Within parentheses a dot drops just the current atom, and the next atom is then
            // pushed without a pop, so the depth of the stack stays right. In "C(O.N)F" the stack
            // goes 0,1 then 0 then 0,2, and the ')' uncovers atom 0 again for the F.
            if (!smarts_mode || _paren_depth != 0)
            {
                if (_atom_stack.size() > 0)
                    _atom_stack.pop();
            }
            else
            {
                // A top-level dot in SMARTS ends the component group, if one was written, and the
                // whole chain. Clearing also fits a closed group, whose ')' has already emptied
                // the stack.
                _inside_component = false;
                _atom_stack.clear();
            }
            first_atom = true;
            continue;
        }
        if (c == '(')
        {
            _scanner.skip(1);
            if (!smarts_mode || !first_atom)
            {
                if (_atom_stack.size() == 0)
                    throw Error("probably misplaced '('");
                // The copy is what the branch's first atom replaces, and ')' pops the branch's
                // last atom to uncover the original. In "CC(O)N" the stack goes 1, then 1,1, then
                // 1,2, then 1, so N is bonded to atom 1. Two equal entries on top also mark the
                // start of a branch for the polymer test below.
                _atom_stack.push(_atom_stack.top());
            }
            else
            {
                if (_paren_depth > 0)
                    throw Error("hierarchical component-level grouping is not allowed");
                // Groups are numbered from 1 because 0 in atom_components stands for an atom in no
                // group. Nothing is pushed here: the group's first atom makes the entry that ')'
                // will pop.
                _component_count++;
                _inside_component = true;
            }
            _paren_depth++;
            continue;
        }
        if (c == ')')
        {
            _scanner.skip(1);
            if (_paren_depth < 1)
                throw Error("unexpected ')'");
            // Parentheses that hold no atom to return to: "()" as a SMARTS
            // component group, or a branch whose dots ended its atom's chain.
            if (_atom_stack.size() == 0)
                throw Error("probably misplaced '('");
            _paren_depth--;
            _atom_stack.pop();
            continue;
        }

        // A bond (unless this is the first atom of a component), then an atom.
        int bond_idx = -1;
        if (!first_atom)
        {
            checkStructureBonds<Error>(_bonds.size() + 1LL);
            // The record is pushed before the bond's symbols are read, and end stays -1 until the
            // other atom is known. A type of -1 means that no order was written, and an index of
            // -1 that the target has no such bond yet. The extended block later counts bonds by
            // their place in this array.
            _BondDesc& bond = _bonds.push();
            bond.beg = _currentAtom();
            bond.end = -1;
            bond.type = -1;
            bond.dir = 0;
            bond.index = -1;
            bond_idx = _bonds.size() - 1;
        }

        bond_text.clear();
        while (!_scanner.isEOF() && isBondChar(_scanner.lookNext()))
            bond_text.push(_scanner.readChar());

        // Without a written symbol this tree stays empty, which is how the SMARTS step later finds
        // the bonds that need a default order.
        AutoPtr<QBond> qbond;
        if (_qmol != nullptr)
            qbond.reset(new QBond());

        if (bond_text.size() > 0)
        {
            if (bond_idx >= 0)
                _readBond(bond_text, _bonds[bond_idx], qbond);
            else
            {
                // A bond written before the first atom of a component has
                // nothing to start from; it is checked and dropped.
                _BondDesc scratch = {-1, -1, -1, 0, -1};
                _readBond(bond_text, scratch, qbond);
            }
        }
        // Ring-closure texts are compared without their directions: a
        // direction mark after an aromatic atom leaves the order open ("?").
        for (int i = 0; i < bond_text.size(); i++)
            if (bond_text[i] == '/' || bond_text[i] == '\\')
            {
                // Reading the mark has set the type to 1. For a lone mark after an aromatic atom
                // the type goes back to -1, so that the aromatic step can still choose the order,
                // while the direction stays in the record for cis-trans. A mark elsewhere counts
                // as a written single bond.
                if (bond_text.size() == 1 && bond_idx >= 0 && _atoms[_bonds[bond_idx].beg].aromatic == 1)
                {
                    bond_text[i] = '?';
                    _bonds[bond_idx].type = -1;
                }
                else
                    bond_text[i] = '-';
            }

        // A bond text followed by a digit, as in "C=1CCCCC=1", belongs to a ring and not to a new
        // atom. The bond record pushed above is handed over as the last one, and the stack is left
        // alone because the chain still stands at the same atom.
        if (bond_text.size() > 0 && bond_idx >= 0 && !_scanner.isEOF() &&
            (isAsciiDigit(_scanner.lookNext()) || _scanner.lookNext() == '%'))
        {
            int number;
            _readRingNumber(number);
            _ringBondWithText(number, bond_text, qbond);
            continue;
        }

        checkStructureAtoms<Error>(_atoms.size() + 1LL);
        _atoms.push(_neighbor_pool);
        int atom_idx = _atoms.size() - 1;
        if (bond_idx >= 0)
            _bonds[bond_idx].end = atom_idx;

        atom_text.clear();
        bool brackets = false;
        if (_scanner.lookNext() == '[')
        {
            _scanner.skip(1);
            brackets = true;
            // Brackets are counted because a recursive SMARTS may hold bracket atoms of its own.
            // In "[$([OH]C)]" the first ']' takes the depth from 2 to 1 and is kept as text; the
            // last one takes it to 0 and ends the atom. The outer pair is not part of atom_text.
            int depth = 1;
            while (true)
            {
                if (_scanner.isEOF())
                    throw Error("'[' without a ']'");
                char next = _scanner.readChar();
                if (next == '[')
                    depth++;
                else if (next == ']')
                {
                    if (--depth == 0)
                        break;
                }
                atom_text.push(next);
            }
        }
        else
        {
            if (_scanner.isEOF())
                throw Error("unexpected end of input");
            char first = _scanner.readChar();
            atom_text.push(first);
            int next = _scanner.isEOF() ? -1 : _scanner.lookNext();
            // Outside brackets Br and Cl are the only symbols of two letters. In "Sc" the S is an
            // atom by itself and the c is read in the next turn.
            if ((first == 'B' && next == 'r') || (first == 'C' && next == 'l'))
                atom_text.push(_scanner.readChar());
        }

        AutoPtr<QAtom> qatom;
        if (_qmol != nullptr)
            qatom.reset(new QAtom());
        // The bracket flag serves as the element position: inside brackets a leading H is the
        // element hydrogen, while outside them an H is never taken as an element.
        _readAtom(atom_text, brackets, _atoms[atom_idx], qatom);
        _atoms[atom_idx].brackets = brackets;

        // The constraint trees have no place in the records, so query atoms and bonds enter the
        // target here, in the same order as the records. A plain molecule gets its atoms and bonds
        // in the second pass.
        if (_qmol != nullptr)
        {
            addQueryAtom(*_qmol, qatom.release());
            if (bond_idx >= 0)
                _bonds[bond_idx].index = addQueryBond(*_qmol, _bonds[bond_idx].beg, atom_idx, qbond.release());
        }

        if (bond_idx >= 0)
        {
            int beg = _bonds[bond_idx].beg;
            // The lists grow in the order in which the text names the neighbours, ring closures
            // included. _calcStereocenters reads the chirality from this order, so a change of
            // order here would turn centres round.
            _atoms[beg].neighbors.add(atom_idx);
            _atoms[atom_idx].neighbors.add(beg);
            _atoms[atom_idx].parent = beg;

            // Unit membership passes along the bond, except past the unit's
            // end atom (its branches still belong to the unit).
            const _AtomDesc& from = _atoms[beg];
            if (from.polymer_index >= 0)
            {
                // The stack still has its state from before this atom, so two equal entries on top
                // mean that a '(' was just read. In "C{-}CC{+n}(O)N" the O starts a branch of end
                // atom 2 and joins the unit; for the N the branch is closed and the membership
                // stops.
                bool branch_start = _atom_stack.size() >= 2 && _atom_stack.top() == _atom_stack.top(1);
                if (!from.ends_polymer || branch_start)
                    _atoms[atom_idx].polymer_index = from.polymer_index;
            }
        }

        if (_inside_component && _qmol != nullptr)
        {
            Array<int>& components = _qmol->atom_components;
            // Earlier atoms that stand in no group are filled in with 0. The array grows only when
            // an atom of a group is read, so it can end shorter than the atom list.
            while (components.size() < _atoms.size())
                components.push(0);
            components[atom_idx] = _component_count;
        }

        // The new atom takes the place of the one it is bonded to. The first atom of a component
        // has no such atom, and a pop would remove an entry that belongs to an enclosing branch.
        if (!first_atom)
            _atom_stack.pop();
        _atom_stack.push(atom_idx);
        first_atom = false;

        // Several marks may follow one atom: "C{-}{+n}" makes a unit whose start and end are the
        // same atom. After a start mark the atom gets the new unit's index here; after an end mark
        // _handleCurlyBrace has already set it.
        while (!_scanner.isEOF() && _scanner.lookNext() == '{')
        {
            _handleCurlyBrace(_atoms[atom_idx], inside_unit);
            if (inside_unit)
                _atoms[atom_idx].polymer_index = _polymer_repetitions.size() - 1;
        }
    }

    if (smarts_mode && _qmol != nullptr)
        _setUnwrittenSmartsBonds();

    // This finds rings opened without a bond text, since only they keep their atom in beg. A ring
    // opened with a text leaves a bond record whose end is -1; the loop below refuses it for a
    // query and _loadParsedMolecule for a plain molecule.
    for (int i = 0; i < _cycles.size(); i++)
        if (_cycles[i].beg >= 0)
            throw Error("cycle %d not closed", i);

    _checkParenthesesClosed();

    if (inside_unit)
        throw Error("polymer not closed");

    // A ring opened with a bond text and never closed has no query bond; it
    // is refused as the molecule builder refuses it for plain molecules.
    if (_qmol != nullptr)
        for (int i = 0; i < _bonds.size(); i++)
            if (_bonds[i].end == -1)
                throw Error("probably pending bond %d not closed", i);
}

int SmilesLoader::_currentAtom()
{
    // Only a closed SMARTS component group leaves the chain without an atom
    // while more than a '.' follows.
    if (_atom_stack.size() == 0)
        throw Error("a component group must be followed by '.'");
    return _atom_stack.top();
}

void SmilesLoader::_checkParenthesesClosed()
{
    if (_paren_depth == 0)
        return;
    // A component group opens at depth 0 and nothing but '.' may follow
    // its ')', so depth 1 inside a component is the group itself.
    if (_inside_component && _paren_depth == 1)
        throw Error("component group not closed");
    throw Error("branch not closed");
}

bool SmilesLoader::_canBeAromatic(int atom)
{
    // The atom's tree must allow an aromatic atom, and its element, where the tree fixes one, must
    // be able to be aromatic. A number of -1 means that no single element is fixed, so aromaticity
    // stays possible.
    if (!_qmol->getAtom(atom).possibleValue(QueryMolecule::ATOM_AROMATICITY, 1))
        return false;
    int number = _qmol->getAtomNumber(atom);
    return number == -1 || Element::canBeAromatic(number);
}

// A SMARTS bond written without a symbol is single, or single or aromatic
// between two atoms that may both be aromatic; "~" stays any bond.
void SmilesLoader::_setUnwrittenSmartsBonds()
{
    for (int i = 0; i < _bonds.size(); i++)
    {
        const _BondDesc& record = _bonds[i];
        // Left alone are bonds that are not in the query, "~" bonds, and bonds whose tree already
        // holds something. A bond written just "@" has a ring constraint and so gets no order
        // added.
        if (record.index < 0 || record.type == -2 || _qmol->getBond(record.index).type != QueryMolecule::OP_NONE)
            continue;
        QBond* bond = new QBond(QueryMolecule::BOND_ORDER, 1);
        // In SMARTS "cc" both atoms may be aromatic, so the bond becomes single or aromatic. In
        // "CC" the capital letters exclude aromatic atoms and the bond is just single.
        if (_canBeAromatic(record.beg) && _canBeAromatic(record.end))
            bond = QBond::oder(bond, new QBond(QueryMolecule::BOND_ORDER, 4));
        _qmol->resetBond(record.index, bond);
    }
}

// A bare digit is a whole ring number, so "C12" names the rings 1 and 2, while "C%12" names ring
// 12. On return _cycles has a slot for the number.
void SmilesLoader::_readRingNumber(int& number)
{
    if (_scanner.lookNext() == '%')
    {
        // The two characters after '%' make the number; the refusal quotes
        // them.
        _scanner.skip(1);
        char field[3] = {0, 0, 0};
        int n = 0;
        while (n < 2 && !_scanner.isEOF())
            field[n++] = _scanner.readChar();
        bool read = n == 2;
        if (read)
        {
            try
            {
                BufferScanner digits(field, 2);
                number = digits.readIntFix(2);
            }
            catch (Scanner::Error&)
            {
                read = false;
            }
        }
        if (!read)
            throw Error("'%%' must be followed by a ring number of two digits, not \"%s\"", field);
    }
    else
        number = _scanner.readChar() - '0';

    // Numbers below 1 (0, or a negative "%" number) name no ring.
    if (number < 1)
        throw Error("cycle number %d is not allowed", number);
    // Callers index _cycles without a check, so the slots up to this number must exist. Two digits
    // keep the number at 99 or below; slot 0 stays unused.
    while (_cycles.size() <= number)
        _cycles.push().clear();
}

// Handles a ring number with no bond symbol before it. The slot is in one of three states: opened
// without a text (beg is set), opened with a text (pending_bond is set), or free, in which case
// this is an opening. Closing clears the slot, so the same number can open another ring later in
// the text.
void SmilesLoader::_closeWithoutText(int number)
{
    int current = _currentAtom();
    _CycleDesc& cycle = _cycles[number];

    if (cycle.beg >= 0)
    {
        int opening = cycle.beg;
        _BondDesc& bond = _bonds.push();
        bond.beg = current;
        bond.end = opening;
        bond.type = -1;
        bond.dir = 0;
        bond.index = -1;
        if (_qmol != nullptr)
            _bonds.top().index = addQueryBond(*_qmol, current, opening, new QBond());
        _atoms[current].neighbors.add(opening);
        _atoms[opening].closure(number, current);
        cycle.clear();
    }
    else if (cycle.pending_bond >= 0)
    {
        int pending_idx = cycle.pending_bond;
        // The bond was written at the opening, as in "C=1CCCCC1", so its record keeps its place
        // there and gets just its end. When both sides carry a text, _ringBondWithText moves the
        // record to the closing instead.
        _bonds[pending_idx].end = current;
        int beg = _bonds[pending_idx].beg;
        if (_qmol != nullptr)
        {
            // The opening's text is read again for the bond's constraint. A
            // "?" (a lone direction mark after an aromatic atom) wrote no
            // order: the bond is left to the unwritten-order steps.
            Array<char> text;
            const char* stored = _pending_bond_texts.at(cycle.pending_bond_str);
            for (const char* p = stored; *p != 0; p++)
                if (*p != '?')
                    text.push(*p);
            AutoPtr<QBond> qbond(new QBond());
            // The stored text has '-' in place of a direction mark, so reading it again sets the
            // order but leaves the direction that the opening put into the record.
            _readBond(text, _bonds[pending_idx], qbond);
            _bonds[pending_idx].index = addQueryBond(*_qmol, beg, current, qbond.release());
        }
        _atoms[current].neighbors.add(beg);
        _atoms[beg].closure(number, current);
        _pending_bond_texts.remove(cycle.pending_bond_str);
        cycle.clear();
    }
    else
    {
        // No bond record is made at an opening without a text. The closing will push it, so the
        // bond counts from the place where the ring was closed.
        cycle.beg = current;
        cycle.pending_bond = -1;
        _atoms[current].pending(number);
    }
}

// Handles a ring number written after a bond text. The parser has already pushed a record that
// starts at the current atom, and it is the last one. It becomes the ring bond if the ring was
// opened without a text, is overwritten by the opening's record if that had one, and otherwise
// waits as the opening itself with its end at -1.
void SmilesLoader::_ringBondWithText(int number, const Array<char>& bond_text, AutoPtr<QBond>& qbond)
{
    int current = _currentAtom();
    int last = _bonds.size() - 1;
    _CycleDesc& cycle = _cycles[number];

    if (cycle.beg >= 0)
    {
        int opening = cycle.beg;
        _bonds[last].end = opening;
        if (_qmol != nullptr)
            _bonds[last].index = addQueryBond(*_qmol, current, opening, qbond.release());
        _atoms[opening].closure(number, current);
        _atoms[current].neighbors.add(opening);
        cycle.clear();
    }
    else if (cycle.pending_bond >= 0)
    {
        int pending_idx = cycle.pending_bond;
        _BondDesc& pending = _bonds[pending_idx];
        const _BondDesc& closing = _bonds[last];

        if (closing.dir > 0)
        {
            // The two marks are written from opposite ends of the same bond, so matching marks
            // look opposite: '/' (1) at the opening goes with '\' (2) at the closing. The value 3
            // - dir swaps 1 and 2, which expresses the closing's mark as seen from the opening. An
            // opening without a mark gets its direction this way too.
            if (closing.dir == pending.dir)
            {
                if (!ignore_closing_bond_direction_mismatch)
                    throw Error("cycle %d: closing bond direction does not match pending bond direction", number);
            }
            else
                pending.dir = 3 - closing.dir;
        }

        const char* opening_text = _pending_bond_texts.at(cycle.pending_bond_str);
        if (!ignore_closing_bond_direction_mismatch)
        {
            int length = (int)strlen(opening_text);
            // bond_text has no zero at its end, so its length is passed along for both the
            // comparison and the message.
            if (length != bond_text.size() || memcmp(opening_text, bond_text.ptr(), length) != 0)
                throw Error("cycle %d: closing bond description %.*s does not match pending bond description %s", number,
                            bond_text.size(), bond_text.ptr(), opening_text);
        }

        if (_qmol != nullptr)
            pending.index = addQueryBond(*_qmol, pending.beg, current, qbond.release());
        pending.end = current;
        _atoms[current].neighbors.add(pending.beg);
        _atoms[pending.beg].closure(number, current);

        // The ring bond's record moves to where the closing was written.
        _BondDesc moved = pending;
        _bonds[last] = moved;
        // Records behind the removed one move down by one, so rings still open that remember a
        // bond by index have to follow. With six records and the opening at 0, its copy goes into
        // slot 5 and ends up at 4, and an opening stored as 3 becomes 2. Bond indices of the query
        // are kept inside the records and do not change.
        _bonds.remove(pending_idx, 1);
        for (int i = 0; i < _cycles.size(); i++)
            if (_cycles[i].pending_bond > pending_idx)
                _cycles[i].pending_bond--;
        _pending_bond_texts.remove(cycle.pending_bond_str);
        cycle.clear();
    }
    else
    {
        Array<char> stored;
        stored.copy(bond_text);
        // beg stays -1 so that this state is told apart from a ring opened without a text; the
        // opening atom is found through the bond record.
        cycle.pending_bond = last;
        cycle.pending_bond_str = _pending_bond_texts.add(stored);
        cycle.beg = -1;
        _atoms[current].pending(number);
    }
}

// ---- polymer marks ----

void SmilesLoader::_handleCurlyBrace(_AtomDesc& atom, bool& inside_unit)
{
    Array<char> curly;
    _scanner.skip(1);
    while (true)
    {
        if (_scanner.isEOF())
            throw Error("unclosed curly brace");
        char c = _scanner.readChar();
        if (c == '}')
            break;
        curly.push(c);
    }

    int repetitions = 0;
    // The kinds are 1 for a start mark, 2 for an end mark and 0 for other text, which is dropped
    // without an error.
    int kind = _parseCurly(curly, repetitions);
    if (kind == 1)
    {
        if (inside_unit)
            throw Error("nested polymers not allowed");
        inside_unit = true;
        atom.starts_polymer = true;
        // A unit's index is its place in this array. The 0 is overwritten when the end mark gives
        // a count.
        _polymer_repetitions.push(0);
    }
    else if (kind == 2)
    {
        if (!inside_unit)
            throw Error("misplaced polymer ending");
        inside_unit = false;
        _polymer_repetitions.top() = repetitions;
        // The end atom needs its index here, because inside_unit is now false and the caller sets
        // the index only while a unit is open. One sitting both at the start and at the end of a
        // unit gets the same value twice.
        atom.polymer_index = _polymer_repetitions.size() - 1;
        atom.ends_polymer = true;
    }
}

int SmilesLoader::_parseCurly(const Array<char>& text, int& repetitions)
{
    if (text.size() == 1 && text[0] == '-')
        return 1;
    if (text.size() >= 2 && text[0] == '+')
    {
        if (text[1] == 'r')
            throw Error("ring repeating units not supported");
        if (text[1] == 'n')
        {
            // 0 stands for a repeat count that is not known, and _handlePolymerRepetition then
            // makes a repeating unit without copies. A written count of 0 has the same effect.
            repetitions = 0;
            if (text.size() > 2 && text[2] == 'n')
            {
                // "+nn=3": the count follows the character after the second "n".
                int from = 4;
                // For "+nn=3" the length is 5, so the scanner gets the single character "3". The
                // two conditions keep the pointer inside the array for shorter texts: "+nn" gives
                // offset 3 and length 0.
                BufferScanner scanner(text.ptr() + (from < text.size() ? from : text.size()),
                                      from < text.size() ? text.size() - from : 0);
                repetitions = scanner.readInt();
                // Each copy adds the unit's atoms again: a count is kept to
                // what a stored molecule can sensibly hold.
                if (repetitions < 0 || repetitions > 1000)
                    throw Error("invalid polymer repeat count: %d", repetitions);
            }
            return 2;
        }
    }
    return 0;
}

// ---- atom and bond texts ----

namespace
{

// The pieces of text between the separators of the masked copy.
void splitAt(const Array<char>& text, const Array<char>& masked, char separator, ObjArray<Array<char>>& pieces)
{
    // The cuts are found in masked but the characters come from text, so a recursive SMARTS
    // arrives whole in its piece. There is at least one piece, and two separators in a row or one
    // at the end give an empty piece.
    pieces.clear();
    pieces.push();
    for (int i = 0; i < text.size(); i++)
    {
        if (masked[i] == separator)
            pieces.push();
        else
            pieces.top().push(text[i]);
    }
}

} // namespace

// Returns true when the text holds no operator, and _readAtom then reads its symbols. Otherwise
// the pieces are read through _readAtom, their trees are joined into qatom, and false says that
// nothing is left to do. The pieces share one record, so a charge or hydrogen count in a later
// piece replaces that of an earlier one.
bool SmilesLoader::_readAtomLogic(const Array<char>& text, bool element_position, _AtomDesc& record,
                                  AutoPtr<QAtom>& qatom)
{
    if (text.size() == 0)
        throw Error("empty atom?");

    // Operators inside a recursive SMARTS belong to it: mask "$(...)".
    Array<char> masked;
    masked.copy(text);
    for (int i = 0; i < masked.size(); i++)
    {
        if (masked[i] != '$')
            continue;
        // The characters from '$' up to the matching ')' are covered with a sign that is no
        // operator; the outer parentheses may stay as they are. "$(C,N),O" becomes "^(^^^),O", so
        // just the second comma splits the atom.
        masked[i] = '^';
        int j = i + 1;
        while (j < masked.size() && masked[j] != '(')
            j++;
        int depth = 1;
        for (j++; j < masked.size(); j++)
        {
            if (masked[j] == '(')
                depth++;
            else if (masked[j] == ')' && --depth == 0)
                break;
            masked[j] = '^';
        }
        i = j;
    }

    // ";" binds loosest, then ",", then "&"; each piece is read again, so the
    // tighter operators split it further.
    static const char separators[] = {';', ',', '&'};
    // Splitting at the loosest operator first gives the right grouping: "C,N;H1" is cut into "C,N"
    // and "H1" and comes out as carbon or nitrogen, and in both cases one hydrogen.
    for (char separator : separators)
    {
        if (masked.find(separator) < 0)
            continue;
        if (_qmol == nullptr)
            throw Error("'%c' is allowed only for query molecules", separator);

        ObjArray<Array<char>> pieces;
        splitAt(text, masked, separator, pieces);
        for (int k = 0; k < pieces.size(); k++)
        {
            AutoPtr<QAtom> sub(new QAtom());
            // Only the first piece may begin with the element, so the H in "[C;H]" is a hydrogen
            // count and not a second element.
            _readAtom(pieces[k], element_position && k == 0, record, sub);
            if (separator == ',')
                qatom.reset(QAtom::oder(qatom.release(), sub.release()));
            else
                qatom.reset(QAtom::und(qatom.release(), sub.release()));
        }
        return false;
    }
    return true;
}

// Reads the "$(" sub-text starting at text[pos] with an inner loader and
// returns its fragment constraint; pos moves past the closing ")".
QAtom* SmilesLoader::_readRecursiveSmarts(const Array<char>& text, int& pos)
{
    // On entry pos must be the index of the '$'.
    if (pos + 1 >= text.size() || text[pos + 1] != '(')
        throw Error("'$' must be followed by '('");
    if (_qmol == nullptr)
        throw Error("recursive SMARTS is allowed only for queries");
    if (_recursion_depth >= MAX_RECURSION_DEPTH)
        throw Error("recursive SMARTS nested too deeply");

    // The sub-text, and how deeply "$(" nests inside it, so that a text
    // nested too deeply fails here rather than after many inner loads.
    Array<char> subexp;
    // Has one entry for each parenthesis open inside the sub-text, telling whether it belongs to a
    // "$(". A ')' then lowers open_recursive only when it closes a recursive part and not a plain
    // branch.
    Array<char> recursive_paren;
    int depth = 1;
    int open_recursive = 0;
    int max_recursive = 0;
    int i = pos + 2;
    for (;; i++)
    {
        if (i >= text.size())
            throw Error("recursive SMARTS without a closing ')'");
        char c = text[i];
        if (c == '(')
        {
            depth++;
            bool recursive = text[i - 1] == '$';
            recursive_paren.push(recursive ? 1 : 0);
            if (recursive && ++open_recursive > max_recursive)
                max_recursive = open_recursive;
        }
        else if (c == ')')
        {
            if (--depth == 0)
                break;
            if (recursive_paren.top() != 0)
                open_recursive--;
            recursive_paren.pop();
        }
        subexp.push(c);
    }
    // The inner loader runs one level deeper, and max_recursive levels may follow inside its text.
    // Checking the sum here refuses the text before the first inner load starts.
    if (_recursion_depth + 1 + max_recursive > MAX_RECURSION_DEPTH)
        throw Error("recursive SMARTS nested too deeply");
    pos = i + 1;

    AutoPtr<QueryMolecule> fragment(new QueryMolecule());
    {
        BufferScanner scanner(subexp.ptr(), subexp.size());
        SmilesLoader inner(scanner);
        // The depth has to be handed on before the load, or the inner loader would count from 0
        // again and the limit would not hold. Other settings of this loader are not passed along.
        inner._recursion_depth = _recursion_depth + 1;
        inner.loadSMARTS(fragment.ref());
    }
    // The fragment keeps its own text as a C string, so the ending zero is pushed separately.
    fragment->fragment_smarts.copy(subexp);
    fragment->fragment_smarts.push(0);
    return new QAtom(QueryMolecule::ATOM_FRAGMENT, fragment.release());
}

// Reads the symbols of one atom from left to right. Each branch yields an element, an aromaticity
// or a constraint, and the lines after the branches join them, so that negation and the AND are
// handled in one place. A plain atom "[13CH4+]" gives isotope 13, label 6, 4 hydrogens and charge
// 1 in the record; a query gets the matching constraints in qatom.
void SmilesLoader::_readAtom(const Array<char>& text, bool element_position, _AtomDesc& record, AutoPtr<QAtom>& qatom)
{
    if (!_readAtomLogic(text, element_position, record, qatom))
        return;

    const bool query = _qmol != nullptr;
    BufferScanner scanner(text.ptr(), text.size());
    bool element_given = false;
    bool negation = false;

    auto queryOnly = [query](const char* message) {
        if (!query)
            throw Error("%s", message);
    };

    while (!scanner.isEOF())
    {
        // The scanner runs over text itself, so its position is also an index into it. The
        // branches look ahead with text and pos + 1 even after the scanner has moved on.
        int pos = (int)scanner.tell();
        char c = text[pos];
        int element = -1;
        // 0 means that the symbol says nothing, 1 aromatic and 2 not aromatic. The same 1 and 2
        // are the values of the query constraint.
        int aromaticity = 0;
        bool isotope_read = false;
        AutoPtr<QAtom> constraint;

        if (c == '!')
        {
            queryOnly("'!' is allowed only within queries");
            scanner.skip(1);
            // Two marks in a row cancel each other. The flag waits for the next symbol that makes
            // a constraint and is reset there.
            negation = !negation;
        }
        else if (c == '$')
        {
            int end = pos;
            constraint.reset(_readRecursiveSmarts(text, end));
            // _readRecursiveSmarts works on the text and not on this scanner, so the scanner has
            // to be moved past the closing ')'.
            scanner.seek(end, SEEK_SET);
        }
        else if (isAsciiDigit(c))
        {
            int isotope = readNumber(scanner);
            if (query)
                constraint.reset(new QAtom(QueryMolecule::ATOM_ISOTOPE, isotope));
            else
                record.isotope = isotope;
            isotope_read = true;
        }
        else if (c == 'H')
        {
            scanner.skip(1);
            // These letters complete He, Hs, Hf, Ho and Hg. They have to be tried first, or the H
            // would be taken as hydrogen and the second letter as a symbol of its own.
            if (nextIn(text, pos + 1, "esfog"))
                element = Element::fromTwoChars('H', scanner.readChar());
            else if (element_position)
                element = 1;
            else
            {
                int count = 1;
                if (nextIn(text, pos + 1, "0123456789"))
                    count = readNumber(scanner);
                // The count goes into the record for a query as well, because _addLigandsForStereo
                // needs to know about a written hydrogen.
                record.hydrogens = count;
                if (query)
                    constraint.reset(new QAtom(QueryMolecule::ATOM_TOTAL_H, count));
            }
        }
        else if (c == 'A' && !nextIn(text, pos + 1, "lrsgutcm"))
        {
            // Followed by one of the letters tested above, the A would begin a symbol such as Al
            // or Ag. Alone it stands for any atom that is not aromatic.
            queryOnly("'A' specifier is allowed only for query molecules");
            scanner.skip(1);
            aromaticity = 2;
        }
        else if (c == 'R' && !nextIn(text, pos + 1, "buhenafg"))
        {
            scanner.skip(1);
            if (nextIn(text, pos + 1, "0123456789"))
            {
                // For a query "R0" means no ring bonds, that is an atom outside rings, and "R2" an
                // atom in two of the smallest rings. In a plain molecule the same text names an
                // R-group site, so "R2" becomes site 2.
                int n = readNumber(scanner);
                if (query)
                {
                    if (n == 0)
                        constraint.reset(new QAtom(QueryMolecule::ATOM_RING_BONDS, 0));
                    else
                        constraint.reset(new QAtom(QueryMolecule::ATOM_SSSR_RINGS, n));
                }
                else
                {
                    record.label = Molecule::ELEM_RSITE;
                    record.rsite_num = n;
                }
            }
            else if (query)
                constraint.reset(new QAtom(QueryMolecule::ATOM_RING_BONDS, 1, 100));
        }
        else if (c == 'D' && !nextIn(text, pos + 1, "bsy"))
        {
            queryOnly("'D' specifier is allowed only for query molecules");
            scanner.skip(1);
            // A missing number counts as 1, so "D" is the same as "D1"; X and v below follow the
            // same rule.
            int n = nextIn(text, pos + 1, "0123456789") ? readNumber(scanner) : 1;
            constraint.reset(new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, n));
        }
        else if (c == 'X' && !nextIn(text, pos + 1, "e"))
        {
            queryOnly("'X' specifier is allowed only for query molecules");
            scanner.skip(1);
            int n = nextIn(text, pos + 1, "0123456789") ? readNumber(scanner) : 1;
            constraint.reset(new QAtom(QueryMolecule::ATOM_CONNECTIVITY, n));
        }
        else if (c == '*')
        {
            scanner.skip(1);
            record.star_atom = true;
            // element_position holds just inside brackets, so in a plain molecule "[*]" and
            // "[*:1]" become R-sites, while a bare "*" becomes a pseudo-atom. Inside a reaction
            // the number after the colon is an atom map, so it does not make a site there.
            bool alone = text.size() == 1 && !smarts_mode;
            bool mapped = nextIn(text, pos + 1, ":") && !inside_reaction_smiles;
            if (element_position && (alone || mapped))
                record.label = Molecule::ELEM_RSITE;
            else if (query)
                constraint.reset(QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1)));
            else
                record.label = Molecule::ELEM_PSEUDO;
        }
        else if (c == '#')
        {
            scanner.skip(1);
            unsigned int number = scanner.readUnsigned();
            if (number < 1 || number > (unsigned int)MAX_ELEMENT)
                throw Error("bad element number: %u", number);
            element = (int)number;
        }
        else if (c == 'b' || c == 'c' || c == 'n' || c == 'o' || c == 'p')
        {
            scanner.skip(1);
            element = Element::fromChar((char)(c - 'a' + 'A'));
            aromaticity = 1;
        }
        else if (c == 'a')
        {
            scanner.skip(1);
            // "as" is aromatic arsenic; a single "a" names no element and means any aromatic atom,
            // which a plain molecule cannot hold.
            if (nextIn(text, pos + 1, "s"))
            {
                scanner.skip(1);
                element = ELEMENT_AS;
            }
            else
                queryOnly("'a' specifier is allowed only for query molecules");
            aromaticity = 1;
        }
        else if (c == 's')
        {
            scanner.skip(1);
            // The two-letter symbols "se" and "si" are tried before sulfur, since otherwise the
            // second letter would be read as a separate symbol.
            if (nextIn(text, pos + 1, "e"))
            {
                scanner.skip(1);
                element = ELEMENT_SE;
            }
            else if (nextIn(text, pos + 1, "i"))
            {
                scanner.skip(1);
                element = ELEMENT_SI;
            }
            else
                element = ELEMENT_S;
            aromaticity = 1;
        }
        else if (c == 't')
        {
            if (!nextIn(text, pos + 1, "e"))
                throw Error("invalid character within atom description: '%c'", c);
            scanner.skip(2);
            element = ELEMENT_TE;
            aromaticity = 1;
        }
        else if (c == 'h')
            throw Error("'h' specifier is not supported");
        else if (c == 'r')
        {
            queryOnly("'r' specifier is allowed only for query molecules");
            scanner.skip(1);
            // With a number, "r6" asks for an atom whose smallest ring has six members; without
            // one the atom needs at least one ring bond.
            if (nextIn(text, pos + 1, "0123456789"))
                constraint.reset(new QAtom(QueryMolecule::ATOM_SMALLEST_RING_SIZE, readNumber(scanner)));
            else
                constraint.reset(new QAtom(QueryMolecule::ATOM_RING_BONDS, 1, 100));
        }
        else if (c == 'v')
        {
            queryOnly("'v' specifier is allowed only for query molecules");
            scanner.skip(1);
            int n = nextIn(text, pos + 1, "0123456789") ? readNumber(scanner) : 1;
            constraint.reset(new QAtom(QueryMolecule::ATOM_BOND_ORDER_SUM, n));
        }
        else if (c == 'x')
        {
            queryOnly("'x' specifier is allowed only for query molecules");
            scanner.skip(1);
            if (nextIn(text, pos + 1, "0123456789"))
                constraint.reset(new QAtom(QueryMolecule::ATOM_RING_BONDS, readNumber(scanner)));
            else
                constraint.reset(new QAtom(QueryMolecule::ATOM_RING_BONDS, 1, 100));
        }
        else if (isAsciiLower(c))
            throw Error("unrecognized lowercase symbol: %c", c);
        else if (isAsciiUpper(c))
        {
            scanner.skip(1);
            int two = -1;
            if (pos + 1 < text.size() && isAsciiLower(text[pos + 1]))
            {
                // "Cn" is an element only where an element may stand. Elsewhere in the atom the C
                // and the n are read as two symbols, carbon and aromatic nitrogen.
                bool copernicium = c == 'C' && text[pos + 1] == 'n';
                if (!copernicium || element_position)
                    two = Element::fromTwoChars2(c, text[pos + 1]);
            }
            if (two > 0)
            {
                scanner.skip(1);
                element = two;
                // In SMARTS a capital B, C, N, O, P, S, As or Se asks for an atom that is not
                // aromatic. Outside SMARTS the capital letter adds no such constraint, so rings
                // written with alternating double bonds are not excluded.
                if (smarts_mode && (two == ELEMENT_AS || two == ELEMENT_SE))
                    aromaticity = 2;
            }
            else
            {
                element = Element::fromChar(c);
                if (smarts_mode && strchr("BCNOPS", c) != nullptr)
                    aromaticity = 2;
            }
        }
        else if (c == '@')
        {
            scanner.skip(1);
            // "@" is kept as 1 and "@@" as 2. It goes only into the record; the centre itself is
            // made by _calcStereocenters once the neighbours are known.
            record.chirality = 1;
            if (nextIn(text, pos + 1, "@"))
            {
                scanner.skip(1);
                record.chirality = 2;
            }
        }
        else if (c == '+' || c == '-')
        {
            scanner.skip(1);
            int sign = c == '+' ? 1 : -1;
            int charge;
            if (nextIn(text, pos + 1, "0123456789"))
            {
                // Kept in range so that no sign change can overflow.
                unsigned int value = scanner.readUnsigned();
                int magnitude = value > 1000000u ? 1000000 : (int)value;
                charge = sign * magnitude;
            }
            else
            {
                // Repeated signs are counted, so "+++" gives the same charge as "+3". A different
                // sign ends the run and is read as a new charge.
                int count = 1;
                while (!scanner.isEOF() && scanner.lookNext() == c)
                {
                    scanner.skip(1);
                    if (count < 1000000)
                        count++;
                }
                charge = sign * count;
            }
            record.charge = charge;
            if (query)
                constraint.reset(new QAtom(QueryMolecule::ATOM_CHARGE, charge));
        }
        else if (c == ':')
        {
            scanner.skip(1);
            if (nextIn(text, pos + 1, "?"))
            {
                if (!query)
                    throw Error("ignorable AAM numbers are allowed only for queries");
                scanner.skip(1);
                record.aam_ignorable = true;
            }
            // The map number makes no query constraint. The second pass uses it as an atom map
            // inside a reaction and as an R-group number for a star atom outside one.
            record.aam = readNumber(scanner);
        }
        else
            throw Error("invalid character within atom description: '%c'", c);

        // A plain atom can have just one element, so a second one is refused. In a query several
        // elements in one piece are joined by AND like other constraints.
        if (element != -1)
        {
            if (query)
                constraint.reset(new QAtom(QueryMolecule::ATOM_NUMBER, element));
            else
            {
                if (element_given)
                    throw Error("two element labels for one atom");
                element_given = true;
                record.label = element;
            }
        }
        if (aromaticity == 1)
            record.aromatic = 1;
        // The aromaticity is joined to the element before the negation below, so "!c" means "not
        // an aromatic carbon". Negating the parts one by one would exclude other carbons and other
        // aromatic atoms as well.
        if (aromaticity != 0 && query)
        {
            QAtom* arom = new QAtom(QueryMolecule::ATOM_AROMATICITY, aromaticity);
            if (constraint.get() == nullptr)
                constraint.reset(arom);
            else
                constraint.reset(QAtom::und(constraint.release(), arom));
        }
        if (constraint.get() != nullptr)
        {
            // Symbols without a constraint, such as "@" or a map number, do not use up the
            // negation; it stays for the next symbol that has one.
            if (negation)
            {
                constraint.reset(QAtom::nicht(constraint.release()));
                negation = false;
            }
            qatom.reset(QAtom::und(qatom.release(), constraint.release()));
        }
        // Only an isotope may stand before the element. In "[2H]" the H is therefore still
        // hydrogen, while in "[CH]" or after a '!' it is a count.
        if (!isotope_read)
            element_position = false;
    }
}

// Splits with the same precedence as atoms do. Bond texts have no recursive part, so the text
// serves as its own mask. The pieces share one record, whose type is in the end that of the last
// order read.
void SmilesLoader::_readBond(const Array<char>& text, _BondDesc& record, AutoPtr<QBond>& qbond)
{
    static const char separators[] = {';', ',', '&'};
    for (char separator : separators)
    {
        if (text.find(separator) < 0)
            continue;
        if (_qmol == nullptr)
            throw Error("'%c' is allowed only within queries", separator);

        ObjArray<Array<char>> pieces;
        splitAt(text, text, separator, pieces);
        for (int k = 0; k < pieces.size(); k++)
        {
            AutoPtr<QBond> sub(new QBond());
            _readBond(pieces[k], record, sub);
            if (separator == ',')
                qbond.reset(QBond::oder(qbond.release(), sub.release()));
            else
                qbond.reset(QBond::und(qbond.release(), sub.release()));
        }
        return;
    }
    _readBondSub(text, record, qbond);
}

// Symbols side by side are joined by AND: "-!@" asks for a single bond that is not in a ring. The
// record's type is set even for a negated order, so "!=" still counts as a written order and the
// aromatic step does not add one.
void SmilesLoader::_readBondSub(const Array<char>& text, _BondDesc& record, AutoPtr<QBond>& qbond)
{
    const bool query = _qmol != nullptr;
    bool negation = false;
    for (int i = 0; i < text.size(); i++)
    {
        char c = text[i];
        int order = 0;
        bool ring = false;
        if (c == '-')
            order = record.type = 1;
        else if (c == '=')
            order = record.type = 2;
        else if (c == '#')
            order = record.type = 3;
        else if (c == ':')
            order = record.type = 4;
        else if (c == '/' || c == '\\')
        {
            int dir = c == '/' ? 1 : 2;
            // The directions are 1 and 2, so 3 - dir is the opposite one. Repeating the same mark
            // is accepted.
            if (record.dir == 3 - dir)
                throw Error("Specificiation of both cis- and trans- bond restriction is not supported yet.");
            order = record.type = 1;
            record.dir = dir;
        }
        else if (c == '~')
        {
            if (!query)
                throw Error("'~' any bond is allowed only for queries");
            // Any bond restricts nothing, so no constraint is made. The -2 keeps it apart from a
            // bond without a symbol (-1), which would later be given an order.
            record.type = -2;
        }
        else if (c == '@')
        {
            if (!query)
                throw Error("'@' ring bond is allowed only for queries");
            ring = true;
        }
        else if (c == '!')
        {
            if (!query)
                throw Error("'!' is allowed only within queries");
            negation = !negation;
        }
        else
            throw Error("Character #%d is unexpected during bond parsing", (int)(unsigned char)c);

        if (query && (order != 0 || ring))
        {
            QBond* constraint = ring ? new QBond(QueryMolecule::BOND_TOPOLOGY, TOPOLOGY_RING)
                                     : new QBond(QueryMolecule::BOND_ORDER, order);
            if (negation)
            {
                constraint = QBond::nicht(constraint);
                negation = false;
            }
            qbond.reset(QBond::und(qbond.release(), constraint));
        }
    }
}

// ---- building the molecule ----

void SmilesLoader::_loadParsedMolecule()
{
    // Each step below is linear: the steps of a large molecule poll the
    // session's handler between them and every 4096 atoms or bonds.
    CancellationPoller poller("SMILES loader", 4096);
    // The molecule was emptied before the load, and the records are added in order, so atom i of
    // the molecule belongs to record i. The steps below rely on that.
    if (_mol != nullptr)
    {
        Molecule& mol = *_mol;
        for (int i = 0; i < _atoms.size(); i++)
        {
            poller.step();
            const _AtomDesc& atom = _atoms[i];
            // Reached by a text without an element, such as "[13]" or "[+]". A query may leave the
            // element open and does not pass here.
            if (atom.label == 0)
                throw Error("atom without a label");
            int idx = mol.addAtom(atom.label);
            mol.setAtomCharge(idx, atom.charge);
            mol.setAtomIsotope(idx, atom.isotope);
        }
        for (int i = 0; i < _bonds.size(); i++)
        {
            poller.step();
            _BondDesc& bond = _bonds[i];
            if (bond.end == -1)
                throw Error("probably pending bond %d not closed", i);
            // The type may still be -1 at this point. The bond has to exist first, because the
            // aromatic step needs the rings of the whole graph to choose an order.
            bond.index = mol.addBond_Silent(bond.beg, bond.end, bond.type);
        }
    }

    // For SMARTS the parser has already given a default to the bonds without a symbol.
    if (!smarts_mode)
        _markAromaticBonds();
    poller.check();

    if (_mol != nullptr)
    {
        // This must come before the hydrogen counts: it turns a written hydrogen into an atom and
        // sets the count in the record to 0, and the next step then copies that 0.
        _addExplicitHForStereo();
        _setRadicalsAndHCounts();
    }
    poller.check();

    if (smarts_mode && _qmol != nullptr)
        _forbidHydrogens();

    if (!inside_reaction_smiles)
        for (int i = 0; i < _atoms.size(); i++)
        {
            // On a star atom the number after the colon is the R-group number, so "[*:1]" takes
            // R-group 1. "[R1]" in a plain molecule has its number in rsite_num instead.
            const _AtomDesc& atom = _atoms[i];
            if (atom.star_atom && atom.aam != 0)
            {
                if (_qmol != nullptr)
                    _qmol->resetAtom(i, new QAtom(QueryMolecule::ATOM_RSITE, 0));
                _bmol->allowRGroupOnRSite(i, atom.aam);
            }
            else if (atom.label == Molecule::ELEM_RSITE && atom.rsite_num != 0)
                _bmol->allowRGroupOnRSite(i, atom.rsite_num);
        }

    // A star that did not become an R-site still has the pseudo-atom label without a name and gets
    // one here.
    if (_mol != nullptr)
        for (int i = 0; i < _atoms.size(); i++)
            if (_atoms[i].star_atom && _atoms[i].label == Molecule::ELEM_PSEUDO)
                _mol->setPseudoAtom(i, "A");

    if (_qmol != nullptr)
        _addLigandsForStereo();

    poller.check();
    // The placeholders for chiral query atoms must be in place before this step. It also has to
    // run before the extended block, whose "a", "o" and "&" sections change centres that exist
    // already.
    _calcStereocenters();
    _calcCisTrans();

    _scanner.skipSpace();
    if (!_scanner.isEOF() && _scanner.lookNext() == '|')
    {
        _scanner.skip(1);
        _readExtendedBlock();
    }

    // This follows the extended block because a "_R" label there can turn further atoms into
    // R-sites. The neighbours of a site are numbered from 0 in the order in which the graph lists
    // them.
    BaseMolecule& mol = *_bmol;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.isRSite(i))
        {
            const Vertex& vertex = mol.getVertex(i);
            int order = 0;
            for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
                mol.setRSiteAttachmentOrder(i, vertex.neiVertex(j), order++);
        }

    if (!inside_reaction_smiles)
        _readName();

    // The arrays are indexed by atom and bond index; placeholders removed by
    // the extended block leave holes, so they cover the whole index range.
    int atom_range = mol.vertexEnd();
    mol.aam_numbers.clear_resize(atom_range + 1);
    mol.aam_numbers.zerofill();
    // Outside a reaction the numbers stay 0, even if the text gave some.
    if (inside_reaction_smiles)
        for (int i = 0; i < _atoms.size() && i < atom_range; i++)
            mol.aam_numbers[i] = _atoms[i].aam;
    mol.inversion.clear_resize(atom_range + 1);
    mol.inversion.zerofill();
    mol.exact_change.clear_resize(atom_range + 1);
    mol.exact_change.zerofill();
    mol.reacting_center.clear_resize(mol.edgeEnd() + 1);
    mol.reacting_center.zerofill();

    if (ignorable_aam != nullptr)
    {
        ignorable_aam->clear_resize(atom_range);
        ignorable_aam->zerofill();
        for (int i = 0; i < _atoms.size() && i < atom_range; i++)
            (*ignorable_aam)[i] = _atoms[i].aam_ignorable ? 1 : 0;
    }

    // Copies have no records, so this waits until the steps that look up _atoms by atom index are
    // done.
    for (int unit = 0; unit < _polymer_repetitions.size(); unit++)
        _handlePolymerRepetition(unit);

    // Atoms and bonds of polymer copies get zero entries too.
    while (mol.aam_numbers.size() < mol.vertexEnd() + 1)
    {
        mol.aam_numbers.push(0);
        mol.inversion.push(0);
        mol.exact_change.push(0);
    }
    while (mol.reacting_center.size() < mol.edgeEnd() + 1)
        mol.reacting_center.push(0);
}

// Makes the bond of the record aromatic (4) or single (1).
void SmilesLoader::_setBondOrder(_BondDesc& record, int order)
{
    // Only the aromatic order is written back to the record, which makes the later passes skip the
    // bond. For a query the order is added by AND to the tree the bond has, so a written "@" stays
    // in force.
    if (order == 4)
        record.type = 4;
    if (_mol != nullptr)
        _mol->setBondOrder_Silent(record.index, order);
    else
        _qmol->resetBond(record.index,
                         QBond::und(_qmol->releaseBond(record.index), new QBond(QueryMolecule::BOND_ORDER, order)));
}

void SmilesLoader::_markAromaticBonds()
{
    BaseMolecule& mol = *_bmol;
    CycleBasis basis;
    basis.create(mol);

    // The record of each bond (for a query, ring closures can put the two
    // orders apart).
    Array<int> record_of;
    record_of.clear_resize(mol.edgeEnd());
    record_of.fill(-1);
    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].index >= 0)
            record_of[_bonds[i].index] = i;

    auto aromaticEnds = [&](int edge) {
        const Edge& e = mol.getEdge(edge);
        return _atoms[e.beg].aromatic == 1 && _atoms[e.end].aromatic == 1;
    };
    // Only single, double and triple count as written here. A written ':' (4) does not stand in
    // the way of an aromatic ring, and neither does "~" (-2).
    auto writtenOrder = [&](int edge) {
        int type = _bonds[record_of[edge]].type;
        return type >= 1 && type <= 3;
    };
    // Adding the aromatic order to a tree that excludes it would leave a query bond that nothing
    // can match.
    auto refusesAromatic = [&](int edge) { return _qmol != nullptr && !_qmol->possibleBondOrder(edge, 4); };

    // Rings written wholly in lower case with no written order.
    for (int c = 0; c < basis.getCyclesCount(); c++)
    {
        const Array<int>& cycle = basis.getCycle(c);
        bool ok = true;
        bool unwritten = false;
        for (int k = 0; k < cycle.size() && ok; k++)
        {
            int edge = cycle[k];
            if (!aromaticEnds(edge) || writtenOrder(edge) || refusesAromatic(edge))
                ok = false;
            else if (_bonds[record_of[edge]].type == -1)
                unwritten = true;
        }
        // A ring is changed only after its whole length has passed the test. Bonds set to 4 are
        // not "written" orders, so a fused ring that shares one of them still passes when its turn
        // comes.
        if (ok && unwritten)
            for (int k = 0; k < cycle.size(); k++)
                if (_bonds[record_of[cycle[k]]].type == -1)
                    _setBondOrder(_bonds[record_of[cycle[k]]], 4);
    }

    // Lower-case rings in which some bonds carry a written order.
    for (int c = 0; c < basis.getCyclesCount(); c++)
    {
        const Array<int>& cycle = basis.getCycle(c);
        bool failed = false;
        bool marked = false;
        for (int k = 0; k < cycle.size() && !failed; k++)
        {
            int edge = cycle[k];
            if (!aromaticEnds(edge))
                failed = true;
            else if (writtenOrder(edge) || refusesAromatic(edge))
                continue;
            else if (_bonds[record_of[edge]].type == -1)
                marked = true;
        }
        // In "c1cc-ccc1" the written single bond makes the first pass skip the ring. Here the
        // other five bonds become aromatic and the written one keeps its order. One atom that is
        // not lower case rules out the whole ring.
        if (marked && !failed)
            for (int k = 0; k < cycle.size(); k++)
                if (_bonds[record_of[cycle[k]]].type == -1 && aromaticEnds(cycle[k]))
                    _setBondOrder(_bonds[record_of[cycle[k]]], 4);
    }

    // Lower-case rings that no basis cycle covers alone (a bridge across the
    // ring, a metal bonded to every ring atom): every unwritten bond on a
    // ring of lower-case atoms joined by unwritten or aromatic bonds is
    // aromatic. A ring through a written single, double or triple bond does
    // not count here, so each bond marked lies on a ring of aromatic bonds.
    POOLED_LOCAL(Array<int>, lower_case);
    POOLED_LOCAL(Array<int>, ring_edges);
    POOLED_LOCAL(Array<int>, edge_mapping);
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (_atoms[i].aromatic == 1)
            lower_case.push(i);
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (record_of[e] < 0 || !aromaticEnds(e) || refusesAromatic(e))
            continue;
        int type = _bonds[record_of[e]].type;
        if (type == -1 || type == 4)
            ring_edges.push(e);
    }
    Graph subgraph;
    subgraph.makeSubgraph(mol, lower_case, nullptr, &ring_edges, &edge_mapping);
    for (int i = 0; i < ring_edges.size(); i++)
    {
        // edge_mapping leads from a bond of the molecule to the same bond in the subgraph. The
        // ring test is made in the subgraph, so a ring that needs a bond left out of it does not
        // count.
        int e = ring_edges[i];
        if (_bonds[record_of[e]].type == -1 && subgraph.getEdgeTopology(edge_mapping[e]) == 1)
            _setBondOrder(_bonds[record_of[e]], 4);
    }

    // What is left without an order is single. In "c1ccccc1c1ccccc1" the bond between the rings
    // joins two aromatic atoms but lies on no ring, so it ends here.
    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].type == -1 && _bonds[i].index >= 0)
            _setBondOrder(_bonds[i], 1);
}

// Gives a chiral atom with two bonds and one written hydrogen its third neighbour as a real atom,
// since a centre needs at least three. The loop bound is taken first, so the added hydrogens are
// not visited. The hydrogen goes last in the neighbour list, and the count becomes 0 so that it is
// not counted twice.
void SmilesLoader::_addExplicitHForStereo()
{
    Molecule& mol = *_mol;
    int count = _atoms.size();
    for (int i = 0; i < count; i++)
    {
        if (_atoms[i].chirality == 0 || _atoms[i].hydrogens != 1 || mol.getVertex(i).degree() != 2)
            continue;
        _AtomDesc& h = _atoms.push(_neighbor_pool);
        int h_idx = _atoms.size() - 1;
        h.label = 1;
        mol.addAtom(1);
        _BondDesc& bond = _bonds.push();
        bond.beg = i;
        bond.end = h_idx;
        bond.type = 1;
        bond.dir = 0;
        bond.index = mol.addBond_Silent(i, h_idx, 1);
        _atoms[i].neighbors.add(h_idx);
        _atoms[h_idx].neighbors.add(i);
        _atoms[h_idx].parent = i;
        _atoms[i].hydrogens = 0;
    }
}

// SMARTS atoms that do not ask for hydrogen never match one.
void SmilesLoader::_forbidHydrogens()
{
    for (int i = 0; i < _atoms.size(); i++)
    {
        // Skipped are atoms with a fixed element, atoms that already exclude hydrogen, and atoms
        // that name it as one choice, as in "[#1,C]". An atom such as "[D2]" leaves the element
        // open and gets the exclusion.
        if (_qmol->getAtomNumber(i) != -1 || !_qmol->possibleAtomNumber(i, 1) ||
            _qmol->getAtom(i).hasConstraintWithValue(QueryMolecule::ATOM_NUMBER, 1))
            continue;
        QAtom* not_h = QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1));
        // releaseAtom takes the old tree out of the query, so it can become a child of the new AND
        // node.
        _qmol->resetAtom(i, QAtom::und(not_h, _qmol->releaseAtom(i)));
    }
}

// Only the answer of possibleCenter is used here; the substituents it fills in are dropped and
// found again in _calcStereocenters.
bool SmilesLoader::_isAlleneLike(int atom)
{
    if (_bmol->getVertex(atom).degree() != 2)
        return false;
    int left, right;
    int subst[4];
    bool pure_h[4];
    return MoleculeAlleneStereo::possibleCenter(*_bmol, atom, left, right, subst, pure_h);
}

// Adds an atom record and query atom bonded to atom by a single bond, as the
// stereo steps need; returns its index.
int SmilesLoader::_addStereoNeighbor(int atom, QAtom* qatom, int label, bool star)
{
    // Atoms and records have been added one for one, so idx is also the index of the record pushed
    // next. The tree passes to the query.
    int idx = addQueryAtom(*_qmol, qatom);
    _AtomDesc& record = _atoms.push(_neighbor_pool);
    record.label = label;
    record.star_atom = star;
    _BondDesc& bond = _bonds.push();
    bond.beg = atom;
    bond.end = idx;
    bond.type = 1;
    bond.dir = 0;
    bond.index = -1;
    _bonds.top().index = addQueryBond(*_qmol, atom, idx, new QBond(QueryMolecule::BOND_ORDER, 1));
    _atoms[atom].neighbors.add(idx);
    _atoms[idx].neighbors.add(atom);
    _atoms[idx].parent = atom;
    return idx;
}

// A chiral query atom with fewer than three neighbours gets placeholders
// (and its written hydrogen as an atom), so that its pyramid is complete.
void SmilesLoader::_addLigandsForStereo()
{
    // The loop is limited to the atoms of the text; the neighbours added below go to the end and
    // are not chiral.
    int count = _atoms.size();
    for (int i = 0; i < count; i++)
    {
        if (_atoms[i].chirality == 0)
            continue;
        int degree = _qmol->getVertex(i).degree();
        if (degree >= 3 || _isAlleneLike(i))
            continue;

        bool one_h = _atoms[i].hydrogens == 1;
        // Together with the hydrogen the atom ends with three neighbours. With one bond and a
        // written hydrogen that is 2 - 1 = 1 placeholder and the hydrogen; with one bond and no
        // hydrogen it is 3 - 1 = 2 placeholders.
        int placeholders = (one_h ? 2 : 3) - degree;
        for (int k = 0; k < placeholders; k++)
        {
            QAtom* any;
            // If the hydrogen is written, it gets its own atom and the placeholders must be
            // something else. If not, a missing neighbour may be any atom, hydrogen included.
            if (one_h)
                any = QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1));
            else
                any = QAtom::oder(QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, 1)),
                                  new QAtom(QueryMolecule::ATOM_NUMBER, 1));
            _addStereoNeighbor(i, any, 0, true);
        }
        if (one_h)
        {
            _addStereoNeighbor(i, new QAtom(QueryMolecule::ATOM_NUMBER, 1), 1, false);
            _atoms[i].hydrogens = 0;
            // The hydrogen is now an atom of the query and is matched as one, so the constraint on
            // the hydrogen count is taken out of the tree.
            _qmol->getAtom(i).removeConstraints(QueryMolecule::ATOM_TOTAL_H);
        }
    }
}

// Turns "@" and "@@" into stored centres. The written order of the neighbours is brought into the
// stored order by exchanges, and as an exchange of two neighbours mirrors the centre, their number
// has to be kept even. With ignore_errors set, most refusals just skip the atom.
void SmilesLoader::_calcStereocenters()
{
    bool ignore = stereochemistry_options.ignore_errors;
    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& atom = _atoms[i];
        if (atom.chirality == 0)
            continue;

        if (_bmol->getVertex(i).degree() == 2)
        {
            int left, right;
            int subst[4];
            bool pure_h[4];
            if (!MoleculeAlleneStereo::possibleCenter(*_bmol, i, left, right, subst, pure_h))
            {
                if (!ignore)
                    throw Error("chirality on atom %d makes no sense", i);
                continue;
            }
            // Swaps 1 and 2, so "@" starts as parity 2 and "@@" as parity 1.
            int parity = 3 - atom.chirality;
            int t[4] = {subst[0], subst[1], subst[2], subst[3]};
            // An end with just one substituent has -1 in the second place. For the comparison it
            // takes the index returned for its side, while subst itself keeps the -1 that is
            // stored.
            if (t[1] == -1)
                t[1] = left;
            if (t[3] == -1)
                t[3] = right;
            // Each end whose substituents are not in rising index order flips the parity. Two
            // flips cancel, so a molecule with both ends out of order keeps its value.
            if (t[1] < t[0])
                parity = 3 - parity;
            if (t[3] < t[2])
                parity = 3 - parity;
            // If the first of a pair is flagged, the pair is exchanged and the parity flipped with
            // it, so the described geometry stays the same. The second place must then hold a real
            // atom.
            if (pure_h[0])
            {
                if (subst[1] == -1)
                    throw Error("unexpected: subst[1] = -1");
                int tmp = subst[0];
                subst[0] = subst[1];
                subst[1] = tmp;
                parity = 3 - parity;
            }
            if (pure_h[2])
            {
                if (subst[3] == -1)
                    throw Error("unexpected: subst[3] = -1");
                int tmp = subst[2];
                subst[2] = subst[3];
                subst[3] = tmp;
                parity = 3 - parity;
            }
            _bmol->allene_stereo.add(i, left, right, subst, parity);
            continue;
        }

        // Filled in SMILES order: the preceding atom, a missing ligand if there is one, then the
        // other neighbours as written. For atom 1 of "N[C@@H](C)O" this gives 0, -1, 2, 3.
        int pyramid[4] = {-1, -1, -1, -1};
        int n = 0;
        int h = -1;
        if (atom.parent != -1)
            pyramid[n++] = atom.parent;
        // Three neighbours mean that the fourth ligand, such as the hydrogen of "[C@H]", is not an
        // atom. SMILES counts it right after the preceding atom, or first if there is none, and -1
        // takes that place.
        if (atom.neighbors.size() == 3)
        {
            h = n;
            pyramid[n++] = -1;
        }
        bool failed = false;
        for (int k = atom.neighbors.begin(); k != atom.neighbors.end(); k = atom.neighbors.next(k))
        {
            int nei = atom.neighbors[k];
            if (nei == atom.parent)
                continue;
            if (n == 4)
            {
                if (!ignore)
                    throw Error("too many bonds for chiral atom %d", i);
                failed = true;
                break;
            }
            pyramid[n++] = nei;
        }
        if (failed)
            continue;
        if (n < 3)
        {
            if (!ignore)
                throw Error("only %d bonds for chiral atom %d", n, i);
            continue;
        }
        // SMILES looks from the first neighbour towards the others; that one goes to the last
        // place and the other three keep their order. The example 0, -1, 2, 3 becomes -1, 2, 3, 0,
        // and h follows from 1 to 0.
        if (n == 4)
        {
            int first = pyramid[0];
            pyramid[0] = pyramid[1];
            pyramid[1] = pyramid[2];
            pyramid[2] = pyramid[3];
            pyramid[3] = first;
            if (h == 0)
                h = 3;
            else if (h > 0)
                h--;
        }
        if (h >= 0)
        {
            if (n != 4)
            {
                if (!ignore)
                    throw Error("implicit hydrogen not allowed with %d neighbor atoms", n - 1);
                continue;
            }
            // The missing ligand is moved to the last place step by step. In the example three
            // exchanges give 2, 3, 0, -1; as three is odd, one more exchange of the first two
            // restores the handedness and gives 3, 2, 0, -1.
            int swaps = 0;
            for (int k = h; k < 3; k++)
            {
                int tmp = pyramid[k];
                pyramid[k] = pyramid[k + 1];
                pyramid[k + 1] = tmp;
                swaps++;
            }
            if (swaps % 2 == 1)
            {
                int tmp = pyramid[0];
                pyramid[0] = pyramid[1];
                pyramid[1] = tmp;
            }
        }
        // "@@" is the mirror image of "@", which is one more exchange. The example ends as 2, 3,
        // 0, -1.
        if (atom.chirality == 2)
        {
            int tmp = pyramid[0];
            pyramid[0] = pyramid[1];
            pyramid[1] = tmp;
        }
        if (!_bmol->stereocenters.isPossibleStereocenter(i))
        {
            if (!ignore)
                throw Error("chirality not possible on atom #%d", i);
            continue;
        }
        // Centres start as absolute; the extended block may later move them into an OR or AND
        // group.
        _bmol->stereocenters.add(i, MoleculeStereocenters::STEREO_ABS, 0, pyramid);
    }
}

void SmilesLoader::_calcCisTrans()
{
    // The array is indexed by the target's bond index, which can differ from the record index, so
    // it is filled through bond.index. Bonds without a mark stay at 0.
    Array<int> dirs;
    dirs.clear_resize(_bmol->edgeEnd());
    dirs.zerofill();
    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].index >= 0)
            dirs[_bonds[i].index] = _bonds[i].dir;
    _bmol->cis_trans.buildFromSmiles(dirs.ptr());
    // Only double bonds that got a configuration from the text are marked, so the query places no
    // stereo demand on the others.
    if (_qmol != nullptr)
        for (int i = _qmol->edgeBegin(); i != _qmol->edgeEnd(); i = _qmol->edgeNext(i))
            if (_qmol->cis_trans.getParity(i) != 0)
                _qmol->setBondStereoCare(i, true);
}

// Brackets state the hydrogens in full, so "[C]" has none. Outside them the count is left to the
// molecule, except for a carbon in an aromatic ring: with two bonds, as in benzene, it has one
// hydrogen, and with three, as at a ring fusion, none. Atoms outside brackets are also set to have
// no radical.
void SmilesLoader::_setRadicalsAndHCounts()
{
    Molecule& mol = *_mol;
    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& atom = _atoms[i];
        if (!atom.brackets)
            mol.setAtomRadical(i, 0);
        if (atom.hydrogens >= 0)
            mol.setImplicitH(i, atom.hydrogens);
        else if (atom.brackets)
            mol.setImplicitH(i, 0);
        else if (atom.aromatic == 1 && atom.label == 6 && mol.getAtomAromaticity(i) == 1)
            mol.setImplicitH(i, mol.getVertex(i).degree() < 3 ? 1 : 0);
    }
}

// ---- polymer units ----

// A single bond between two atoms of the target.
int SmilesLoader::_addPolymerBond(int beg, int end)
{
    if (_mol != nullptr)
        return _mol->addBond(beg, end, 1);
    return addQueryBond(*_qmol, beg, end, new QBond(QueryMolecule::BOND_ORDER, 1));
}

// Describes one unit as an S-group and adds its copies. A count of 0 gives a repeating unit with
// star atoms at its open ends; a larger count gives a multiple group, and the unit's atoms are
// then present count times.
void SmilesLoader::_handlePolymerRepetition(int unit)
{
    BaseMolecule& mol = *_bmol;
    int count = _polymer_repetitions[unit];

    int sg_idx;
    if (count == 0)
    {
        sg_idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_SRU);
        static_cast<RepeatingUnit&>(mol.sgroups.getSGroup(sg_idx)).connectivity = 2; // head-to-tail
    }
    else
    {
        sg_idx = mol.sgroups.addSGroup(SGroup::SG_TYPE_MUL);
        static_cast<MultipleGroup&>(mol.sgroups.getSGroup(sg_idx)).multiplier = count;
    }
    SGroup& sgroup = mol.sgroups.getSGroup(sg_idx);

    int start = -1;
    int end = -1;
    for (int i = 0; i < _atoms.size(); i++)
    {
        // An "_AP" placeholder of the block may be gone.
        if (_atoms[i].polymer_index != unit || !mol.hasVertex(i))
            continue;
        sgroup.atoms.push(i);
        // parent_atoms keeps just the atoms of the text, while the group's atom list later grows
        // by the copies.
        if (count > 0)
            static_cast<MultipleGroup&>(sgroup).parent_atoms.push(i);
        if (_atoms[i].starts_polymer)
            start = i;
        if (_atoms[i].ends_polymer)
            end = i;
    }
    if (start == -1)
        throw Error("internal: polymer start not found");
    if (end == -1)
        throw Error("internal: polymer end not found");

    Array<char> in_unit;
    in_unit.clear_resize(mol.vertexEnd());
    in_unit.zerofill();
    for (int i = 0; i < sgroup.atoms.size(); i++)
        in_unit[sgroup.atoms[i]] = 1;

    int start_bond = -1;
    int end_bond = -1;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd() && e < _bonds.size(); e = mol.edgeNext(e))
    {
        const Edge& edge = mol.getEdge(e);
        bool beg_in = in_unit[edge.beg] != 0;
        bool end_in = in_unit[edge.end] != 0;
        if (beg_in && end_in)
            sgroup.bonds.push(e);
        else if (beg_in || end_in)
        {
            int inside = beg_in ? edge.beg : edge.end;
            // The unit may be left only through its start and its end, by one bond each. In a unit
            // of one atom both are the same, so the first such bond counts as the start's and the
            // second as the end's.
            if (start_bond == -1 && inside == start)
                start_bond = e;
            else if (end_bond == -1 && inside == end)
                end_bond = e;
            else
                throw Error("internal: unknown bond going from sgroup");
        }
    }

    // With just one bond to the outside, the roles are exchanged so that it is the end bond. The
    // chaining below then has to look only at end_bond.
    if (start_bond != -1 && end_bond == -1)
    {
        int tmp = start;
        start = end;
        end = tmp;
        end_bond = start_bond;
        start_bond = -1;
    }

    for (int k = 0; k < 2; k++)
    {
        std::array<Vec2f, 2>& bracket = sgroup.brackets.push();
        bracket[0].set(0, 0);
        bracket[1].set(0, 0);
    }

    if (count == 0)
    {
        // Open ends of a repeating unit get star atoms outside the unit.
        int ends[2] = {start_bond == -1 ? start : -1, end_bond == -1 ? end : -1};
        for (int k = 0; k < 2; k++)
        {
            if (ends[k] == -1)
                continue;
            int star;
            if (_mol != nullptr)
            {
                star = _mol->addAtom(Molecule::ELEM_PSEUDO);
                _mol->setPseudoAtom(star, "*");
            }
            else
                star = addQueryAtom(*_qmol, new QAtom());
            _addPolymerBond(ends[k], star);
        }
        return;
    }
    if (count == 1)
        return;

    // The copies add the unit's atoms count - 1 times.
    int unit_size = sgroup.atoms.size();
    // The product is taken in long long, so it cannot overflow before the check. Refusing here
    // comes before any copy is made.
    checkStructureAtoms<Error>(mol.vertexCount() + (long long)unit_size * (count - 1));
    _polymer_added_atoms += unit_size * (count - 1);

    AutoPtr<BaseMolecule> copy(mol.neu());
    Array<int> mapping;
    Array<int> unit_atoms;
    unit_atoms.copy(sgroup.atoms);
    copy->makeSubmolecule(mol, unit_atoms, &mapping, 0);
    // The copied atoms join the group made above, so S-groups of these two types must not come
    // along with them.
    copy->sgroups.clear(SGroup::SG_TYPE_SRU);
    copy->sgroups.clear(SGroup::SG_TYPE_MUL);

    // The count - 1 copies are gathered in one molecule by doubling, so that
    // no merge or bond removal runs once per copy over a growing molecule.
    int wanted = count - 1;
    AutoPtr<BaseMolecule> copies(mol.neu());
    Array<int> copy_starts, copy_ends; // in copies
    AutoPtr<BaseMolecule> power;
    power.reset(copy.release());
    Array<int> power_starts, power_ends; // in power
    // The mapping gives the unit's two end atoms inside the copy. They are followed through each
    // merge, because the bonds between the copies are made at the very end.
    power_starts.push(mapping[start]);
    power_ends.push(mapping[end]);
    Array<int> merged, merged2;
    while (true)
    {
        // The bits of count - 1 choose which doublings are added. For a count of 6 five copies are
        // wanted: the first turn adds 1, the unit is doubled to 2 and then to 4, and the last turn
        // adds these 4.
        if (wanted & 1)
        {
            copies->mergeWithMolecule(power.ref(), &merged, 0);
            for (int k = 0; k < power_starts.size(); k++)
            {
                copy_starts.push(merged[power_starts[k]]);
                copy_ends.push(merged[power_ends[k]]);
            }
        }
        wanted >>= 1;
        if (wanted == 0)
            break;
        AutoPtr<BaseMolecule> doubled(mol.neu());
        doubled->mergeWithMolecule(power.ref(), &merged, 0);
        doubled->mergeWithMolecule(power.ref(), &merged2, 0);
        int half = power_starts.size();
        for (int k = 0; k < half; k++)
        {
            // Both halves are derived from the old entry, so the second half is pushed before the
            // entry is overwritten with its place in the first half.
            power_starts.push(merged2[power_starts[k]]);
            power_ends.push(merged2[power_ends[k]]);
            power_starts[k] = merged[power_starts[k]];
            power_ends[k] = merged[power_ends[k]];
        }
        power.reset(doubled.release());
    }

    mol.mergeWithMolecule(copies.ref(), &merged, 0);
    // The target's S-group storage may have moved with the merge.
    SGroup& group = mol.sgroups.getSGroup(sg_idx);
    for (int v = copies->vertexBegin(); v != copies->vertexEnd(); v = copies->vertexNext(v))
        group.atoms.push(merged[v]);
    for (int e = copies->edgeBegin(); e != copies->edgeEnd(); e = copies->edgeNext(e))
    {
        const Edge& edge = copies->getEdge(e);
        // The merge reports only where the atoms went, so a copied bond is found again by its two
        // ends.
        group.bonds.push(mol.findEdgeIndex(merged[edge.beg], merged[edge.end]));
    }

    // With an end bond the copies are chained end to start between the unit
    // and the atom on the far side of that bond; without one they stay apart.
    if (end_bond != -1)
    {
        // The far atom has to be read before the bond is removed. For a unit u with a count of 3
        // in front of an atom B, the bond u-B goes and the bonds u-u1, u1-u2 and u2-B are added.
        const Edge& outside = mol.getEdge(end_bond);
        int far = outside.beg == end ? outside.end : outside.beg;
        mol.removeBond(end_bond);
        int current_end = end;
        for (int k = 0; k < copy_starts.size(); k++)
        {
            _addPolymerBond(current_end, merged[copy_starts[k]]);
            current_end = merged[copy_ends[k]];
        }
        _addPolymerBond(current_end, far);
    }
}

// ---- the extended block ----

int SmilesLoader::_readBlockNumber(bool atom)
{
    unsigned int value = _scanner.readUnsigned();
    int bound = atom ? _bmol->vertexCount() : _bmol->edgeCount();
    // The comparison is made on unsigned values, so a number beyond the int range is refused too
    // and the cast below cannot give a negative index.
    if (value >= (unsigned int)bound)
    {
        if (atom)
            throw Error("atom number %u is out of range", value);
        throw Error("bond number %u is out of range", value);
    }
    return (int)value;
}

void SmilesLoader::_skipListComma()
{
    if (!_scanner.isEOF() && _scanner.lookNext() == ',')
        _scanner.skip(1);
}

// A list has no end mark of its own: it stops at the first character that is not a digit, which
// _readOtherStuff then reads as the start of the next section. The commas between the numbers are
// optional.
bool SmilesLoader::_listGoesOn()
{
    return !_scanner.isEOF() && isAsciiDigit(_scanner.lookNext());
}

void SmilesLoader::_expectColon(const char* message)
{
    if (_scanner.readChar() != ':')
        throw Error("%s", message);
}

void SmilesLoader::_readExtendedBlock()
{
    try
    {
        _readOtherStuff();
    }
    catch (Scanner::Error&)
    {
        // A read past the end of the text is a block cut off before its
        // closing '|'; any other refusal of the scanner passes on.
        if (!_scanner.isEOF())
            throw;
        throw Error("the text ends inside the extended block (no closing '|')");
    }
}

// Reads sections by their first character until the closing '|'. Characters that open no section
// are passed over one by one, which also covers the commas between sections. The end of the text
// makes the scanner throw, and _readExtendedBlock turns that into its own message.
void SmilesLoader::_readOtherStuff()
{
    // "_AP" placeholders go only at the end, so every section counts them.
    Array<int> to_remove;
    while (true)
    {
        char c = _scanner.readChar();
        if (c == '|')
        {
            if (to_remove.size() > 0)
                _removeAttachmentPlaceholders(to_remove);
            break;
        }

        if (c == 'w')
        {
            bool ignored = false;
            if (!_scanner.isEOF() && (_scanner.lookNext() == 'U' || _scanner.lookNext() == 'D'))
            {
                _scanner.skip(1);
                ignored = true;
            }
            _expectColon("colon expected after 'w'");
            while (_listGoesOn())
            {
                if (ignored)
                    _scanner.readUnsigned();
                else
                    _markUnspecifiedStereo(_readBlockNumber(true));
                // A second number may follow the atom after a dot; it is read and dropped, since
                // the atom alone decides what is marked.
                if (!_scanner.isEOF() && _scanner.lookNext() == '.')
                {
                    _scanner.skip(1);
                    _scanner.readUnsigned();
                }
                _skipListComma();
            }
        }
        else if (c == 'a' || c == 'o' || c == '&')
        {
            int type = MoleculeStereocenters::STEREO_ABS;
            int group = 0;
            if (c == 'a')
                _expectColon("colon expected after 'a'");
            else
            {
                unsigned int number = _scanner.readUnsigned();
                // The group number is capped so that it fits the int it is stored in.
                group = number > 1000000u ? 1000000 : (int)number;
                type = c == 'o' ? MoleculeStereocenters::STEREO_OR : MoleculeStereocenters::STEREO_AND;
                _expectColon(c == 'o' ? "colon expected after 'o'" : "colon expected after '&'");
            }
            while (_listGoesOn())
            {
                int atom = _readBlockNumber(true);
                // Only the group of an existing centre changes; this section does not make a
                // centre out of an atom that the text left without one.
                if (_bmol->stereocenters.exists(atom))
                    _bmol->stereocenters.setType(atom, type, group);
                else if (!stereochemistry_options.ignore_errors)
                    throw Error("atom %d is not a stereocenter", atom);
                _skipListComma();
            }
        }
        else if (c == '^')
        {
            int digit = _scanner.readChar() - '0';
            int radical;
            if (digit == 1)
                radical = 2; // doublet
            else if (digit == 3)
                radical = 1; // singlet
            else if (digit == 4)
                radical = 3; // triplet
            else
                throw Error("unsupported radical number: %d", digit);
            _expectColon("colon expected after radical number");
            while (_listGoesOn())
            {
                int atom = _readBlockNumber(true);
                if (_mol != nullptr)
                    _mol->setAtomRadical(atom, radical);
                else
                    _qmol->resetAtom(atom, QAtom::und(_qmol->releaseAtom(atom),
                                                      new QAtom(QueryMolecule::ATOM_RADICAL, radical)));
                _skipListComma();
            }
        }
        else if (c == '$')
            _readAtomLabels(to_remove);
        else if (c == 'c' || c == 't')
        {
            if (_scanner.readChar() != ':')
                throw Error("colon expected after '%c' identifier", c);
            while (_listGoesOn())
            {
                // These numbers count bond records in the order of the text, and the record's
                // index then gives the bond in the target. Ring bonds closed with a text on both
                // sides were moved to the closing for this count.
                unsigned int record = _scanner.readUnsigned();
                if (record >= (unsigned int)_bonds.size())
                    throw Error("bond number %u is out of range", record);
                _markRingCisTrans(_bonds[record].index, c == 'c' ? 1 : 2);
                _skipListComma();
            }
        }
        else if (c == '(')
            _readCoordinates();
        else if (c == 'h')
        {
            char kind = _scanner.readChar();
            if (kind != 'a' && kind != 'b')
                throw Error("expected 'a' or 'b' after 'h', got '%c'", kind);
            if (_scanner.readChar() != ':')
                throw Error("colon expected after 'h%c'", kind);
            while (_listGoesOn())
            {
                int idx = _readBlockNumber(kind == 'a');
                if (kind == 'a')
                    _bmol->highlightAtom(idx);
                else
                    _bmol->highlightBond(idx);
                _skipListComma();
            }
        }
        else if (c == 'r')
        {
            // Puts the centres that are absolute at this point into AND group 1. Centres that an
            // earlier section gave to an OR or AND group keep it.
            MoleculeStereocenters& centres = _bmol->stereocenters;
            for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
            {
                int atom = centres.getAtomIndex(pos);
                if (centres.getType(atom) == MoleculeStereocenters::STEREO_ABS)
                    centres.setType(atom, MoleculeStereocenters::STEREO_AND, 1);
            }
        }
        // Any other character opens no section handled here.
    }
}

// For an atom on a double bond the mark means an unknown cis-trans configuration, and each of its
// double bonds is set to be ignored. Only an atom without a double bond is taken as a centre of
// unknown configuration.
void SmilesLoader::_markUnspecifiedStereo(int atom)
{
    bool double_bond = false;
    const Vertex& vertex = _bmol->getVertex(atom);
    for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
    {
        int edge = vertex.neiEdge(j);
        if (_bmol->getBondOrder(edge) == 2)
        {
            double_bond = true;
            _bmol->cis_trans.ignore(edge);
        }
    }
    if (double_bond)
        return;

    MoleculeStereocenters& centres = _bmol->stereocenters;
    if (centres.exists(atom))
    {
        // Naming the same atom twice in the block does no harm.
        if (centres.getType(atom) == MoleculeStereocenters::STEREO_ANY)
            return;
        // A centre the text already made: the centre map would refuse a
        // second entry with an error of its own.
        throw Error("atom %d is already a stereocenter", atom);
    }
    if (!centres.isPossibleStereocenter(atom))
    {
        if (!stereochemistry_options.ignore_errors)
            throw Error("chirality not possible on atom #%d", atom);
        return;
    }
    centres.add(atom, MoleculeStereocenters::STEREO_ANY, 0, false);
}

void SmilesLoader::_markRingCisTrans(int bond, int parity)
{
    markRingCisTrans(*_bmol, bond, parity, ignore_cistrans_errors);
}

void SmilesLoader::markRingCisTrans(BaseMolecule& mol, int bond, int parity, bool ignore_errors)
{
    // A bond whose configuration the block declared unknown ("w") keeps
    // none, wherever the two marks stand: its substituents are not restored,
    // and a parity would refer to none.
    if (mol.cis_trans.isIgnored(bond))
        return;
    // With errors ignored, a bond that cannot have a cis-trans configuration is left as it is,
    // before its substituents are touched.
    if (ignore_errors && !MoleculeCisTrans::isGeomStereoBond(mol, bond, nullptr, false))
        return;
    // The substituents have to be restored first, because the parity refers to their order.
    mol.cis_trans.restoreSubstituents(bond);
    // A missing second substituent is -1 and changes nothing. With the substituents 5, 2, 7, -1
    // the first end is out of order, so "c" (1) is stored as 2. If both ends are out of order, the
    // two flips cancel.
    const int* subst = mol.cis_trans.getSubstituents(bond);
    // The mark relates the lower-numbered substituents of the two ends.
    if (subst[1] != -1 && subst[1] < subst[0])
        parity = 3 - parity;
    if (subst[3] != -1 && subst[3] < subst[2])
        parity = 3 - parity;
    mol.cis_trans.setParity(bond, parity);
}

// An "_AP" placeholder stands for the fragment's attachment: its bond
// becomes the neighbour's attachment point, which counts into the
// neighbour's connectivity as the bond did. So the neighbour keeps the
// hydrogens its text gave (a bracket atom's count, an aromatic "c"'s) or,
// where the text gave none, finds them again with the attachment point;
// it does not take the placeholder's bond as hydrogens, as an atom whose
// substituent is cut off does.
void SmilesLoader::_removeAttachmentPlaceholders(const Array<int>& placeholders)
{
    if (_mol == nullptr)
    {
        _bmol->removeAtoms(placeholders);
        return;
    }
    Molecule& mol = *_mol;
    POOLED_LOCAL(Array<int>, neighbours);
    POOLED_LOCAL(Array<int>, hydrogens);
    neighbours.clear();
    hydrogens.clear();
    for (int i = 0; i < placeholders.size(); i++)
    {
        const Vertex& vertex = mol.getVertex(placeholders[i]);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int nei = vertex.neiVertex(j);
            // An atom bonded to two placeholders is listed once. Placeholders themselves are about
            // to go, and pseudo-atoms, R-sites and template atoms are passed over.
            if (placeholders.find(nei) >= 0 || neighbours.find(nei) >= 0 || mol.isPseudoAtom(nei) ||
                mol.isRSite(nei) || mol.isTemplateAtom(nei))
                continue;
            neighbours.push(nei);
            // The count is read while the placeholder's bond still exists, as the removal could
            // change it; -1 notes that none was set, and the count is then reset to be found anew.
            hydrogens.push(mol.isImplicitHSet(nei) ? mol.getImplicitH(nei) : -1);
        }
    }
    mol.removeAtoms(placeholders);
    for (int i = 0; i < neighbours.size(); i++)
    {
        if (hydrogens[i] >= 0)
            mol.setImplicitH(neighbours[i], hydrogens[i]);
        else
            mol.resetImplicitH(neighbours[i]);
    }
}

// The section has one label for each atom, parted by ';' and ended by '$', and a label may be
// empty. For three atoms "$;;_R1$" leaves the first two as they are and makes the third an R-site.
void SmilesLoader::_readAtomLabels(Array<int>& to_remove)
{
    int count = _bmol->vertexCount();
    Array<char> label;
    for (int i = 0; i < count; i++)
    {
        label.clear();
        char end;
        while (true)
        {
            if (_scanner.isEOF())
                throw Error("end of input while reading $...$ block");
            end = _scanner.readChar();
            if (end == ';' || end == '$')
                break;
            // A label is kept as a C string: one holding a zero byte would
            // be cut there and name another atom.
            if (end == 0)
                throw Error("the label of atom %d holds a zero byte", i);
            label.push(end);
        }
        // A '$' must come exactly with the last atom's label, and a ';' before it; any other count
        // is refused.
        if (end == '$' && i < count - 1)
            throw Error("only %d atoms found in pseudo-atoms $...$ block", i + 1);
        if (end == ';' && i == count - 1)
            throw Error("extra ';' in pseudo-atoms $...$ block");
        label.push(0);
        _applyAtomLabel(i, label, to_remove);
    }
}

namespace
{

// Reads the decimal number at text[pos] (at least one digit), kept in range.
bool readLabelNumber(const Array<char>& text, int& pos, int& value)
{
    if (!isAsciiDigit(text[pos]))
        return false;
    value = 0;
    while (isAsciiDigit(text[pos]))
    {
        // Digits beyond the cap are passed over but not added, so the value stays below ten
        // million and cannot overflow. The zero at the end of the label stops the loop.
        if (value < 1000000)
            value = value * 10 + (text[pos] - '0');
        pos++;
    }
    return true;
}

} // namespace

void SmilesLoader::_applyAtomLabel(int atom, Array<char>& label, Array<int>& to_remove)
{
    int length = label.size() - 1;
    if (length == 0)
        return;

    int pos = 2;
    int number;
    // The tests run from left to right, so a "_R" without a digit behind it falls through and is
    // treated as an ordinary label.
    if (length >= 3 && strncmp(label.ptr(), "_R", 2) == 0 && readLabelNumber(label, pos, number))
    {
        if (_qmol != nullptr)
            _qmol->resetAtom(atom, new QAtom(QueryMolecule::ATOM_RSITE, 0));
        while (true)
        {
            _bmol->allowRGroupOnRSite(atom, number);
            if (label[pos] != ',' || strncmp(label.ptr() + pos + 1, "_R", 2) != 0)
                break;
            // Steps over ",_R" to the next number. In "_R1,_R2" pos is 3 after the first number
            // and 6 here, and the atom allows both R-groups.
            pos += 3;
            if (!readLabelNumber(label, pos, number))
                break;
        }
        return;
    }

    pos = 3;
    if (length >= 4 && strncmp(label.ptr(), "_AP", 3) == 0 && readLabelNumber(label, pos, number))
    {
        // A compact record keeps the order in one byte.
        if (number < 1 || number > 255)
            throw Error("invalid attachment point order: %d", number);
        const Vertex& vertex = _bmol->getVertex(atom);
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            _bmol->addAttachmentPoint(number, vertex.neiVertex(j));
        // A block may hold more than one label section, so the same atom can come here twice; it
        // must be listed for removal once.
        if (to_remove.find(atom) < 0)
            to_remove.push(atom);
        return;
    }

    // A "_p" or "_e" at the end is not part of the name, so "Q_e" is read as "Q". The length test
    // leaves at least one character of the label.
    if (length >= 3 && label[length - 2] == '_' && (label[length - 1] == 'p' || label[length - 1] == 'e'))
    {
        length -= 2;
        label[length] = 0;
    }
    if (_mol != nullptr)
        _mol->setPseudoAtom(atom, label.ptr());
    else
        _setQueryLabel(atom, label.ptr());
}

namespace
{

const char* const HALOGENS[] = {"F", "Cl", "Br", "I", "At"};
const char* const NON_METALS[] = {"C", "N", "O", "F", "P", "S", "Cl", "Se", "Br", "I", "At", "He", "Ne", "Ar", "Kr", "Xe", "Rn"};

QAtom* elementLeaf(const char* symbol)
{
    return new QAtom(QueryMolecule::ATOM_NUMBER, Element::fromString(symbol));
}

// One of the elements (an OR node), optionally with hydrogen.
QAtom* oneOf(const char* const* symbols, int count, bool hydrogen)
{
    QAtom* result = new QAtom();
    result->type = QueryMolecule::OP_OR;
    for (int i = 0; i < count; i++)
        result->children.add(elementLeaf(symbols[i]));
    if (hydrogen)
        result->children.add(elementLeaf("H"));
    return result;
}

// None of the elements (an AND node of negated leaves), optionally nor hydrogen.
QAtom* noneOf(const char* const* symbols, int count, bool hydrogen)
{
    QAtom* result = new QAtom();
    result->type = QueryMolecule::OP_AND;
    for (int i = 0; i < count; i++)
        result->children.add(QAtom::nicht(elementLeaf(symbols[i])));
    if (hydrogen)
        result->children.add(QAtom::nicht(elementLeaf("H")));
    return result;
}

} // namespace

// A block label of a query atom: the atom classes replace the whole tree,
// any other text replaces only the element constraints.
void SmilesLoader::_setQueryLabel(int atom, const char* label)
{
    const int halogens = (int)(sizeof(HALOGENS) / sizeof(HALOGENS[0]));
    const int non_metals = (int)(sizeof(NON_METALS) / sizeof(NON_METALS[0]));
    QAtom* replacement = nullptr;
    // An H at the end of a class name lets hydrogen match as well: "Q" excludes hydrogen and
    // carbon, "QH" just carbon. "M" excludes the listed non-metals and hydrogen, while "MH" allows
    // hydrogen. "AH" gets an empty tree, which restricts nothing.
    if (strcmp(label, "Q") == 0)
    {
        const char* const carbon_h[] = {"H", "C"};
        replacement = noneOf(carbon_h, 2, false);
    }
    else if (strcmp(label, "QH") == 0)
        replacement = QAtom::nicht(elementLeaf("C"));
    else if (strcmp(label, "AH") == 0)
        replacement = new QAtom();
    else if (strcmp(label, "X") == 0)
        replacement = oneOf(HALOGENS, halogens, false);
    else if (strcmp(label, "XH") == 0)
        replacement = oneOf(HALOGENS, halogens, true);
    else if (strcmp(label, "M") == 0)
        replacement = noneOf(NON_METALS, non_metals, true);
    else if (strcmp(label, "MH") == 0)
        replacement = noneOf(NON_METALS, non_metals, false);

    if (replacement != nullptr)
    {
        _qmol->resetAtom(atom, replacement);
        return;
    }
    // The old tree is taken out, loses its element, and goes back joined with the label, so a
    // charge or an isotope written in the text is still asked for.
    QAtom* old = _qmol->releaseAtom(atom);
    old->removeConstraints(QueryMolecule::ATOM_NUMBER);
    _qmol->resetAtom(atom, QAtom::und(old, new QAtom(QueryMolecule::ATOM_PSEUDO, label)));
}

void SmilesLoader::_readCoordinates()
{
    // There must be one entry for each atom, in index order, with ';' between them and ')' after
    // the last.
    int count = _bmol->vertexCount();
    for (int i = 0; i < count; i++)
    {
        float x = _scanner.readFloat();
        if (_scanner.readChar() != ',')
            throw Error("expected comma after X coordinate");
        float y = _scanner.readFloat();
        float z = 0;
        int next = _scanner.isEOF() ? -1 : _scanner.lookNext();
        if (next == ',')
        {
            _scanner.skip(1);
            // The second comma may stand without a number, as in "(0,0,;1.5,0,)", and z is then 0,
            // just as when the comma is missing too.
            next = _scanner.isEOF() ? -1 : _scanner.lookNext();
            if (next != ';' && next != ')')
                z = _scanner.readFloat();
        }
        else if (next != ';' && next != ')')
            throw Error("expected comma after Y coordinate");
        _bmol->setAtomXyz(i, x, y, z);

        if (i < count - 1 && _scanner.readChar() != ';')
            throw Error("expected ';' after coordinates");
    }
    if (_scanner.readChar() != ')')
        throw Error("expected ')' after coordinates");
    _bmol->has_xyz = true;

    // Wedges that express the stereo from the new coordinates.
    _bmol->stereocenters.markBonds();
    _bmol->allene_stereo.markBonds();
}

void SmilesLoader::_readName()
{
    // The name is what remains of the line after the molecule text and the extended block. If
    // nothing remains, the name is left as it is.
    _scanner.skipSpace();
    if (_scanner.isEOF())
        return;
    _scanner.readLine(_bmol->name, true);
}

} // namespace tarvic
