/*
 * Turns SMILES text read from a scanner into a Molecule in two stages. _parseMolecule first walks
 * the text once and fills plain records: _atoms, _bonds, the open rings in _cycles and the polymer
 * repeat counts. _loadParsedMolecule then adds atoms and bonds in record order, so that a record's
 * position is also its index in the cleared molecule, and derives aromatic orders, hydrogen counts
 * and stereo from them. The extended block between '|' marks comes after that, because its
 * sections refer to atoms, bonds and stereocentres that must exist by then. Query-only syntax such
 * as '&' or '~' is refused with an Error.
 */
#include "molecule/src/smiles_loader.h"

#include <string.h>

#include "graph/cycle_basis.h"
#include "io/scanner.h"
#include "molecule/src/element.h"
#include "molecule/src/molecule_allene_stereo.h"
#include "molecule/src/molecule_cis_trans.h"
#include "molecule/src/molecule.h"

namespace tarvic
{

namespace
{

// ASCII classes only: the text comes from outside and no locale may change
// what counts as a letter, digit or blank.
bool isAsciiSpace(int c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed. The
    // first such character ends the molecule text.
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
    // strchr also finds the terminating zero of its set, so 0 must be refused first; -1, the value
    // used for the end of input, is no character either.
    return c != 0 && c != -1 && strchr("-=#:@!;,&~?/\\", c) != nullptr;
}

bool nextIn(const Array<char>& text, int pos, const char* set)
{
    // False past the end of the text, so callers can look one character ahead without their own
    // bounds check. The zero is excluded because strchr would match it with the end of the set.
    return pos < text.size() && text[pos] != 0 && strchr(set, text[pos]) != nullptr;
}

// The highest element number of the table; "#" n must name one of them.
const int MAX_ELEMENT = 118;

} // namespace

SmilesLoader::_AtomDesc::_AtomDesc()
    : parent(-1), label(0), isotope(0), charge(0), hydrogens(-1), chirality(0), aromatic(0), aam(0),
      aam_ignorable(false), brackets(false), star_atom(false), starts_polymer(false), ends_polymer(false),
      polymer_index(-1), rsite_num(0)
{
}

// Holds the place of a ring bond whose other atom is not known yet, as the negated ring number.
// closure later puts the atom in that same slot, so neighbors keeps the written order that
// _calcStereocenters depends on. Numbers below 1 are refused because -0 would read as atom 0.
void SmilesLoader::_AtomDesc::pending(int n)
{
    if (n < 1)
        throw Error("cycle number %d is not allowed", n);
    neighbors.push(-n);
}

void SmilesLoader::_AtomDesc::closure(int n, int atom)
{
    if (n < 1)
        throw Error("cycle number %d is not allowed", n);
    int pos = neighbors.find(-n);
    if (pos >= 0)
        neighbors[pos] = atom;
}

SmilesLoader::SmilesLoader(Scanner& scanner)
    : ignorable_aam(nullptr), inside_reaction_smiles(false), smarts_mode(false),
      ignore_closing_bond_direction_mismatch(false), ignore_cistrans_errors(false), ignore_bad_valence(false),
      _scanner(scanner), _paren_depth(0), _component_count(0), _inside_component(false), _bmol(nullptr),
      _qmol(nullptr), _mol(nullptr)
{
}

SmilesLoader::~SmilesLoader()
{
    _atoms.clear();
}

void SmilesLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _bmol = &mol;
    _mol = &mol;
    _qmol = nullptr;
    _loadMolecule();
    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
}

