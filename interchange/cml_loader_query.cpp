// CmlLoader: query atoms (element lists, A and Q, generic groups, the query
// property pieces and the atom attributes as constraints), query bonds and
// the hydrogen counts of query atoms.
#include <cstring>

#include <tinyxml.h>

#include "base/reusable_variables_pool.h"
#include "interchange/cml_loader.h"
#include "interchange/cml_loader_util.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{

using cml::given;
using cml::startsWith;

namespace
{

// Builds the constraint trees of query atoms and bonds and hands them to _qmol. _addQueryAtom
// starts from the element, lets an atom list, a property letter or a generic-group label replace
// it, and then adds the other attributes as further constraints. A hydrogen count depends on the
// drawn neighbours, so it is parked in state.query_h_count, and _setQueryHydrogens turns it into a
// constraint; that must run after the bonds are added. Finished trees pass to the molecule, and
// until then a local owner holds them so that an exception frees them.
typedef QueryMolecule::Atom QAtom;
typedef QueryMolecule::Bond QBond;

// Owns a constraint tree under construction until it is handed over.
class AtomTree
{
public:
    explicit AtomTree(QAtom* atom) : _atom(atom)
    {
    }
    ~AtomTree()
    {
        delete _atom;
    }
    AtomTree(const AtomTree&) = delete;
    AtomTree& operator=(const AtomTree&) = delete;

