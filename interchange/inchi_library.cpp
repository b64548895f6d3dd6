// InchiLibrary: inchi_lock, the guarded entry points of the InChI library
// and the check of InChI texts that keeps malformed ones away from the
// library's reader.
#include "interchange/inchi_library.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/obj_array.h"
#include "base/thread_safe_static_obj.h"
#include "molecule/element.h"

namespace tarvic
{

namespace
{

// Static storage: built on first use, destroyed at exit.
ThreadSafeStaticObj<OsLock> inchi_lock;

thread_local bool inchi_lock_held = false;

// ASCII classes only: the text comes from outside and the locale must not
// change what is accepted.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Numbers of the text saturate here: every limit they are checked against is
// far below it.
constexpr int NUMBER_CAP = 1000000;

// Hydrogens a formula may count: far more than the largest structure the
// library takes can carry.
constexpr int MAX_HYDROGENS = 8 * InchiLibrary::MAX_ATOMS;

// Reads the digit run at p (there must be one), saturating.
int readNumber(const char*& p, const char* end)
{
    int value = 0;
    while (p < end && isDigit(*p))
    {
        value = value * 10 + (*p - '0');
        if (value > NUMBER_CAP)
            value = NUMBER_CAP;
        p++;
    }
    return value;
}

// The check of one InChI text, layer by layer. A context is the main
// structure, its fixed-H part or the reconnected structure: each has its own
// formula, and the atom numbers of its layers count within its components.
class InchiTextChecker
{
public:
    explicit InchiTextChecker(Array<char>& reason) : _reason(reason)
    {
    }

