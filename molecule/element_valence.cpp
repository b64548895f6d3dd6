// Per-group valence, implicit-hydrogen, electron and orbital rules of the
// element table. The rules are hand-made per element list and charge state;
// what they do not name is accepted as drawn.
#include <cstdlib>
#include <initializer_list>

#include "molecule/element.h"

namespace tarvic
{

namespace
{

// Decides how many hydrogens an atom carries implicitly and which valence that implies.
// calcValence packs the atom into a ValenceCase, preset to the drawn connectivity and no
// hydrogens, and passes it to the rule of its short group. A rule picks a target valence and
// stores what bonds, radical electrons and, in many states, the charge leave of it as hydrogens; a
// negative remainder marks an impossible state, which calcValence turns into an error or a false
// result. Aromatic atoms take a separate path through per-element lookups, where -1 means no
// match. The electron and orbital counts at the end do not depend on these rules.
enum
{
    ELEM_H = 1,
    ELEM_B = 5,
    ELEM_C = 6,
    ELEM_N = 7,
    ELEM_O = 8,
    ELEM_F = 9,
    ELEM_Al = 13,
    ELEM_Si = 14,
    ELEM_P = 15,
    ELEM_S = 16,
    ELEM_Ga = 31,
    ELEM_As = 33,
    ELEM_Se = 34,
    ELEM_In = 49,
    ELEM_Sn = 50,
    ELEM_Te = 52,
    ELEM_Tl = 81,
    ELEM_Pb = 82,
    ELEM_Po = 84
};

// What the rules of one group work on and give: element, charge, its absolute
// value, radical electrons and connectivity in; valence and hydrogens out.
struct ValenceCase
{
    int elem;
    int q;
    int abs_q;
    int e;
    int c;
    int valence;
    int hyd;