    QAtom* get()
    {
        return _atom;
    }
    // Replaces the tree (the new one may hold the old one).
    void reset(QAtom* atom)
    {
        // Deletes nothing, so the old tree must be null or already part of the new one.
        _atom = atom;
    }
    // For a new tree that does not contain the old one. Passing one that does would leave it with
    // a deleted child.
    void replace(QAtom* atom)
    {
        delete _atom;
        _atom = atom;
    }
    // The current tree AND the leaf.
    void add(QAtom* leaf)
    {
        _atom = QAtom::und(_atom, leaf);
    }
    // Clears the pointer so that the destructor does not delete what the receiver now owns.
    QAtom* release()
    {
        QAtom* atom = _atom;
        _atom = nullptr;
        return atom;
    }

private:
    QAtom* _atom;
};

QAtom* notElement(int number)
{
    return QAtom::nicht(new QAtom(QueryMolecule::ATOM_NUMBER, number));
}

// Needs at least one number, as the first is read before the loop. The numbers 9, 17, 35 become (9
// or 17) or 35.
QAtom* elementList(const int* numbers, int count)
{
    QAtom* list = new QAtom(QueryMolecule::ATOM_NUMBER, numbers[0]);
    for (int i = 1; i < count; i++)
        list = QAtom::oder(list, new QAtom(QueryMolecule::ATOM_NUMBER, numbers[i]));
    return list;
}

// Excluding a list takes the AND of the single negations. Joined by OR, the negations of two
// different elements would match any atom, since no atom is both.
QAtom* notElements(const int* numbers, int count)
{
    QAtom* atom = notElement(numbers[0]);
    for (int i = 1; i < count; i++)
        atom = QAtom::und(atom, notElement(numbers[i]));
    return atom;
}

const int HALOGENS[] = {9, 17, 35, 53, 85};
const int HALOGENS_AND_H[] = {9, 17, 35, 53, 85, 1};
// Hydrogen, number 1, is not in this list: the MH group therefore admits it, and the M group
// excludes it with a term of its own.
const int NON_METALS[] = {6, 7, 8, 9, 15, 16, 17, 34, 35, 53, 85, 2, 10, 18, 36, 54, 86};

// The constraint of a generic-group label, or null for another label.
QAtom* genericGroup(const char* label)
{
    // Longer labels are tested before the ones they begin with. With "X" first, "XH" would never
    // be reached and its hydrogen would be lost; the same goes for MH and M. AH yields an atom
    // without a constraint, and QH excludes only carbon.
    const int non_metals = (int)(sizeof(NON_METALS) / sizeof(NON_METALS[0]));
    if (startsWith(label, "AH"))
        return new QAtom();
    if (startsWith(label, "QH"))
        return notElement(6);
    if (startsWith(label, "XH"))
        return elementList(HALOGENS_AND_H, 6);
    if (startsWith(label, "X"))
        return elementList(HALOGENS, 5);
    if (startsWith(label, "MH"))
        return notElements(NON_METALS, non_metals);
    if (startsWith(label, "M"))
        return QAtom::und(notElements(NON_METALS, non_metals), notElement(1));
    return nullptr;
}

// Appends a symbol to an element list: an element, or a pseudo-atom label
// for a symbol that names none.
QAtom* appendQueryAtom(const char* symbol, QAtom* list)
{
    int number = Element::fromString2(symbol);
    QAtom* leaf = number == -1 ? new QAtom(QueryMolecule::ATOM_PSEUDO, symbol) : new QAtom(QueryMolecule::ATOM_NUMBER, number);
    if (list == nullptr)
        return leaf;
    return QAtom::oder(list, leaf);
}

// "L" + delimiter + symbols separated by it + ':'; '!' as the delimiter
// negates the list.
QAtom* readAtomList(const char* text)
{
    POOLED_LOCAL(Array<char>, el);
    POOLED_LOCAL(Array<char>, delim);
    BufferScanner scanner(text);
    scanner.skip(1);
    // The character after 'L' is both the separator and the mode. "L,C,N:" yields C or N, while
    // "L!C!N:" yields not (C or N).
    char c = scanner.readChar();
    delim.push(c);
    delim.push(':');
    delim.push(0);

    AtomTree list(nullptr);
    while (!scanner.isEOF())
    {
        scanner.readWord(el, delim.ptr());
        // The returned tree contains the old list, so this is reset and not replace, which would
        // delete it.
        list.reset(appendQueryAtom(el.ptr(), list.get()));
        // Consumes the character that ended the symbol. A ':' closes the list, and text behind it
        // is not read here.
        if (scanner.readChar() == ':')
            break;
    }
    // Reached when the text ends right after the separator, as in "L,".
    if (list.get() == nullptr)
        throw CmlLoader::Error("empty atom list");
    if (c == '!')
        list.reset(QAtom::nicht(list.get()));
    return list.release();
}

// The query-property pieces between ';': ring bonds, substituents,
// unsaturation and the hydrogen count (returned through h_count).
void readQueryPieces(const char* text, AtomTree& tree, int& h_count)
{
    POOLED_LOCAL(Array<char>, qf);
    BufferScanner scanner(text);
    while (!scanner.isEOF())
    {
        qf.clear();
        while (!scanner.isEOF() && scanner.lookNext() != ';')
            qf.push(scanner.readChar());
        if (!scanner.isEOF())
            scanner.skip(1);
        qf.push(0);

        // A piece that starts with 'L', 'A' or 'Q' matches no branch below and adds nothing; the
        // caller has already acted on that letter.
        const char* piece = qf.ptr();
        if (startsWith(piece, "rb"))
        {
            BufferScanner value(piece + 2);
            if (value.lookNext() == '*')
                tree.add(new QAtom(QueryMolecule::ATOM_RING_BONDS_AS_DRAWN, 0));
            else
            {
                int n = value.readInt1();
                // From 4 up the count is open-ended: "rb2" asks for exactly 2, "rb4" for 4 to 100.
                // Zero is a constraint of its own, and a negative number adds none.
                if (n > 0)
                    tree.add(new QAtom(QueryMolecule::ATOM_RING_BONDS, n, n < 4 ? n : 100));
                else if (n == 0)
                    tree.add(new QAtom(QueryMolecule::ATOM_RING_BONDS, 0));
            }
        }
        else if (startsWith(piece, "s"))
        {
            BufferScanner value(piece + 1);
            if (value.lookNext() == '*')
                tree.add(new QAtom(QueryMolecule::ATOM_SUBSTITUENTS_AS_DRAWN, 0));
            else
            {
                // Same scheme as for ring bonds, but open-ended from 6: "s5" is exactly 5, "s6" is
                // 6 to 100.
                int n = value.readInt1();
                if (n == 0)
                    tree.add(new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, 0));
                else if (n > 0)
                    tree.add(new QAtom(QueryMolecule::ATOM_SUBSTITUENTS, n, n < 6 ? n : 100));
            }
        }
        else if (startsWith(piece, "u"))
        {
            // The constraint has no degree, so any positive number gives the same leaf and 0 gives
            // none.
            BufferScanner value(piece + 1);
            if (value.readInt1() > 0)
                tree.add(new QAtom(QueryMolecule::ATOM_UNSATURATION, 0));
        }
        else if (startsWith(piece, "H"))
        {
            BufferScanner value(piece + 1);
            // Stored instead of added to the tree, because the atom's bonds are not known yet. If
            // there are several H pieces, the last one counts.
            h_count = value.readInt1();
        }
    }
}