    bool check(const char* text);

private:
    bool _fail(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    bool _readFormula(const char* p, const char* end, Array<int>& components);
    bool _readFormulaComponent(const char* p, const char* end, int& atoms, int& hydrogens);
    // The atoms other than hydrogen of an accepted formula: its components
    // without multipliers and hydrogen, sorted, joined by '.'.
    void _heavySignature(const char* p, const char* end, Array<char>& out);
    bool _checkLayer(char letter, const char* p, const char* end);
    bool _checkCharacters(char letter, const char* p, const char* end, const char* allowed);
    bool _checkEntries(char letter, const char* p, const char* end);
    bool _checkEntry(char letter, const char* p, const char* end, int max_atom);
    bool _checkAtom(char letter, int number, int max_atom);
    bool _checkConnections(const char* p, const char* end, int max_atom);
    bool _checkHydrogens(const char* p, const char* end, int max_atom);
    bool _checkDoubleBonds(const char* p, const char* end, int max_atom);
    bool _checkCentres(const char* p, const char* end, int max_atom);
    bool _checkIsotopes(const char* p, const char* end, int max_atom);
    bool _checkCharge(char letter, const char* p, const char* end);
    bool _checkIsotopicHydrogens(const char* p, const char* end);
    bool _checkTransposition(const char* p, const char* end);

    Array<char>& _reason;
    // Atoms (other than hydrogen) of each component of the main or
    // reconnected formula, multipliers expanded.
    Array<int> _main;
    // The same for the context the layers belong to.
    Array<int> _current;
    // An isotopic layer came in this context: an h layer after it lists
    // exchangeable isotopic hydrogens.
    bool _isotopic = false;
    // The layers belong to a fixed-H part.
    bool _fixed = false;
    // The heavy-atom signature of the main or reconnected formula, which a
    // fixed-H formula must share (only hydrogens move).
    Array<char> _main_signature;
    Array<char> _signature;
    ObjArray<Array<char>> _parts;
    Array<int> _order;
    // Atoms and bonds named by the connection table entry being checked,
    // and its open branches.
    Array<char> _seen;
    Array<long long> _bonds;
    Array<int> _branches;
};

bool InchiTextChecker::_fail(const char* format, ...)
{
    char buf[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    _reason.readString(buf, true);
    return false;
}

bool InchiTextChecker::check(const char* text)
{
    const char* body;
    if (strncmp(text, "InChI=1S/", 9) == 0)
        body = text + 9;
    else if (strncmp(text, "InChI=1/", 8) == 0)
        body = text + 8;
    else
        return _fail("the text does not start with \"InChI=1S/\" or \"InChI=1/\"");

    const char* text_end = body + strlen(body);
    const char* seg_end = strchr(body, '/');
    if (seg_end == nullptr)
        seg_end = text_end;

    // A structure of a lone proton has no formula: its first layer follows
    // the prefix at once.
    const char* p = body;
    _main.clear();
    _main_signature.clear();
    if (!isLower(*body))
    {
        if (!_readFormula(body, seg_end, _main))
            return false;
        _heavySignature(body, seg_end, _main_signature);
        p = seg_end;
    }
    else
        p = body - 1;
    _current.copy(_main);

    while (p < text_end)
    {
        // p stands on the '/' that opens the next layer.
        const char* start = p + 1;
        const char* end = strchr(start, '/');
        if (end == nullptr)
            end = text_end;
        if (start == end)
            return _fail("empty layer at character %d", (int)(start - text) + 1);
        if (!_checkLayer(*start, start + 1, end))
            return false;
        p = end;
    }
    return true;
}

// Components separated by '.', each an optional multiplier and element
// symbols with optional counts.
bool InchiTextChecker::_readFormula(const char* p, const char* end, Array<int>& components)
{
    components.clear();
    if (p == end)
        return _fail("empty formula");
    // Counts beyond what the library takes make its reader compute sizes
    // that overflow.
    int total_atoms = 0;
    int total_hydrogens = 0;
    while (true)
    {
        const char* dot = p;
        while (dot < end && *dot != '.')
            dot++;
        if (dot == p)
            return _fail("empty formula component %d", components.size() + 1);
        int multiplier = 1;
        if (isDigit(*p))
        {
            multiplier = readNumber(p, dot);
            if (multiplier == 0)
                return _fail("formula component %d has multiplier 0", components.size() + 1);
        }
        int atoms = 0;
        int hydrogens = 0;
        if (!_readFormulaComponent(p, dot, atoms, hydrogens))
            return false;
        // Every component holds an atom, so there cannot be more of them
        // than the library takes atoms.
        if (multiplier > InchiLibrary::MAX_ATOMS - components.size())
            return _fail("the formula has more than %d components", InchiLibrary::MAX_ATOMS);
        total_atoms += multiplier * atoms;
        total_hydrogens += multiplier * hydrogens;
        if (total_atoms > InchiLibrary::MAX_ATOMS)
            return _fail("the formula has more than %d atoms", InchiLibrary::MAX_ATOMS);
        if (total_hydrogens > MAX_HYDROGENS)
            return _fail("the formula has more than %d hydrogens", MAX_HYDROGENS);
        for (int i = 0; i < multiplier; i++)
            components.push(atoms);
        if (dot == end)
            return true;
        p = dot + 1;
    }
}

// atoms: the atoms other than hydrogen; a component of hydrogen alone (H2)
// is one hydrogen atom carrying the others.
bool InchiTextChecker::_readFormulaComponent(const char* p, const char* end, int& atoms, int& hydrogens_out)
{
    int heavy = 0;
    int hydrogens = 0;
    if (p == end)
        return _fail("a formula component has a multiplier and no elements");
    while (p < end)
    {
        if (!isUpper(*p))
        {
            if ((unsigned char)*p < 0x20 || (unsigned char)*p > 0x7E)
                return _fail("character 0x%02x is not allowed in the formula", (unsigned char)*p);
            return _fail("character '%c' is not allowed in the formula", *p);
        }
        char symbol[4];
        int len = 0;
        symbol[len++] = *p++;
        while (p < end && isLower(*p) && len < 3)
            symbol[len++] = *p++;
        symbol[len] = 0;
        int element = Element::fromString2(symbol);
        if (element < 1)
            return _fail("unknown element \"%s\" in the formula", symbol);
        int count = 1;
        if (p < end && isDigit(*p))
            count = readNumber(p, end);
        if (element == 1)
            hydrogens = hydrogens + count > NUMBER_CAP ? NUMBER_CAP : hydrogens + count;
        else
            heavy = heavy + count > NUMBER_CAP ? NUMBER_CAP : heavy + count;
    }
    atoms = heavy > 0 ? heavy : (hydrogens > 0 ? 1 : 0);
    hydrogens_out = hydrogens;
    return true;
}

void InchiTextChecker::_heavySignature(const char* p, const char* end, Array<char>& out)
{
    _parts.clear();
    while (p < end)
    {
        const char* dot = p;
        while (dot < end && *dot != '.')
            dot++;
        int multiplier = 1;
        if (isDigit(*p))
            multiplier = readNumber(p, dot);
        int index = _parts.size();
        Array<char>& part = _parts.push();
        while (p < dot)
        {
            const char* symbol = p++;
            while (p < dot && isLower(*p))
                p++;
            bool hydrogen = p - symbol == 1 && *symbol == 'H';
            while (p < dot && isDigit(*p))
                p++;
            if (!hydrogen)
                part.concat(symbol, (int)(p - symbol));
        }
        part.push(0);
        // A component of hydrogen alone (a proton of the fixed-H part) has
        // no heavy atoms to compare.
        if (part.size() == 1)
        {
            _parts.pop();
            p = dot < end ? dot + 1 : end;
            continue;
        }
        // push may move the earlier parts.
        for (int i = 1; i < multiplier; i++)
        {
            Array<char>& copy = _parts.push();
            copy.copy(_parts[index]);
        }
        p = dot < end ? dot + 1 : end;
    }
    // The order of the components may differ between the two formulas.
    _order.clear();
    for (int i = 0; i < _parts.size(); i++)
        _order.push(i);
    ObjArray<Array<char>>& parts = _parts;
    _order.qsort(0, _order.size() - 1,
                 [&parts](const int& a, const int& b) { return strcmp(parts[a].ptr(), parts[b].ptr()); });
    out.clear();
    for (int i = 0; i < _order.size(); i++)
    {
        out.concat(_parts[_order[i]].ptr(), _parts[_order[i]].size() - 1);
        out.push('.');
    }
}

bool InchiTextChecker::_checkLayer(char letter, const char* p, const char* end)
{
    switch (letter)
    {
    case 'r':
        // The reconnected structure: its own formula and layers.
        if (!_readFormula(p, end, _main))
            return false;
        _heavySignature(p, end, _main_signature);
        _current.copy(_main);
        _isotopic = false;
        _fixed = false;
        return true;
    case 'f':
        // The fixed-H part; without a formula of its own it has the main one.
        if (p == end)
            _current.copy(_main);
        else
        {
            if (!_readFormula(p, end, _current))
                return false;
            _heavySignature(p, end, _signature);
            if (_signature.size() != _main_signature.size() ||
                (_signature.size() > 0 && memcmp(_signature.ptr(), _main_signature.ptr(), _signature.size()) != 0))
                return _fail("the fixed-H formula has other atoms than the main formula");
        }
        _isotopic = false;
        _fixed = true;
        return true;
    case 'o':
        // The order of the fixed-H part's components, in its own layer.
        if (!_fixed)
            return _fail("the '/o' layer stands outside a fixed-H part");
        if (p == end)
            return _fail("the '/o' layer is empty");
        return _checkCharacters(letter, p, end, "0123456789(),") && _checkTransposition(p, end);
    case 'i':
        // May be empty when only exchangeable isotopic hydrogens follow.
        _isotopic = true;
        if (p == end)
            return true;
        return _checkCharacters(letter, p, end, "0123456789+-DTH,;*") && _checkEntries(letter, p, end);
    case 'c':
    case 'h':
    case 'q':
    case 'p':
    case 'b':
    case 't':
    case 'm':
    case 's':
        break;
    default:
        if ((unsigned char)letter < 0x20 || (unsigned char)letter > 0x7E)
            return _fail("unknown layer opened by character 0x%02x", (unsigned char)letter);
        return _fail("unknown layer '/%c'", letter);
    }

    if (p == end)
        return _fail("the '/%c' layer is empty", letter);
    switch (letter)
    {
    case 'c':
        return _checkCharacters(letter, p, end, "0123456789-(),;*") && _checkEntries(letter, p, end);
    case 'h':
        if (_isotopic)
            return _checkCharacters(letter, p, end, "0123456789DT;*") && _checkIsotopicHydrogens(p, end);
        // A fixed-H part also marks entries with 'h'.
        return _checkCharacters(letter, p, end, _fixed ? "0123456789-,Hh();*" : "0123456789-,H();*") &&
               _checkEntries(letter, p, end);
    case 'q':
        return _checkCharacters(letter, p, end, _fixed ? "0123456789+-;*m" : "0123456789+-;*") &&
               _checkEntries(letter, p, end);
    case 'p':
        return _checkCharacters(letter, p, end, "0123456789+-") && _checkCharge(letter, p, end);
    case 'b':
    case 't':
        return _checkCharacters(letter, p, end, "0123456789-+?u,;*") && _checkEntries(letter, p, end);
    case 'm':
        return _checkCharacters(letter, p, end, "0123456789.;*");
    default: // 's'
        return _checkCharacters(letter, p, end, "0123456789");
    }
}

bool InchiTextChecker::_checkCharacters(char letter, const char* p, const char* end, const char* allowed)
{
    for (; p < end; p++)
    {
        if (*p != 0 && strchr(allowed, *p) != nullptr)
            continue;
        if ((unsigned char)*p < 0x20 || (unsigned char)*p > 0x7E)
            return _fail("character 0x%02x is not allowed in the '/%c' layer", (unsigned char)*p, letter);
        return _fail("character '%c' is not allowed in the '/%c' layer", *p, letter);
    }
    return true;
}

// Entries separated by ';', one per component in order; "n*" makes one entry
// stand for the next n components.
bool InchiTextChecker::_checkEntries(char letter, const char* p, const char* end)
{
    int component = 0;
    while (true)
    {
        const char* entry_end = p;
        while (entry_end < end && *entry_end != ';')
            entry_end++;

        int repeat = 1;
        const char* star = p;
        while (star < entry_end && *star != '*')
            star++;
        if (star < entry_end)
        {
            const char* q = p;
            if (q == star || !isDigit(*q))
                return _fail("a repeated entry of the '/%c' layer has no count", letter);
            repeat = readNumber(q, star);
            if (q != star || repeat == 0)
                return _fail("bad repeat count in the '/%c' layer", letter);
            p = star + 1;
            if (memchr(p, '*', entry_end - p) != nullptr)
                return _fail("bad repeat count in the '/%c' layer", letter);
        }
        if (repeat > _current.size() - component)
            return _fail("the '/%c' layer has more entries than the formula has components (%d)", letter, _current.size());

        int max_atom = NUMBER_CAP;
        for (int i = component; i < component + repeat; i++)
            if (_current[i] < max_atom)
                max_atom = _current[i];
        // A connection table lists every atom of its component, so one entry
        // can only stand for components of one size.
        if (letter == 'c' && p != entry_end)
            for (int i = component; i < component + repeat; i++)
                if (_current[i] != max_atom)
                    return _fail("a repeated entry of the '/c' layer stands for components of different sizes");
        if (!_checkEntry(letter, p, entry_end, max_atom))
            return false;
        component += repeat;

        if (entry_end == end)
            return true;
        p = entry_end + 1;
    }
}

bool InchiTextChecker::_checkEntry(char letter, const char* p, const char* end, int max_atom)
{
    if (p == end)
        return true;
    switch (letter)
    {
    case 'c':
        return _checkConnections(p, end, max_atom);
    case 'h':
        return _checkHydrogens(p, end, max_atom);
    case 'b':
        return _checkDoubleBonds(p, end, max_atom);
    case 't':
        return _checkCentres(p, end, max_atom);
    case 'i':
        return _checkIsotopes(p, end, max_atom);
    default: // 'q'
        // In a fixed-H part "m" keeps the charge of the main structure.
        if (_fixed && end - p == 1 && *p == 'm')
            return true;
        return _checkCharge(letter, p, end);
    }
}

bool InchiTextChecker::_checkAtom(char letter, int number, int max_atom)
{
    if (number < 1 || number > max_atom)
        return _fail("atom number %d in the '/%c' layer is outside 1..%d", number, letter, max_atom);
    return true;
}

// A chain of atom numbers joined by '-', with branches in balanced
// parentheses and ',' between the branches of one atom; an atom named again
// closes a ring. The library's reader fails on a table that leaves an atom
// of the component out, names a bond twice or bonds an atom to itself.
bool InchiTextChecker::_checkConnections(const char* p, const char* end, int max_atom)
{
    enum
    {
        START,
        NUMBER,
        DASH,
        OPEN,
        CLOSE,
        COMMA
    } prev = START;
    _seen.clear_resize(max_atom + 1);
    _seen.zerofill();
    int seen = 0;
    // The atom the next number bonds to, and the atoms whose branches are
    // open (an explicit stack: the nesting comes from outside).
    int anchor = 0;
    _branches.clear();
    _bonds.clear();
    while (p < end)
    {
        char c = *p;
        if (isDigit(c))
        {
            if (prev == NUMBER)
                return _fail("bad connection table");
            int atom = readNumber(p, end);
            if (!_checkAtom('c', atom, max_atom))
                return false;
            if (!_seen[atom])
            {
                _seen[atom] = 1;
                seen++;
            }
            if (prev != START)
            {
                int from = (prev == OPEN || prev == COMMA) ? _branches.top() : anchor;
                if (from == atom)
                    return _fail("atom %d is bonded to itself in the connection table", atom);
                int low = from < atom ? from : atom;
                int high = from < atom ? atom : from;
                _bonds.push(low * (NUMBER_CAP + 1) + high);
            }
            anchor = atom;
            prev = NUMBER;
            continue;
        }
        if (c == '-')
        {
            if ((prev != NUMBER && prev != CLOSE) || p + 1 == end || !isDigit(p[1]))
                return _fail("empty bond in the connection table");
            prev = DASH;
        }
        else if (c == '(')
        {
            if (prev != NUMBER)
                return _fail("a branch of the connection table does not follow an atom");
            _branches.push(anchor);
            prev = OPEN;
        }
        else if (c == ')')
        {
            if (_branches.size() == 0)
                return _fail("unbalanced parentheses in the connection table");
            if (prev != NUMBER && prev != CLOSE)
                return _fail("empty branch in the connection table");
            anchor = _branches.pop();
            prev = CLOSE;
        }
        else // ','
        {
            if (_branches.size() == 0)
                return _fail("a ',' of the connection table stands outside a branch");
            if ((prev != NUMBER && prev != CLOSE) || p + 1 == end || !isDigit(p[1]))
                return _fail("empty bond in the connection table");
            prev = COMMA;
        }
        p++;
    }
    if (_branches.size() != 0)
        return _fail("unbalanced parentheses in the connection table");
    if (seen != max_atom)
        return _fail("the connection table names %d of the %d atoms of its component", seen, max_atom);
    _bonds.qsort(0, _bonds.size() - 1, [](const long long& a, const long long& b) { return a < b ? -1 : (a > b ? 1 : 0); });
    for (int i = 1; i < _bonds.size(); i++)
        if (_bonds[i] == _bonds[i - 1])
            return _fail("the connection table names the bond %d-%d twice", (int)(_bonds[i] / (NUMBER_CAP + 1)),
                         (int)(_bonds[i] % (NUMBER_CAP + 1)));
    return true;
}

// Fixed entries "1,3-5H2" (atoms, then 'H' and an optional count) and
// mobile groups "(H2,4,5)" or "(H-,4,5)", each group closed before the next.
bool InchiTextChecker::_checkHydrogens(const char* p, const char* end, int max_atom)
{
    enum
    {
        START,
        NUMBER,
        DASH,
        HYDROGEN,
        COUNT,
        CHARGE,
        OPEN,
        CLOSE,
        COMMA
    } prev = START;
    bool in_group = false;
    int group_atoms = 0;
    while (p < end)
    {
        char c = *p;
        if (isDigit(c))
        {
            if (prev == HYDROGEN)
            {
                readNumber(p, end);
                prev = COUNT;
                continue;
            }
            if (prev == NUMBER || prev == COUNT || prev == CLOSE || prev == CHARGE)
                return _fail("bad hydrogen layer");
            if (!_checkAtom('h', readNumber(p, end), max_atom))
                return false;
            group_atoms++;
            prev = NUMBER;
            continue;
        }
        if (c == 'h')
            c = 'H';
        switch (c)
        {
        case 'H':
            if ((prev != NUMBER || in_group) && prev != OPEN)
                return _fail("bad hydrogen layer");
            prev = HYDROGEN;
            break;
        case '-':
            if (prev == NUMBER && p + 1 < end && isDigit(p[1]))
                prev = DASH;
            else if (in_group && (prev == HYDROGEN || prev == COUNT))
                prev = CHARGE;
            else
                return _fail("bad hydrogen layer");
            break;
        case ',':
            if (prev != NUMBER && prev != HYDROGEN && prev != COUNT && prev != CHARGE)
                return _fail("bad hydrogen layer");
            prev = COMMA;
            break;
        case '(':
            if (in_group || (prev != START && prev != COMMA && prev != CLOSE) || p + 1 == end || p[1] != 'H')
                return _fail("bad mobile hydrogen group");
            in_group = true;
            group_atoms = 0;
            prev = OPEN;
            break;
        default: // ')'
            if (!in_group || prev != NUMBER)
                return _fail("bad mobile hydrogen group");
            // The library's reader fails on a group of one atom.
            if (group_atoms < 2)
                return _fail("a mobile hydrogen group lists fewer than two atoms");
            in_group = false;
            prev = CLOSE;
            break;
        }
        p++;
    }
    if (in_group)
        return _fail("unclosed mobile hydrogen group");
    if (prev != HYDROGEN && prev != COUNT && prev != CLOSE)
        return _fail("an entry of the hydrogen layer does not end with 'H' or ')'");
    return true;
}

bool isParity(char c)
{
    return c == '+' || c == '-' || c == '?' || c == 'u';
}

// "a-b" and a parity for each bond, separated by ','.
bool InchiTextChecker::_checkDoubleBonds(const char* p, const char* end, int max_atom)
{
    while (true)
    {
        if (p == end || !isDigit(*p))
            return _fail("bad double-bond stereo");
        if (!_checkAtom('b', readNumber(p, end), max_atom))
            return false;
        if (p == end || *p != '-' || p + 1 == end || !isDigit(p[1]))
            return _fail("bad double-bond stereo");
        p++;
        if (!_checkAtom('b', readNumber(p, end), max_atom))
            return false;
        if (p == end || !isParity(*p))
            return _fail("bad double-bond stereo");
        p++;
        if (p == end)
            return true;
        if (*p != ',')
            return _fail("bad double-bond stereo");
        p++;
    }
}

// An atom number and a parity for each centre, separated by ','.
bool InchiTextChecker::_checkCentres(const char* p, const char* end, int max_atom)
{
    while (true)
    {
        if (p == end || !isDigit(*p))
            return _fail("bad tetrahedral stereo");
        if (!_checkAtom('t', readNumber(p, end), max_atom))
            return false;
        if (p == end || !isParity(*p))
            return _fail("bad tetrahedral stereo");
        p++;
        if (p == end)
            return true;
        if (*p != ',')
            return _fail("bad tetrahedral stereo");
        p++;
    }
}

// An atom number followed by mass shifts (+n, -n) and isotopic hydrogens
// (D, T, H with optional counts), entries separated by ','.
bool InchiTextChecker::_checkIsotopes(const char* p, const char* end, int max_atom)
{
    while (true)
    {
        if (p == end || !isDigit(*p))
            return _fail("bad isotopic layer");
        if (!_checkAtom('i', readNumber(p, end), max_atom))
            return false;
        bool any = false;
        while (p < end && *p != ',')
        {
            if (*p == '+' || *p == '-')
            {
                p++;
                if (p == end || !isDigit(*p))
                    return _fail("bad isotopic layer");
                readNumber(p, end);
            }
            else if (*p == 'D' || *p == 'T' || *p == 'H')
            {
                p++;
                if (p < end && isDigit(*p))
                    readNumber(p, end);
            }
            else
                return _fail("bad isotopic layer");
            any = true;
        }
        if (!any)
            return _fail("bad isotopic layer");
        if (p == end)
            return true;
        p++;
    }
}

// A sign and a number.
bool InchiTextChecker::_checkCharge(char letter, const char* p, const char* end)
{
    if (p == end || (*p != '+' && *p != '-'))
        return _fail("bad charge in the '/%c' layer", letter);
    p++;
    if (p == end || !isDigit(*p))
        return _fail("bad charge in the '/%c' layer", letter);
    readNumber(p, end);
    if (p != end)
        return _fail("bad charge in the '/%c' layer", letter);
    return true;
}

// Exchangeable isotopic hydrogens: "D", "T", each with an optional count.
bool InchiTextChecker::_checkIsotopicHydrogens(const char* p, const char* end)
{
    while (p < end)
    {
        if (*p == ';' || *p == '*')
        {
            p++;
            continue;
        }
        if (isDigit(*p))
        {
            // A repeat count before '*'.
            readNumber(p, end);
            if (p == end || *p != '*')
                return _fail("bad isotopic hydrogen layer");
            continue;
        }
        p++; // 'D' or 'T'
        if (p < end && isDigit(*p))
            readNumber(p, end);
    }
    return true;
}

// Groups "(a,b,...)" of component numbers.
bool InchiTextChecker::_checkTransposition(const char* p, const char* end)
{
    while (p < end)
    {
        if (*p != '(')
            return _fail("bad transposition layer");
        p++;
        while (true)
        {
            if (p == end || !isDigit(*p))
                return _fail("bad transposition layer");
            int component = readNumber(p, end);
            if (component < 1 || component > _current.size())
                return _fail("component number %d in the '/o' layer is outside 1..%d", component, _current.size());
            if (p == end)
                return _fail("bad transposition layer");
            if (*p == ')')
                break;
            if (*p != ',')
                return _fail("bad transposition layer");
            p++;
        }
        p++;
    }
    return true;
}

} // namespace

OsLock& InchiLibrary::lock()
{
    return inchi_lock.ref();
}

bool InchiLibrary::lockHeld()
{
    return inchi_lock_held;
}

bool InchiLibrary::checkText(const char* text, Array<char>& reason)
{
    InchiTextChecker checker(reason);
    return checker.check(text);
}

int InchiLibrary::getInchi(inchi_Input* input, inchi_Output* output)
{
    assert(lockHeld());
    return GetINCHI(input, output);
}

int InchiLibrary::getStructFromInchi(inchi_InputINCHI* input, inchi_OutputStruct* output)
{
    assert(lockHeld());
    return GetStructFromINCHI(input, output);
}

int InchiLibrary::getInputFromAuxInfo(char* aux, InchiInpData* data)
{
    assert(lockHeld());
    return Get_inchi_Input_FromAuxInfo(aux, 0, 0, data);
}

int InchiLibrary::getInchiKeyFromInchi(const char* inchi, char* key)
{
    assert(lockHeld());
    return GetINCHIKeyFromINCHI(inchi, 0, 0, key, nullptr, nullptr);
}

InchiLocker::InchiLocker() : _locker(InchiLibrary::lock())
{
    inchi_lock_held = true;
}

InchiLocker::~InchiLocker()
{
    inchi_lock_held = false;
}

} // namespace tarvic