void SmilesLoader::_loadMolecule()
{
    _atoms.clear();
    _bonds.clear();
    _polymer_repetitions.clear();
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
    _cycles.clear();
    _atom_stack.clear();
    _pending_bond_texts.clear();

    // True at the start and after each '.': the next atom then gets no bond to a predecessor.
    bool first_atom = true;
    bool inside_unit = false;
    Array<char> bond_text;
    Array<char> atom_text;

    while (!_scanner.isEOF())
    {
        int c = _scanner.lookNext();
        if (isAsciiSpace(c))
            break;

        // A ring number directly after an atom has no bond text; one written after a bond symbol
        // is met further down, once that text is read.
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
            if (!smarts_mode || _paren_depth != 0)
            {
                // Dropping the last atom cuts the chain but keeps the branch points below it. In
                // C(N.O)F the stack goes from C, N to C, then to C, O; the ')' removes O and F
                // still bonds to C.
                if (_atom_stack.size() > 0)
                    _atom_stack.pop();
            }
            else
            {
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
                // The branch point is pushed a second time. The first atom of the branch replaces
                // the copy, and ')' removes the branch's last atom, which leaves the original on
                // top: in C(N)O the oxygen bonds to C, not to N.
                _atom_stack.push(_atom_stack.top());
            }
            else
            {
                // In SMARTS, a '(' where a component would begin opens a component group instead
                // of a branch; such a group cannot stand inside other parentheses.
                if (_paren_depth > 0)
                    throw Error("hierarchical component-level grouping is not allowed");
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
            _paren_depth--;
            _atom_stack.pop();
            continue;
        }

        // A bond (unless this is the first atom of a component), then an atom.
        int bond_idx = -1;
        if (!first_atom)
        {
            // The record is made before its far end is known: end stays -1 until an atom or a ring
            // closure fills it, and type -1 means that no order was written.
            _BondDesc& bond = _bonds.push();
            bond.beg = _atom_stack.top();
            bond.end = -1;
            bond.type = -1;
            bond.dir = 0;
            bond.index = -1;
            bond_idx = _bonds.size() - 1;
        }

        bond_text.clear();
        while (!_scanner.isEOF() && isBondChar(_scanner.lookNext()))
            bond_text.push(_scanner.readChar());

        if (bond_text.size() > 0)
        {
            if (bond_idx >= 0)
                _readBond(bond_text, _bonds[bond_idx]);
            else
            {
                // A bond written before the first atom of a component has
                // nothing to start from; it is checked and dropped.
                _BondDesc scratch = {-1, -1, -1, 0, -1};
                _readBond(bond_text, scratch);
            }
        }
        // Ring-closure texts are compared without their directions: a
        // direction mark after an aromatic atom leaves the order open ("?").
        for (int i = 0; i < bond_text.size(); i++)
            if (bond_text[i] == '/' || bond_text[i] == '\\')
            {
                if (bond_text.size() == 1 && bond_idx >= 0 && _atoms[_bonds[bond_idx].beg].aromatic == 1)
                {
                    bond_text[i] = '?';
                    _bonds[bond_idx].type = -1;
                }
                else
                    bond_text[i] = '-';
            }

        // In C=1CCCCC1 the '=' belongs to the ring bond, not to a chain bond. The record just
        // pushed is handed to _ringBondWithText, and the loop goes on without adding an atom, so
        // the next bond still starts from the same atom.
        if (bond_text.size() > 0 && bond_idx >= 0 && !_scanner.isEOF() &&
            (isAsciiDigit(_scanner.lookNext()) || _scanner.lookNext() == '%'))
        {
            int number;
            _readRingNumber(number);
            _ringBondWithText(number, bond_text);
            continue;
        }

        _atoms.push();
        int atom_idx = _atoms.size() - 1;
        if (bond_idx >= 0)
            _bonds[bond_idx].end = atom_idx;

        atom_text.clear();
        bool brackets = false;
        if (_scanner.lookNext() == '[')
        {
            _scanner.skip(1);
            brackets = true;
            int depth = 1;
            // Brackets are counted so that a bracket atom inside a recursive expression does not
            // end the outer one. The outer pair itself is left out of atom_text.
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
            // Outside brackets Br and Cl are the only two-letter symbols taken together; any other
            // second letter is left for the next turn of the loop.
            if ((first == 'B' && next == 'r') || (first == 'C' && next == 'l'))
                atom_text.push(_scanner.readChar());
        }

        _readAtom(atom_text, brackets, _atoms[atom_idx]);
        _atoms[atom_idx].brackets = brackets;

        if (bond_idx >= 0)
        {
            int beg = _bonds[bond_idx].beg;
            // Both atoms record each other in the order of the text, with the parent first for the
            // new atom; _calcStereocenters reads chirality from this order.
            _atoms[beg].neighbors.push(atom_idx);
            _atoms[atom_idx].neighbors.push(beg);
            _atoms[atom_idx].parent = beg;

            // Unit membership passes along the bond, except past the unit's
            // end atom (its branches still belong to the unit).
            const _AtomDesc& from = _atoms[beg];
            if (from.polymer_index >= 0)
            {
                // '(' has just duplicated the top, so two equal entries mean that this atom starts
                // a branch. In C{-}CC{+n}(F)O the fluorine joins the unit that the third carbon
                // ends, while the oxygen does not.
                bool branch_start = _atom_stack.size() >= 2 && _atom_stack.top() == _atom_stack.top(1);
                if (!from.ends_polymer || branch_start)
                    _atoms[atom_idx].polymer_index = from.polymer_index;
            }
        }

        // The new atom takes its predecessor's place as the end of the chain. After a '.' the
        // predecessor is already gone, and popping again would lose a branch point.
        if (!first_atom)
            _atom_stack.pop();
        _atom_stack.push(atom_idx);
        first_atom = false;

        while (!_scanner.isEOF() && _scanner.lookNext() == '{')
        {
            _handleCurlyBrace(_atoms[atom_idx], inside_unit);
            // The start mark is read after the atom, so its unit number is set here; the end mark
            // sets its own in _handleCurlyBrace, where inside_unit has just become false.
            if (inside_unit)
                _atoms[atom_idx].polymer_index = _polymer_repetitions.size() - 1;
        }
    }

    // Catches rings opened without bond text. One opened with a text keeps beg at -1, but its bond
    // has no end and is refused in _loadParsedMolecule.
    for (int i = 0; i < _cycles.size(); i++)
        if (_cycles[i].beg >= 0)
            throw Error("cycle %d not closed", i);

    if (inside_unit)
        throw Error("polymer not closed");
}