int readInt(const Array<char>& text, const char* message)
{
    int value;
    // The message is passed as an argument of "%s", so a percent sign in it would not be taken as
    // a format.
    if (!cml::parseInt(text.ptr(), value))
        throw CmlLoader::Error("%s", message);
    return value;
}

} // namespace

void CmlLoader::_addQueryAtom(Atom& atom, int element, _State& state)
{
    const char* label = cml::text(atom.label);
    AtomTree tree(nullptr);
    // A pseudo-atom is named by its label, or by its element type when it has no label.
    if (element == Molecule::ELEM_PSEUDO)
        tree.reset(new QAtom(QueryMolecule::ATOM_PSEUDO, given(atom.label) ? label : cml::text(atom.element_type)));
    else if (element == Molecule::ELEM_RSITE)
        tree.reset(new QAtom(QueryMolecule::ATOM_RSITE, 0));
    else
        tree.reset(new QAtom(QueryMolecule::ATOM_NUMBER, element));
    int h_count = -1;

    // The replace calls from here to the generic group discard the tree built so far, so they must
    // come before the first add: a charge added earlier would vanish with the old tree. "A" stands
    // for anything but hydrogen, "Q" for anything but hydrogen and carbon, whatever the element
    // was.
    const char* props = cml::text(atom.query_props);
    if (startsWith(props, "L"))
        tree.replace(readAtomList(props));
    else if (startsWith(props, "A"))
        tree.replace(notElement(1));
    else if (startsWith(props, "Q"))
        tree.replace(QAtom::und(notElement(1), notElement(6)));

    // Only a labelled carbon is looked up as a generic group. A known label also overrides the
    // choice made from the query properties; an unknown one leaves the tree alone.
    if (element == 6 && given(atom.label))
    {
        QAtom* group = genericGroup(label);
        if (group != nullptr)
            tree.replace(group);
    }

    if (given(atom.query_props))
        readQueryPieces(props, tree, h_count);

    if (given(atom.formal_charge))
        tree.add(new QAtom(QueryMolecule::ATOM_CHARGE, readInt(atom.formal_charge, "error parsing charge")));
    if (given(atom.isotope))
        tree.add(new QAtom(QueryMolecule::ATOM_ISOTOPE, readInt(atom.isotope, "error parsing isotope")));
    if (given(atom.spin_multiplicity))
        tree.add(new QAtom(QueryMolecule::ATOM_RADICAL, readInt(atom.spin_multiplicity, "error parsing spin multiplicity")));
    // Added beside the spin multiplicity, not in place of it: when both are given, both
    // constraints must hold.
    if (given(atom.radical))
        tree.add(new QAtom(QueryMolecule::ATOM_RADICAL, cml::radicalCode(atom.radical.ptr())));
    int valence;
    // A valence that does not parse is passed over, while a bad charge, isotope or spin
    // multiplicity raises an error.
    if (given(atom.valence) && cml::parseInt(atom.valence.ptr(), valence))
        tree.add(new QAtom(QueryMolecule::ATOM_VALENCE, valence));

    // Release follows only after addAtom has returned; if it throws, the tree still belongs to the
    // local owner and is freed there.
    int idx = _qmol->addAtom(tree.get());
    tree.release();
    state.atom_index_by_id.insert(cml::text(atom.id), idx);
    // Both arrays are indexed by atom and grow together, with -1 for no count given.
    state.total_h_count.expandFill(idx + 1, -1);
    state.query_h_count.expandFill(idx + 1, -1);
    state.query_h_count[idx] = h_count;

    _setCommonAttributes(atom, idx);
}