    // A negative new_hyd is allowed and rejects the state. calcValence tests the sign alone, so -1
    // and -3 mean the same.
    void set(int new_valence, int new_hyd)
    {
        valence = new_valence;
        hyd = new_hyd;
    }
};

bool isOneOf(int elem, std::initializer_list<int> list)
{
    for (int member : list)
        if (elem == member)
            return true;
    return false;
}

void group1(ValenceCase& v)
{
    // Bond, radical electron and charge compete for the single valence: a bare neutral atom gets
    // one hydrogen, a bare cation none, and two bonds leave -1.
    if (isOneOf(v.elem, {3, 11, 19, 37, 55, 87}))
        v.set(1, 1 - v.e - v.c - v.abs_q);
    else if (v.elem == ELEM_H)
    {
        // Hydrogen gets no implicit hydrogen, so a bare neutral atom passes with 0. Radical
        // electrons are not read here.
        bool ok = (v.q == 1 && v.c == 0) || (v.q == -1 && v.c == 0) || (v.q == 0 && v.c == 1) || (v.q == 0 && v.c == 0);
        v.set(1, ok ? 0 : -1);
    }
}

// Alkaline-earth metals never carry hydrogens.
void group2(ValenceCase& v)
{
    if (!isOneOf(v.elem, {4, 12, 20, 38, 56, 88}))
        return;
    // Here hyd is just a remainder, and any value other than 0 becomes a rejection. Two bonds on a
    // neutral atom or a bare 2+ ion leave 0 and pass; one bond leaves 1 and fails. A bonded atom
    // with a charge or radical fails too.
    bool charged_or_radical = v.e > 0 || v.q != 0;
    int hyd;
    if (v.c != 0)
        hyd = charged_or_radical ? -1 : 2 - v.c;
    else
        hyd = charged_or_radical ? 2 - v.e - v.abs_q : 0;
    v.set(2, hyd != 0 ? -1 : 0);
}

void thallium(ValenceCase& v)
{
    // Uses the lower valence while it can hold ec, then the higher one. A neutral atom with one
    // bond gets valence 1 and no hydrogen; with two bonds it gets valence 3 and one hydrogen.
    int ec = v.e + v.c;
    if (v.q == -1)
    {
        if (ec <= 2)
            v.set(2, 2 - ec);
        else
            v.set(4, 4 - ec);
    }
    else if (v.q == -2)
    {
        if (ec <= 3)
            v.set(3, 3 - ec);
        else
            v.set(5, 5 - ec);
    }
    else if (v.q == -3 && ec == 6)
        v.set(6, 0);
    else if (ec + v.abs_q <= 1)
        v.set(1, 1 - ec - v.abs_q);
    else
        v.set(3, 3 - ec - v.abs_q);
}

void group3(ValenceCase& v)
{
    int ec = v.e + v.c;
    if (isOneOf(v.elem, {ELEM_B, ELEM_Al, ELEM_Ga, ELEM_In}))
    {
        // An anion gains a bond: bare B- gets four hydrogens. The special aluminium states must
        // precede the last branch, which subtracts the charge from 3.
        if (v.q == -1)
            v.set(4, 4 - ec);
        else if (v.q == -3 && v.elem != ELEM_B && ec <= 6)
            v.set(ec, 0);
        else if (v.elem == ELEM_Al && v.q == -2 && ec == 5)
            v.set(5, 0);
        else if (v.elem == ELEM_Al && v.q == -2)
            v.set(v.c, -1);
        else
            v.set(3, 3 - ec - v.abs_q);
    }
    else if (v.elem == ELEM_Tl)
        thallium(v);
}

void group4(ValenceCase& v)
{
    int ec = v.e + v.c;
    // A charge of either sign costs one bond, so bare C+ and C- both get three hydrogens.
    if (v.elem == ELEM_C)
        v.set(4, 4 - ec - v.abs_q);
    else if (isOneOf(v.elem, {ELEM_Si, 32, ELEM_Sn, ELEM_Pb}))
    {
        // The exact hypervalent anions come first, as the last branch would reject them. Tin and
        // lead stay divalent while ec plus charge is at most 2: two bonds need no hydrogen, but
        // three move the atom to valence 4 with one.
        if (v.q == -2 && v.c == 6 && v.e == 0)
            v.set(6, 0);
        else if (v.q == -1 && ec == 5)
            v.set(5, 0);
        else if (v.elem == ELEM_Si && v.q == -1 && ec == 4)
            v.set(5, 1);
        else if ((v.elem == ELEM_Sn || v.elem == ELEM_Pb) && ec + v.abs_q <= 2)
            v.set(2, 2 - ec - v.abs_q);
        else
            v.set(4, 4 - ec - v.abs_q);
    }
}

void phosphorusAnion(ValenceCase& v)
{
    // Three is rejected and four accepted without hydrogens, while five is filled up to six. Above
    // six the drawn bonds are accepted as they are.
    int ec = v.e + v.c;
    if (ec <= 2)
        v.set(2, 2 - ec);
    else if (ec == 3)
        v.set(v.c, -1);
    else if (ec == 4)
        v.set(4, 0);
    else if (ec <= 6)
        v.set(6, 6 - ec);
    else
        v.set(v.c, 0);
}

void nitrogenOrPhosphorus(ValenceCase& v)
{
    int ec = v.e + v.c;
    // Charge +1 opens a fourth bond, so bare N+ gets four hydrogens. Nitrogen has no higher
    // valence: five bonds on a neutral atom leave -2, whereas neutral phosphorus with four bonds
    // moves to valence 5 and gains one hydrogen.
    if (v.q == 1)
        v.set(4, 4 - ec);
    else if (v.q == 2)
        v.set(3, 3 - ec);
    else if (v.elem == ELEM_P && v.q == -1)
        phosphorusAnion(v);
    else if (v.elem == ELEM_N || ec + v.abs_q <= 3)
        v.set(3, 3 - ec - v.abs_q);
    else
        v.set(5, 5 - ec - v.abs_q);
}

void group5(ValenceCase& v)
{
    int ec = v.e + v.c;
    if (v.elem == ELEM_N || v.elem == ELEM_P)
        nitrogenOrPhosphorus(v);
    else if (isOneOf(v.elem, {ELEM_As, 51, 83}))
    {
        // Antimony and bismuth with charge +1 and at most two bonds must be caught before the
        // general +1 branch: with two bonds they get no hydrogen, arsenic gets two.
        if (v.q == -1 && ec == 6)
            v.set(6, 0);
        else if (v.q == 1 && ec <= 2 && v.elem != ELEM_As)
            v.set(2, 2 - ec);
        else if (v.q == 1)
            v.set(4, 4 - ec);
        else if (v.q == 2)
            v.set(3, 3 - ec);
        else if (v.q == -2 && ec == 5)
            v.set(5, 0);
        else if (ec + v.abs_q <= 3)
            v.set(3, 3 - ec - v.abs_q);
        else
            v.set(5, 5 - ec - v.abs_q);
    }
}

// For charge +1 the test reads the drawn connectivity alone, without the
// radical electrons.
void sulfurLike(ValenceCase& v)
{
    // Neutral atoms climb through valences 2, 4 and 6, anions through 1, 3, 5 and 7: three bonds
    // on neutral sulfur give valence 4 and one hydrogen. With charge +1, three bonds and one
    // radical electron leave -1 and do not move on to 5.
    int ec = v.e + v.c;
    if (v.q == 1)
    {
        if (v.c <= 3)
            v.set(3, 3 - ec);
        else
            v.set(5, 5 - ec);
    }
    else if (v.q == -1)
    {
        if (ec <= 1)
            v.set(1, 1 - ec);
        else if (ec <= 3)
            v.set(3, 3 - ec);
        else if (ec <= 5)
            v.set(5, 5 - ec);
        else
            v.set(7, 7 - ec);
    }
    else if (ec + v.abs_q <= 2)
        v.set(2, 2 - ec - v.abs_q);
    else if (ec + v.abs_q <= 4)
        v.set(4, 4 - ec - v.abs_q);
    else
        v.set(6, 6 - ec - v.abs_q);
}

void tellurium(ValenceCase& v)
{
    int ec = v.e + v.c;
    // Unlike sulfurLike, there is no climb here: five and seven pass as exact matches, and three
    // leaves -2.
    if (v.q == -1)
    {
        if (ec == 7)
            v.set(7, 0);
        else if (ec == 5)
            v.set(5, 0);
        else
            v.set(1, 1 - ec);
    }
    else if (v.q == 1)
        v.set(3, 3 - ec);
    else if (v.q == 2)
    {
        if (ec == 4)
            v.set(4, 0);
        else
            v.set(2, 2 - ec);
    }
    else if (v.q == 0)
    {
        if (ec <= 2)
            v.set(2, 2 - ec);
        else if (ec <= 4)
            v.set(4, 4 - ec);
        else
            v.set(6, 6 - ec);
    }
    else
        v.set(v.c, 0);
}

void group6(ValenceCase& v)
{
    int ec = v.e + v.c;
    if (v.elem == ELEM_O)
    {
        if (v.q >= 1)
            v.set(3, 3 - ec);
        else
            v.set(2, 2 - ec - v.abs_q);
    }
    else if (isOneOf(v.elem, {ELEM_S, ELEM_Se, ELEM_Po}))
        sulfurLike(v);
    else if (v.elem == ELEM_Te)
        tellurium(v);
}

void heavyHalogen(ValenceCase& v)
{
    int c = v.c;
    bool even = (c == 2 || c == 4 || c == 6);
    // Bare Cl+ gets two hydrogens, and beyond two bonds just 4 and 6 pass. Neutral atoms reverse
    // this: 3, 5 and 7 pass, while 2, 4 and 6 need exactly one radical electron. Other charges,
    // such as chloride, are taken as drawn.
    if (v.q == 1)
    {
        if (c <= 2)
            v.set(2, 2 - v.e - c);
        else if (c == 3 || c == 5 || c >= 7)
            v.set(c, -1);
        else
            v.set(c, 0);
    }
    else if (v.q == 0)
    {
        if (c <= 1)
            v.set(1, 1 - v.e - c);
        else if (even)
            v.set(c, v.e == 1 ? 0 : -1);
        else if (c == 3 || c == 5 || c == 7)
            v.set(c, 0);
        else
            v.set(c, -1);
    }
    else
        v.set(c, 0);
}

void group7(ValenceCase& v)
{
    if (v.elem == ELEM_F)
        v.set(1, 1 - v.e - v.c - v.abs_q);
    else if (isOneOf(v.elem, {17, 35, 53, 85}))
        heavyHalogen(v);
}

// Only an uncharged, unbonded, radical-free noble gas passes.
void group8(ValenceCase& v)
{
    if (isOneOf(v.elem, {2, 10, 18, 36, 54, 86, 118}))
        v.set(0, -(v.e + v.c + v.abs_q));
}

} // namespace

bool Element::calcValence(int elem, int charge, int radical, int conn, int& valence, int& hyd, bool to_throw)
{
    // The second conn presets the valence, so an element no rule names returns its drawn
    // connectivity with no hydrogens.
    ValenceCase v = {elem, charge, std::abs(charge), radicalElectrons(radical), conn, conn, 0};

    switch (group(elem))
    {
    case 1: group1(v); break;
    case 2: group2(v); break;
    case 3: group3(v); break;
    case 4: group4(v); break;
    case 5: group5(v); break;
    case 6: group6(v); break;
    case 7: group7(v); break;
    case 8: group8(v); break;
    default: break;
    }

    if (v.hyd < 0)
    {
        if (to_throw)
            throw Error("bad valence on %s having %d drawn bonds, charge %d, and %d radical electrons", toString(elem), conn, charge, v.e);
        valence = conn;
        hyd = 0;
        return false;
    }
    valence = v.valence;
    hyd = v.hyd;
    return true;
}

namespace
{

int aromaticSulfur(int charge, int n_arom, int min_conn)
{
    // min_conn counts aromatic bonds as 1, so what exceeds n_arom comes from outside the ring
    // system. Two aromatic bonds alone give valence 2, one exocyclic double bond gives 4, and two
    // give 6.
    if (charge == 0)
    {
        if (n_arom == 2 && min_conn == 2)
            return 2;
        if (n_arom == 2 && (min_conn == 3 || min_conn == 4))
            return 4;
        if (n_arom == 2 && min_conn > 4)
            return 6;
        if (n_arom == 3)
            return min_conn <= 4 ? 4 : 6;
        if (n_arom == 4)
            return min_conn == 4 ? 4 : 6;
    }
    else if (charge == 1 && n_arom == 2)
    {
        if (min_conn == 2)
            return 3;
        if (min_conn <= 4)
            return 5;
    }
    return -1;
}

int aromaticPhosphorus(int charge, int n_arom, int min_conn)
{
    if (charge == 0)
    {
        if (n_arom == 2 && (min_conn == 2 || min_conn == 3))
            return 3;
        if (n_arom == 2 && min_conn == 4)
            return 5;
        if (n_arom == 3 && min_conn == 3)
            return 3;
        if (n_arom == 3 && min_conn == 5)
            return 5;
        if (n_arom == 4 && min_conn == 4)
            return 5;
    }
    else if (charge == 1 && n_arom == 2 && min_conn == 3)
        return 4;
    else if (charge == -1 && n_arom == 2 && min_conn == 2)
        return 2;
    return -1;
}

int aromaticSelenium(int charge, int n_arom, int min_conn)
{
    if (n_arom != 2)
        return -1;
    if (charge == 0 && min_conn == 2)
        return 2;
    if (charge == 0 && (min_conn == 3 || min_conn == 4))
        return 4;
    if (charge == 1 && (min_conn == 2 || min_conn == 3))
        return 3;
    return -1;
}

int aromaticTellurium(int charge, int n_arom, int min_conn)
{
    if (charge == 0 && n_arom == 2 && min_conn == 2)
        return 3;
    if (charge == 0 && n_arom == 2 && min_conn == 4)
        return 4;
    if (charge == 0 && n_arom == 4 && min_conn == 4)
        return 4;
    if (charge == 1 && n_arom == 2 && min_conn == 3)
        return 3;
    return -1;
}

} // namespace

int Element::calcValenceOfAromaticAtom(int elem, int charge, int n_arom, int min_conn)
{
    // The result minus min_conn is what remains for a ring double bond or hydrogen: a neutral
    // nitrogen with two aromatic bonds has 3 - 2 = 1. Callers must handle -1 before subtracting.
    switch (elem)
    {
    case ELEM_C: return 4;
    case ELEM_N: return charge == 1 ? 4 : 3;
    case ELEM_O: return charge >= 1 ? 3 : 2;
    case ELEM_S: return aromaticSulfur(charge, n_arom, min_conn);
    case ELEM_P: return aromaticPhosphorus(charge, n_arom, min_conn);
    case ELEM_Se: return aromaticSelenium(charge, n_arom, min_conn);
    case ELEM_As: return (charge == 0 && n_arom == 2 && (min_conn == 2 || min_conn == 3)) ? 3 : -1;
    case ELEM_Te: return aromaticTellurium(charge, n_arom, min_conn);
    case ELEM_B: return (n_arom == 2 && min_conn == 3) ? 3 : -1;
    case ELEM_Si: return (n_arom == 2 && min_conn == 3) ? 4 : -1;
    default: return -1;
    }
}

int Element::calcValenceMinusHyd(int elem, int charge, int radical, int conn)
{
    int v = conn + radicalElectrons(radical);
    bool drawn_only;

    // Marks the states where the charge opens bonds and takes none, in step with the group rules.
    // N+ with four bonds gives 4, while C+ with three gives 3 + 1 = 4. Whether the state is
    // possible is not tested.
    if (isOneOf(elem, {ELEM_B, ELEM_Al, ELEM_Ga, ELEM_In}))
        drawn_only = (charge == -1 && v <= 4);
    else if (isOneOf(elem, {ELEM_N, ELEM_P, ELEM_As, 51, 83}))
        drawn_only = (charge == 1 || charge == 2);
    else if (elem == ELEM_O)
        drawn_only = (charge > 0);
    else if (isOneOf(elem, {ELEM_S, ELEM_Se, ELEM_Po}))
        drawn_only = (charge == 1 || charge == -1);
    else if (isOneOf(elem, {17, 35, 53, 85}))
        drawn_only = (charge == 1);
    else
        drawn_only = false;

    return drawn_only ? v : v + std::abs(charge);
}

int Element::radicalElectrons(int radical)
{
    // The code is no electron count: 2 means one electron, 1 and 3 mean two. An unknown code
    // counts as 0.
    switch (radical)
    {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

int Element::radicalOrbitals(int radical)
{
    return radical != 0 ? 1 : 0;
}

int Element::electrons(int elem, int charge)
{
    return group(elem) - charge;
}

int Element::orbitals(int elem, bool use_d_orbital)
{
    int g = group(elem);
    if (g == 1)
        return 1;
    if (g == 2)
        return 2;
    // The nine orbitals are one s, three p and five d. Group 3 stays at four even with the flag
    // set.
    if (use_d_orbital && period(elem) > 2 && g >= 4)
        return 9;
    return 4;
}

int Element::getMaximumConnectivity(int elem, int charge, int radical, bool use_d_orbital)
{
    int el = electrons(elem, charge) - radicalElectrons(radical);
    int orb = orbitals(elem, use_d_orbital) - radicalOrbitals(radical);
    // While electrons fit singly into the orbitals, each can form a bond; beyond that, pairs use
    // up orbitals. Nitrogen has 5 electrons in 4 orbitals, so 8 - 5 = 3; N+ has 4 and reaches 4.
    // Sulfur gives 2, or 6 with d orbitals.
    return el <= orb ? el : 2 * orb - el;
}

} // namespace tarvic