void SmilesLoader::_readRingNumber(int& number)
{
    if (_scanner.lookNext() == '%')
    {
        _scanner.skip(1);
        // '%' takes two characters, so %123 is ring 12 followed by ring 3.
        number = _scanner.readIntFix(2);
    }
    else
        number = _scanner.readChar() - '0';

    // Numbers below 1 (0, or a negative "%" number) name no ring.
    if (number < 1)
        throw Error("cycle number %d is not allowed", number);
    // Slots are created up to the number, so _cycles is indexed by the ring number itself and slot
    // 0 stays unused.
    while (_cycles.size() <= number)
        _cycles.push().clear();
}

// A ring slot is in one of three states: free, opened by an atom without text (beg set), or opened
// by a bond with text (pending_bond set). Seeing the number again closes the ring and frees the
// slot, so C1CC1C1CC1 can use 1 twice.
void SmilesLoader::_closeWithoutText(int number)
{
    int current = _atom_stack.top();
    _CycleDesc& cycle = _cycles[number];

    if (cycle.beg >= 0)
    {
        _BondDesc& bond = _bonds.push();
        bond.beg = current;
        bond.end = cycle.beg;
        bond.type = -1;
        bond.dir = 0;
        bond.index = -1;
        _atoms[current].neighbors.push(cycle.beg);
        _atoms[cycle.beg].closure(number, current);
        cycle.clear();
    }
    else if (cycle.pending_bond >= 0)
    {
        // The bond was written at the opening, so its record already holds the order and
        // direction, and only the far end is filled in.
        _BondDesc& bond = _bonds[cycle.pending_bond];
        bond.end = current;
        _atoms[current].neighbors.push(bond.beg);
        _atoms[bond.beg].closure(number, current);
        cycle.clear();
    }
    else
    {
        cycle.beg = current;
        cycle.pending_bond = -1;
        _atoms[current].pending(number);
    }
}