int CmlLoader::_addQueryBond(TiXmlElement* elem, int beg, int end, int order)
{
    // Stays null for an order outside 1 to 4 without a queryType, which the check after the
    // topology turns into an error. A queryType takes the place of the order, which then serves
    // only in error messages.
    QBond* bond = nullptr;
    const char* query_type = elem->Attribute("queryType");
    if (query_type == nullptr)
    {
        if (order >= 1 && order <= 4)
            bond = new QBond(QueryMolecule::BOND_ORDER, order);
    }
    else if (startsWith(query_type, "SD"))
        bond = QBond::und(QBond::nicht(new QBond(QueryMolecule::BOND_ORDER, 4)),
                          QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 1), new QBond(QueryMolecule::BOND_ORDER, 2)));
    else if (startsWith(query_type, "SA"))
        bond = QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 1), new QBond(QueryMolecule::BOND_ORDER, 4));
    else if (startsWith(query_type, "DA"))
        bond = QBond::oder(new QBond(QueryMolecule::BOND_ORDER, 2), new QBond(QueryMolecule::BOND_ORDER, 4));
    else if (startsWith(query_type, "Any"))
        bond = new QBond();
    else
        throw Error("unknown bond type: %d", order);

    // Owned here until the molecule takes it.
    struct Holder
    {
        QBond* bond;
        ~Holder()
        {
            delete bond;
        }
    } holder{bond};

    // Topology narrows the bond and does not replace it: order 1 with "ring" must satisfy both
    // order 1 and topology value 1. An unknown word throws, and the holder frees the bond built so
    // far.
    const char* topology = elem->Attribute("topology");
    if (topology != nullptr)
    {
        int value;
        if (startsWith(topology, "ring"))
            value = 1;
        else if (startsWith(topology, "chain"))
            value = 2;
        else
            throw Error("unknown topology: %s", topology);
        if (holder.bond != nullptr)
            holder.bond = QBond::und(holder.bond, new QBond(QueryMolecule::BOND_TOPOLOGY, value));
    }
    if (holder.bond == nullptr)
        throw Error("unsupported bond order %d in a query", order);

    // The molecule takes the tree once the bond exists; a bond it refuses
    // (a loop, a second bond between two atoms) leaves it here.
    int idx = _qmol->addBond(beg, end, holder.bond);
    holder.bond = nullptr;
    return idx;
}

void CmlLoader::_setQueryHydrogens(_State& state)
{
    for (int v = _qmol->vertexBegin(); v != _qmol->vertexEnd(); v = _qmol->vertexNext(v))
    {
        // Atoms beyond the array or holding -1 gave no count, and their trees stay as they are.
        if (v >= state.query_h_count.size() || state.query_h_count[v] < 0)
            continue;
        int n = state.query_h_count[v];
        int explicit_h = 0;
        const Vertex& vertex = _qmol->getVertex(v);
        for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
            if (_qmol->getAtomNumber(vertex.neiVertex(i)) == 1)
                explicit_h++;
        // The count is taken on top of the hydrogens drawn as neighbours. With one drawn, "H0"
        // gives a total of exactly 1, while "H2" gives 3 to 100, that is, at least two more.
        QAtom* leaf = n == 0 ? new QAtom(QueryMolecule::ATOM_TOTAL_H, explicit_h)
                             : new QAtom(QueryMolecule::ATOM_TOTAL_H, explicit_h + n, 100);
        // The tree is taken out of the molecule, joined with the leaf and put back under the same
        // index. In between, the local owner holds it.
        AtomTree tree(_qmol->releaseAtom(v));
        tree.add(leaf);
        _qmol->resetAtom(v, tree.release());
    }
}

} // namespace tarvic