void SmilesLoader::_ringBondWithText(int number, const Array<char>& bond_text)
{
    int current = _atom_stack.top();
    int last = _bonds.size() - 1;
    _CycleDesc& cycle = _cycles[number];

    if (cycle.beg >= 0)
    {
        // The opening had no text, so the bond written here describes the ring bond and keeps its
        // own record.
        _bonds[last].end = cycle.beg;
        _atoms[cycle.beg].closure(number, current);
        _atoms[current].neighbors.push(cycle.beg);
        cycle.clear();
    }
    else if (cycle.pending_bond >= 0)
    {
        int pending_idx = cycle.pending_bond;
        _BondDesc& pending = _bonds[pending_idx];
        const _BondDesc& closing = _bonds[last];

        // The same bond seen from its two ends has opposite marks, so equal directions contradict
        // each other. Otherwise pending.dir becomes the opposite of the closing one: a closing '\'
        // (2) gives 3 - 2 = 1, which is '/' seen from the opening atom.
        if (closing.dir > 0)
        {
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
            // Direction marks were replaced in both texts before, so '/' and '\' at the two ends
            // of one ring bond can match here, while C=1CCCCC-1 is refused.
            int length = (int)strlen(opening_text);
            if (length != bond_text.size() || memcmp(opening_text, bond_text.ptr(), length) != 0)
                throw Error("cycle %d: closing bond description %.*s does not match pending bond description %s", number,
                            bond_text.size(), bond_text.ptr(), opening_text);
        }

        pending.end = current;
        _atoms[current].neighbors.push(pending.beg);
        _atoms[pending.beg].closure(number, current);

        // The ring bond's record moves to where the closing was written.
        _BondDesc moved = pending;
        _bonds[last] = moved;
        _bonds.remove(pending_idx, 1);
        // Removing a record shifts all later ones down by one, so every other open ring that
        // points past it has to follow. With rings pending at bonds 2 and 5, closing the first
        // moves the second to 4.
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
        stored.push(0);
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
    int kind = _parseCurly(curly, repetitions);
    if (kind == 1)
    {
        if (inside_unit)
            throw Error("nested polymers not allowed");
        inside_unit = true;
        atom.starts_polymer = true;
        // A place for the count is kept from the start, so atoms of the unit can use its index
        // before the count is known. The end mark fills it in.
        _polymer_repetitions.push(0);
    }
    else if (kind == 2)
    {
        if (!inside_unit)
            throw Error("misplaced polymer ending");
        inside_unit = false;
        _polymer_repetitions.top() = repetitions;
        atom.polymer_index = _polymer_repetitions.size() - 1;
        atom.ends_polymer = true;
    }
}

int SmilesLoader::_parseCurly(const Array<char>& text, int& repetitions)
{
    // Returns 1 for a unit's start, 2 for its end and 0 for any other accepted text, which the
    // caller passes over. '+n' alone is an end with count 0.
    if (text.size() == 1 && text[0] == '-')
        return 1;
    if (text.size() >= 2 && text[0] == '+')
    {
        if (text[1] == 'r')
            throw Error("ring repeating units not supported");
        if (text[1] == 'n')
        {
            repetitions = 0;
            if (text.size() > 2 && text[2] == 'n')
            {
                // "+nn=3": the count follows the character after the second "n".
                int from = 4;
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

void SmilesLoader::_readAtomLogic(const Array<char>& text)
{
    if (text.size() == 0)
        throw Error("empty atom?");

    // Operators inside a recursive SMARTS belong to it: mask "$(...)".
    Array<char> masked;
    // The mask keeps the length and hides the inside: $(C,N) becomes ^(^^^). As _readAtom refuses
    // '$' anyway, this only decides which error is reported: the one about recursive SMARTS, not
    // the one about ','.
    masked.copy(text);
    for (int i = 0; i < masked.size(); i++)
    {
        if (masked[i] != '$')
            continue;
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

    // The target here is always a plain molecule: every logic operator is a
    // query form.
    if (masked.find(';') >= 0)
        throw Error("';' is allowed only for query molecules");
    if (masked.find(',') >= 0)
        throw Error("',' is allowed only for query molecules");
    if (masked.find('&') >= 0)
        throw Error("'&' is allowed only for query molecules");
}

// Reads the atom text symbol by symbol and fills the record. element_position is true at the start
// of a bracket atom and survives only an isotope number; it decides what an H means. In [2H] the H
// is the element, in [nH] a hydrogen count of 1. An H outside brackets sets only a count and is
// refused later as an atom without a label.
void SmilesLoader::_readAtom(const Array<char>& text, bool element_position, _AtomDesc& record)
{
    _readAtomLogic(text);

    BufferScanner scanner(text.ptr(), text.size());
    bool element_given = false;

    while (!scanner.isEOF())
    {
        int pos = (int)scanner.tell();
        char c = text[pos];
        int element = -1;
        int aromaticity = 0;
        bool isotope_read = false;

        if (c == '!')
            throw Error("'!' is allowed only within queries");
        else if (c == '$')
        {
            if (!nextIn(text, pos + 1, "("))
                throw Error("'$' must be followed by '('");
            throw Error("recursive SMARTS is allowed only for queries");
        }
        else if (isAsciiDigit(c))
        {
            record.isotope = (int)scanner.readUnsigned();
            isotope_read = true;
        }
        else if (c == 'H')
        {
            scanner.skip(1);
            // He, Hs, Hf, Ho and Hg are tried before hydrogen itself.
            if (nextIn(text, pos + 1, "esfog"))
                element = Element::fromTwoChars('H', scanner.readChar());
            else if (element_position)
                element = 1;
            else
            {
                int count = 1;
                if (nextIn(text, pos + 1, "0123456789"))
                    count = (int)scanner.readUnsigned();
                record.hydrogens = count;
            }
        }
        else if (c == 'A' && !nextIn(text, pos + 1, "lrsgutcm"))
            throw Error("'A' specifier is allowed only for query molecules");
        else if (c == 'R' && !nextIn(text, pos + 1, "buhenafg"))
        {
            scanner.skip(1);
            if (nextIn(text, pos + 1, "0123456789"))
            {
                // R with a number is an R-site, tied to that R-group once the atoms exist; the
                // letters excluded above begin symbols such as Ru or Rb.
                record.label = Molecule::ELEM_RSITE;
                record.rsite_num = (int)scanner.readUnsigned();
            }
        }
        else if (c == 'D' && !nextIn(text, pos + 1, "bsy"))
            throw Error("'D' specifier is allowed only for query molecules");
        else if (c == 'X' && !nextIn(text, pos + 1, "e"))
            throw Error("'X' specifier is allowed only for query molecules");
        else if (c == '*')
        {
            scanner.skip(1);
            record.star_atom = true;
            // [*] and, outside reactions, [*:1] become R-sites. A bare * is no bracket atom, so it
            // becomes a pseudo-atom, which _loadParsedMolecule names A.
            bool alone = text.size() == 1 && !smarts_mode;
            bool mapped = nextIn(text, pos + 1, ":") && !inside_reaction_smiles;
            if (element_position && (alone || mapped))
                record.label = Molecule::ELEM_RSITE;
            else
                record.label = Molecule::ELEM_PSEUDO;
        }
        else if (c == '#')
        {
            scanner.skip(1);
            unsigned int number = scanner.readUnsigned();
            // Compared unsigned before the cast, so an oversized number is refused and cannot turn
            // into a negative element.
            if (number < 1 || number > (unsigned int)MAX_ELEMENT)
                throw Error("bad element number: %u", number);
            element = (int)number;
        }
        else if (c == 'b' || c == 'c' || c == 'n' || c == 'o' || c == 'p')
        {
            scanner.skip(1);
            // Lower case means aromatic; the element itself is looked up by the capital letter.
            element = Element::fromChar((char)(c - 'a' + 'A'));
            aromaticity = 1;
        }
        else if (c == 'a')
        {
            if (!nextIn(text, pos + 1, "s"))
                throw Error("'a' specifier is allowed only for query molecules");
            scanner.skip(2);
            element = Element::fromString("As");
            aromaticity = 1;
        }
        else if (c == 's')
        {
            scanner.skip(1);
            if (nextIn(text, pos + 1, "e"))
            {
                scanner.skip(1);
                element = Element::fromString("Se");
            }
            else if (nextIn(text, pos + 1, "i"))
            {
                scanner.skip(1);
                element = Element::fromString("Si");
            }
            else
                element = Element::fromString("S");
            aromaticity = 1;
        }
        else if (c == 't')
        {
            if (!nextIn(text, pos + 1, "e"))
                throw Error("invalid character within atom description: '%c'", c);
            scanner.skip(2);
            element = Element::fromString("Te");
            aromaticity = 1;
        }
        else if (c == 'h')
            throw Error("'h' specifier is not supported");
        else if (c == 'r')
            throw Error("'r' specifier is allowed only for query molecules");
        else if (c == 'v')
            throw Error("'v' specifier is allowed only for query molecules");
        else if (c == 'x')
            throw Error("'x' specifier is allowed only for query molecules");
        else if (isAsciiLower(c))
            throw Error("unrecognized lowercase symbol: %c", c);
        else if (isAsciiUpper(c))
        {
            scanner.skip(1);
            int two = -1;
            if (pos + 1 < text.size() && isAsciiLower(text[pos + 1]))
            {
                // Cn stands for copernicium only where an element is expected; elsewhere the C is
                // taken alone.
                bool copernicium = c == 'C' && text[pos + 1] == 'n';
                if (!copernicium || element_position)
                    two = Element::fromTwoChars2(c, text[pos + 1]);
            }
            // When the two letters name no element, only the capital is consumed and the next
            // letter is read as a new symbol.
            if (two > 0)
            {
                scanner.skip(1);
                element = two;
                if (smarts_mode && (two == Element::fromString("As") || two == Element::fromString("Se")))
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
            if (nextIn(text, pos + 1, "0123456789"))
            {
                // Kept in range so that no sign change can overflow.
                unsigned int value = scanner.readUnsigned();
                int magnitude = value > 1000000u ? 1000000 : (int)value;
                record.charge = sign * magnitude;
            }
            else
            {
                int count = 1;
                // Repeated signs add up: '++' gives 2, the same as '+2'.
                while (!scanner.isEOF() && scanner.lookNext() == c)
                {
                    scanner.skip(1);
                    count++;
                }
                record.charge = sign * count;
            }
        }
        else if (c == ':')
        {
            scanner.skip(1);
            if (nextIn(text, pos + 1, "?"))
                throw Error("ignorable AAM numbers are allowed only for queries");
            record.aam = (int)scanner.readUnsigned();
        }
        else
            throw Error("invalid character within atom description: '%c'", c);

        if (element != -1)
        {
            // Catches texts such as [CN], which would otherwise keep only the last element.
            if (element_given)
                throw Error("two element labels for one atom");
            element_given = true;
            record.label = element;
        }
        if (aromaticity == 1)
            record.aromatic = 1;
        if (!isotope_read)
            element_position = false;
    }
}

void SmilesLoader::_readBond(const Array<char>& text, _BondDesc& record)
{
    if (text.find(';') >= 0)
        throw Error("';' is allowed only within queries");
    if (text.find(',') >= 0)
        throw Error("',' is allowed only within queries");
    if (text.find('&') >= 0)
        throw Error("'&' is allowed only within queries");
    _readBondSub(text, record);
}

void SmilesLoader::_readBondSub(const Array<char>& text, _BondDesc& record)
{
    for (int i = 0; i < text.size(); i++)
    {
        char c = text[i];
        if (c == '-')
            record.type = 1;
        else if (c == '=')
            record.type = 2;
        else if (c == '#')
            record.type = 3;
        else if (c == ':')
            record.type = 4;
        else if (c == '/' || c == '\\')
        {
            // Directions are 1 for '/' and 2 for '\', so 3 - dir is always the opposite one. A
            // direction implies a single bond.
            int dir = c == '/' ? 1 : 2;
            if (record.dir == 3 - dir)
                throw Error("Specificiation of both cis- and trans- bond restriction is not supported yet.");
            record.type = 1;
            record.dir = dir;
        }
        else if (c == '~')
            throw Error("'~' any bond is allowed only for queries");
        else if (c == '@')
            throw Error("'@' ring bond is allowed only for queries");
        else if (c == '!')
            throw Error("'!' is allowed only within queries");
        else
            throw Error("Character #%d is unexpected during bond parsing", (int)(unsigned char)c);
    }
}

// ---- building the molecule ----

void SmilesLoader::_loadParsedMolecule()
{
    Molecule& mol = *_mol;

    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& atom = _atoms[i];
        if (atom.label == 0)
            throw Error("atom without a label");
        int idx = mol.addAtom(atom.label);
        mol.setAtomCharge(idx, atom.charge);
        mol.setAtomIsotope(idx, atom.isotope);
    }
    for (int i = 0; i < _bonds.size(); i++)
    {
        _BondDesc& bond = _bonds[i];
        // end is still -1 when a ring opened with a bond text was never closed.
        if (bond.end == -1)
            throw Error("probably pending bond %d not closed", i);
        // An unwritten order goes in as -1; outside SMARTS mode _markAromaticBonds then makes it 4
        // or 1.
        bond.index = mol.addBond_Silent(bond.beg, bond.end, bond.type);
    }

    if (!smarts_mode)
        _markAromaticBonds();

    // The hydrogens must be atoms before _setRadicalsAndHCounts runs, as it copies the count that
    // this step lowers to 0. Aromatic orders come earlier still, because the count of an aromatic
    // carbon depends on them.
    _addExplicitHForStereo();
    _setRadicalsAndHCounts();

    if (!inside_reaction_smiles)
        for (int i = 0; i < _atoms.size(); i++)
        {
            const _AtomDesc& atom = _atoms[i];
            // Outside reactions the map number of a star names an R-group: [*:2] becomes an R-site
            // for group 2 here.
            if (atom.star_atom && atom.aam != 0)
                mol.allowRGroupOnRSite(i, atom.aam);
            else if (atom.label == Molecule::ELEM_RSITE && atom.rsite_num != 0)
                mol.allowRGroupOnRSite(i, atom.rsite_num);
        }

    for (int i = 0; i < _atoms.size(); i++)
        if (_atoms[i].star_atom && _atoms[i].label == Molecule::ELEM_PSEUDO)
            mol.setPseudoAtom(i, "A");

    // Stereo is computed before the block is read, since its sections change centres and double
    // bonds found here.
    _calcStereocenters();
    _calcCisTrans();

    _scanner.skipSpace();
    if (!_scanner.isEOF() && _scanner.lookNext() == '|')
    {
        _scanner.skip(1);
        _readOtherStuff();
    }

    // The attachment orders follow the neighbour order of the finished graph, starting at 0.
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

    // Map numbers are kept only inside a reaction; otherwise the array stays all zero.
    mol.aam_numbers.clear_resize(mol.vertexCount() + 1);
    mol.aam_numbers.zerofill();
    if (inside_reaction_smiles)
        for (int i = 0; i < _atoms.size(); i++)
            mol.aam_numbers[i] = _atoms[i].aam;
    mol.inversion.clear_resize(mol.vertexCount() + 1);
    mol.inversion.zerofill();
    mol.exact_change.clear_resize(mol.vertexCount() + 1);
    mol.exact_change.zerofill();
    mol.reacting_center.clear_resize(mol.edgeCount() + 1);
    mol.reacting_center.zerofill();

    if (ignorable_aam != nullptr)
    {
        ignorable_aam->clear_resize(mol.vertexCount());
        for (int i = 0; i < _atoms.size() && i < ignorable_aam->size(); i++)
            (*ignorable_aam)[i] = _atoms[i].aam_ignorable ? 1 : 0;
    }
}

// Gives every bond without a written order its final one. _bonds is indexed by molecule edge
// numbers here, which works because the bonds were added in record order to an empty molecule. A
// bond left over after both passes is single: in c1ccccc1c1ccccc1 the bond joining the two rings
// lies in no cycle and gets 1.
void SmilesLoader::_markAromaticBonds()
{
    Molecule& mol = *_mol;
    CycleBasis basis;
    basis.create(mol);

    auto makeAromatic = [&](int edge) {
        _bonds[edge].type = 4;
        mol.setBondOrder_Silent(edge, 4);
    };
    auto aromaticEnds = [&](int edge) {
        return _atoms[_bonds[edge].beg].aromatic == 1 && _atoms[_bonds[edge].end].aromatic == 1;
    };

    // Rings written wholly in lower case with no written order.
    for (int c = 0; c < basis.getCyclesCount(); c++)
    {
        const Array<int>& cycle = basis.getCycle(c);
        bool ok = true;
        bool unwritten = false;
        for (int k = 0; k < cycle.size() && ok; k++)
        {
            // A written ':' (4) does not spoil the ring, whereas '-', '=' or '#' does and leaves
            // it to the next pass.
            const _BondDesc& bond = _bonds[cycle[k]];
            if (!aromaticEnds(cycle[k]) || (bond.type >= 1 && bond.type <= 3))
                ok = false;
            else if (bond.type == -1)
                unwritten = true;
        }
        if (ok && unwritten)
            for (int k = 0; k < cycle.size(); k++)
                if (_bonds[cycle[k]].type == -1)
                    makeAromatic(cycle[k]);
    }

    // Lower-case rings in which some bonds carry a written order.
    for (int c = 0; c < basis.getCyclesCount(); c++)
    {
        const Array<int>& cycle = basis.getCycle(c);
        bool failed = false;
        bool marked = false;
        for (int k = 0; k < cycle.size() && !failed; k++)
        {
            const _BondDesc& bond = _bonds[cycle[k]];
            if (!aromaticEnds(cycle[k]))
                failed = true;
            else if (bond.type == -1)
                marked = true;
        }
        // Written orders are kept: a '-' in such a ring stays single while the unwritten bonds
        // around it become aromatic.
        if (marked && !failed)
            for (int k = 0; k < cycle.size(); k++)
                if (_bonds[cycle[k]].type == -1 && aromaticEnds(cycle[k]))
                    makeAromatic(cycle[k]);
    }

    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].type == -1)
            mol.setBondOrder_Silent(_bonds[i].index, 1);
}

void SmilesLoader::_addExplicitHForStereo()
{
    Molecule& mol = *_mol;
    // The count is taken first, as the loop appends hydrogen records that must not be visited.
    int count = _atoms.size();
    for (int i = 0; i < count; i++)
    {
        if (_atoms[i].chirality == 0 || _atoms[i].hydrogens != 1 || mol.getVertex(i).degree() != 2)
            continue;
        _AtomDesc& h = _atoms.push();
        int h_idx = _atoms.size() - 1;
        h.label = 1;
        mol.addAtom(1);
        _BondDesc& bond = _bonds.push();
        bond.beg = i;
        bond.end = h_idx;
        bond.type = 1;
        bond.dir = 0;
        bond.index = mol.addBond_Silent(i, h_idx, 1);
        _atoms[i].neighbors.push(h_idx);
        h.neighbors.push(i);
        h.parent = i;
        // The hydrogen is now an atom of its own and must not be counted twice.
        _atoms[i].hydrogens = 0;
    }
}

void SmilesLoader::_calcStereocenters()
{
    bool ignore = stereochemistry_options.ignore_errors;
    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& atom = _atoms[i];
        if (atom.chirality == 0)
            continue;

        // A chiral atom with two neighbours is taken as the centre of an allene; the substituents
        // at the two ends then carry the configuration.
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
            int parity = 3 - atom.chirality;
            int t[4] = {subst[0], subst[1], subst[2], subst[3]};
            // A missing second substituent is replaced by left or right for the comparison only;
            // subst keeps its -1.
            if (t[1] == -1)
                t[1] = left;
            if (t[3] == -1)
                t[3] = right;
            // Each end whose pair stands in descending index order flips the parity, 1 to 2 or
            // back, so two such ends cancel out.
            if (t[1] < t[0])
                parity = 3 - parity;
            if (t[3] < t[2])
                parity = 3 - parity;
            // A hydrogen may not stay first in its pair: it changes places with the other
            // substituent, and the parity flips to describe the same arrangement.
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

        // pyramid lists the substituents as written: the parent first, then -1 for the implicit
        // hydrogen if only three neighbours are known, then the rest. For N[C@H](O)F with atoms 0
        // to 3 it starts as 0, -1, 2, 3.
        int pyramid[4] = {-1, -1, -1, -1};
        int n = 0;
        int h = -1;
        if (atom.parent != -1)
            pyramid[n++] = atom.parent;
        if (atom.neighbors.size() == 3)
        {
            h = n;
            pyramid[n++] = -1;
        }
        bool failed = false;
        for (int k = 0; k < atom.neighbors.size(); k++)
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
        if (n == 4)
        {
            // The first substituent, from which SMILES looks at the others, moves to the last
            // slot: 0, -1, 2, 3 becomes -1, 2, 3, 0, and h follows from 1 to 0.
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
            // The -1 must end in slot 3. Each exchange mirrors the centre, so after an odd number
            // one more exchange restores it: -1, 2, 3, 0 becomes 2, 3, 0, -1 after three swaps and
            // 3, 2, 0, -1 after the last.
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
        if (atom.chirality == 2)
        {
            // '@@' is the mirror image of '@', so one exchange of two substituents expresses it.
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
        _bmol->stereocenters.add(i, MoleculeStereocenters::STEREO_ABS, 0, pyramid);
    }
}

void SmilesLoader::_calcCisTrans()
{
    Array<int> dirs;
    // The marks are indexed by molecule edge here, not by record: 0 for none, 1 for '/', 2 for
    // '\'.
    dirs.clear_resize(_bmol->edgeEnd());
    dirs.zerofill();
    for (int i = 0; i < _bonds.size(); i++)
        if (_bonds[i].index >= 0)
            dirs[_bonds[i].index] = _bonds[i].dir;
    _bmol->cis_trans.buildFromSmiles(dirs.ptr());
}

void SmilesLoader::_setRadicalsAndHCounts()
{
    Molecule& mol = *_mol;
    for (int i = 0; i < _atoms.size(); i++)
    {
        const _AtomDesc& atom = _atoms[i];
        // Outside brackets an atom is no radical, and its hydrogen count is left unset, except for
        // aromatic carbon: with two neighbours it gets 1 hydrogen, with three none. Inside
        // brackets the text is complete, so [C] without an H has no hydrogens.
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

// ---- the extended block ----

int SmilesLoader::_readBlockNumber(bool atom)
{
    unsigned int value = _scanner.readUnsigned();
    int bound = atom ? _bmol->vertexCount() : _bmol->edgeCount();
    // The unsigned comparison also refuses numbers too large for an int.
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

bool SmilesLoader::_listGoesOn()
{
    // A list ends at the first character that is no digit. As _skipListComma has eaten the comma,
    // that character is left for _readOtherStuff as the start of the next section: in 'w:1,2,c:3'
    // the c is read there.
    return !_scanner.isEOF() && isAsciiDigit(_scanner.lookNext());
}

void SmilesLoader::_expectColon(const char* message)
{
    if (_scanner.readChar() != ':')
        throw Error("%s", message);
}

// Reads the sections up to the closing '|', each chosen by its first character and applied to the
// molecule at once. Later sections therefore see the effect of earlier ones: r works on the
// centres as an o section before it left them.
void SmilesLoader::_readOtherStuff()
{
    while (true)
    {
        char c = _scanner.readChar();
        if (c == '|')
            break;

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
                if (!_scanner.isEOF() && _scanner.lookNext() == '.')
                {
                    // In w:3.5 atom 3 is marked, and the number after the dot is read and dropped.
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
                group = number > 1000000u ? 1000000 : (int)number;
                type = c == 'o' ? MoleculeStereocenters::STEREO_OR : MoleculeStereocenters::STEREO_AND;
                _expectColon(c == 'o' ? "colon expected after 'o'" : "colon expected after '&'");
            }
            while (_listGoesOn())
            {
                int atom = _readBlockNumber(true);
                // This only changes the type of a centre that exists; it cannot create one.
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
                _mol->setAtomRadical(atom, radical);
                _skipListComma();
            }
        }
        else if (c == '$')
            _readAtomLabels();
        else if (c == 'c' || c == 't')
        {
            if (_scanner.readChar() != ':')
                throw Error("colon expected after '%c' identifier", c);
            while (_listGoesOn())
            {
                // Bond numbers here count the records of _bonds, whose index field gives the
                // molecule's edge.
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
            MoleculeStereocenters& centres = _bmol->stereocenters;
            for (int pos = centres.begin(); pos != centres.end(); pos = centres.next(pos))
            {
                int atom = centres.getAtomIndex(pos);
                // Only absolute centres become 'and' group 1; those already typed otherwise by an
                // earlier section keep their group.
                if (centres.getType(atom) == MoleculeStereocenters::STEREO_ABS)
                    centres.setType(atom, MoleculeStereocenters::STEREO_AND, 1);
            }
        }
        // Any other character opens no section handled here.
    }
}

void SmilesLoader::_markUnspecifiedStereo(int atom)
{
    // A mark on an atom with a double bond concerns that bond's geometry, so the bond's
    // configuration is ignored and no centre is made. Otherwise the atom becomes a centre of type
    // STEREO_ANY, if it can be one.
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
    if (centres.exists(atom) && centres.getType(atom) == MoleculeStereocenters::STEREO_ANY)
        return;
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
    if (ignore_cistrans_errors && !MoleculeCisTrans::isGeomStereoBond(*_bmol, bond, nullptr, false))
        return;
    // The substituents have to be restored before they are read. If one end lists 7, 4 the lower
    // index stands second, so the mark flips, CIS 1 to TRANS 2; when both ends do so, the flips
    // cancel.
    _bmol->cis_trans.restoreSubstituents(bond);
    const int* subst = _bmol->cis_trans.getSubstituents(bond);
    // The mark relates the lower-numbered substituents of the two ends.
    if (subst[1] != -1 && subst[1] < subst[0])
        parity = 3 - parity;
    if (subst[3] != -1 && subst[3] < subst[2])
        parity = 3 - parity;
    _bmol->cis_trans.setParity(bond, parity);
}

void SmilesLoader::_readAtomLabels()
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
            label.push(end);
        }
        // Every atom needs its entry, even an empty one: three atoms take two ';', as in $;;Pol$.
        if (end == '$' && i < count - 1)
            throw Error("only %d atoms found in pseudo-atoms $...$ block", i + 1);
        if (end == ';' && i == count - 1)
            throw Error("extra ';' in pseudo-atoms $...$ block");
        label.push(0);
        _applyAtomLabel(i, label);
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
        // The value stops growing once it reaches 1000000, so it has at most seven digits, but
        // further digits are still consumed.
        if (value < 1000000)
            value = value * 10 + (text[pos] - '0');
        pos++;
    }
    return true;
}

} // namespace

// Three kinds of label are told apart. In '_R1,_R2' the number at position 2 is 1, the comma at 3
// leads to another _R and pos jumps to 6 for the 2, so the atom accepts both groups. '_AP1' makes
// each neighbour an attachment point of order 1. Other labels become the pseudo-atom name; an
// empty one changes nothing.
void SmilesLoader::_applyAtomLabel(int atom, Array<char>& label)
{
    int length = label.size() - 1;
    if (length == 0)
        return;

    int pos = 2;
    int number;
    if (length >= 3 && strncmp(label.ptr(), "_R", 2) == 0 && readLabelNumber(label, pos, number))
    {
        while (true)
        {
            _bmol->allowRGroupOnRSite(atom, number);
            if (label[pos] != ',' || strncmp(label.ptr() + pos + 1, "_R", 2) != 0)
                break;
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
        return;
    }

    if (length >= 3 && label[length - 2] == '_' && (label[length - 1] == 'p' || label[length - 1] == 'e'))
    {
        // A trailing _p or _e is cut off, so Pol_p is stored as Pol.
        length -= 2;
        label[length] = 0;
    }
    _mol->setPseudoAtom(atom, label.ptr());
}

void SmilesLoader::_readCoordinates()
{
    int count = _bmol->vertexCount();
    // One entry per atom, separated by ';' with none after the last. The z part may be left out or
    // empty, so '1,2;' and '1,2,;' both give z = 0.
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
}

void SmilesLoader::_readName()
{
    // What follows on the line is the name; when nothing is left, the name is not touched.
    _scanner.skipSpace();
    if (_scanner.isEOF())
        return;
    _scanner.readLine(_bmol->name, true);
}

} // namespace tarvic
