// TautomerEnumerator: mobile-hydrogen paths walked over the layers, the
// position numbers that hand the layers out, and the product check of the
// rule table.
#include "reaction_matching/molecule_tautomer_enumerator.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/cancellation_handler.h"
#include "base/ptr_array.h"
#include "base/reusable_variables_pool.h"
#include "base/thread_safe_static_obj.h"
#include "graph/embedding_enumerator.h"
#include "interchange/inchi_code_parser.h"
#include "io/scanner.h"
#include "matching/molecule_substructure_matcher.h"
#include "interchange/inchi_wrapper.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_product_enumerator.h"

namespace tarvic
{

const char* const TautomerEnumerator::RULES[TautomerEnumerator::RULE_COUNT] = {
    "[O,S,Se,Te;X1:1]=[C:2][CX4;R0,R1,R2:3][#1:0]>>[#1:0][O,S,Se,Te;X2:1]-[#6;X3:2]=[C,c;X3:3]",
    "[#1:0][O,S,Se,Te;X2:1]-[#6;X3:2]=[C,c;X3:3]>>[O,S,Se,Te;X1:1]=[C:2][CX4;R0,R1,R2:3][#1:0]",
    "[O,S,Se,Te;X1:1]=[CX3:2]([#6:6])[C:3]=[C:4][CX4,NX3:5]([C:7])[#1:0]>>[#1:0][O,S,Se,Te;X2:1][CX3:2]([C:6])=[C:3][C:4]=[CX3,N:5]([C:7])",
    "[#1:0][O,S,Se,Te;X2:1][CX3:2]([C:6])=[C:3][C:4]=[CX3,N:5]([C:7])>>[O,S,Se,Te;X1:1]=[CX3:2]([#6:6])[C:3]=[C:4][CX4,NX3:5]([C:7])[#1:0]",
    "[#1,a,O:5][NX2:1]=[CX3:2]([C,#1:4])[CX4;R0,R1,R2:3][#1:0]>>[#1,a,O:5][NX3:1]([#1:0])[CX3:2]([C,#1:4])=[CX3:3]",
    "[#1,a,O:5]-[NX3:1](-[#1:0])-[CX3:2](-[C,#1:4])=[CX3:3]>>[#1,a,O:5]-[NX2:1]=[CX3:2](-[C,#1:4])-[CX4;R0,R1,R2:3][#1:0]",
    "[CX3R0:1]([C,#1:5])([C:4])=[C:2][N:3]([C:6])[#1:0]>>[#1:0][CX4R0:1]([C,#1:5])([C:4])[c:2]:[n:3]:[c:6]",
    "[#1:0][CX4R0:1]([C,#1:5])([C:4])[c:2]:[n:3]:[c:6]>>[CX3R0:1]([C,#1:5])([C:4])=[C:2][N:3]([C:6])[#1:0]",
    "[#1:0][N:1]-&@[C:2]=[O,NX2:3]>>[NX2,nX2:1]=[C,c:2]-[O,N:3][#1:0]",
    "[NX2,nX2:1]=,:[C,c:2][O,N:3][#1:0]>>[#1:0][N:1]-&@[C:2]=[O,NX2:3]",
    "[N,n,S,s,O,o,Se,Te:1]=[NX2,nX2,C,c,P,p:2]-[N,n,S,O,Se,Te:3][#1:0]>>[#1:0][N,n,S,O,Se,Te:1]-[NX2,nX2,C,c,P,p:2]=[N,n,S,s,O,o,Se,Te:3]",
    "[NX2,nX2,S,O,Se,Te:1]=[C,c,NX2,nX2:2][C,c:3]=[C,c,nX2:4][N,n,S,s,O,o,Se,Te:5][#1:0]>>[#1:0][N,n,S,O,Se,Te:1][C,c,NX2,nX2:2]=[C,c:3][C,c,nX2:4]=[NX2,S,O,Se,Te:5]",
    "[n,s,o:1]:[c,n:2]:[c:3]:[c,n:4]:[n,s,o:5][#1:0]>>[#1:0][n,s,o:1]:[c,n:2]:[c:3]:[c,n:4]:[n,s,o:5]",
    "[NX2,nX2,S,O,Se,Te:1]=,:[C,c,NX2,nX2:2][C,c:3]=,:[C,c,NX2,nX2:4][C,c,NX2,nX2:5]=,:[C,c,NX2,nX2:6][N,n,S,s,O,o,Se,Te:7][#1:0]>>[#1:0][N,n,S,O,Se,Te:1]-[C,c,NX2,nX2:2]=[C,c:3]-[C,c,NX2,nX2:4]=[C,c,NX2,nX2:5]-[C,c,NX2,nX2:6]=[NX2,S,O,Se,Te:7]",
    "[#1:0][N,n,O:1][C,c,nX2:2]=,:[C,c,nX2:3][c,nX2:4]=,:[c,nX2:5][c,nX2:6]=,:[c,nX2:7][C,c,nX2:8]=,:[N,n,O:9]>>[NX2,nX2,O:1]=[C,c,nX2:2]-[c,nX2:3]=[c,nX2:4]-[c,nX2:5]=[c,nX2:6]-[c,nX2:7]=[c,nX2:8]-[n,O:9][#1:0]",
    "[#1:0][N,n,O:1][C,c,nX2:2]=,:[C,c,nX2:3][c,nX2:4]=,:[C,c,nX2:5][C,c,nX2:6]=,:[C,c,nX2:7][C,c,nX2:8]=,:[C,c,nX2:9][C,c,nX2:10]=,:[NX2,nX2,O:11]>>[NX2,nX2,O:1]=[C,c,nX2:2]-[C,c,nX2:3]=[C,c,nX2:4]-[C,c,nX2:5]=[C,c,nX2:6]-[C,c,nX2:7]=[C,c,nX2:8]-[C,c,nX2:9]=[C,c,nX2:10]-[O,nX2:11][#1:0]",
    "[#1:0][O,S,N:1][C,c;r5:2]([!#6&!#1:5])=,:[C,c;r5:3][C,c;r5:4]>>[O,S,N:1]=[C;r5:2]([A,a:5])-[Cr5;R0,R1,R2:3]([#1:0])[C,c;r5:4]",
    "[O,S,N:1]=[C;r5:2]([A,a:5])[Cr5;R0,R1,R2:3]([#1:0])[C,c;r5:4]>>[#1:0][O,S,N:1]-[C,c;r5:2]([!#6&!#1:5])=[C,c;r5:3]-[C,c;r5:4]",
    "[O,S,Se,Te;X1:1]=[C:2]=[C:3][#1:0]>>[#1:0][O,S,Se,Te;X2:1][C:2]#[C:3]",
    "[#1:0][O,S,Se,Te;X2:1][C:2]#[C:3]>>[O,S,Se,Te;X1:1]=[C:2]=[C:3][#1:0]",
    "[#1:0][C:1][N+:2]([O-:4])=[O:3]>>[C:1]=[N+:2]([O-:4])[O:3][#1:0]",
    "[C:1]=[N+:2]([O-:4])[O:3][#1:0]>>[#1:0][C:1][N+:2]([O-:4])=[O:3]",
    "[#1:0][O:1][N:2]=[C:3]>>[O:1]=[N:2][C:3][#1:0]",
    "[O:1]=[N:2][C:3][#1:0]>>[#1:0][O:1][N:2]=[C:3]",
    "[#1:0][O:1][N:2]=[C:3][C:4]=[C:5][C:6]=[O:7]>>[O:1]=[N:2][c:3]=[c:4][c:5]=[c:6][O:7][#1:0]",
    "[O:1]=[N:2][c:3]:[c:4]:[c:5]:[c:6][O:7][#1:0]>>[#1:0][O:1][N:2]=[C:3][C:4]=[C:5][C:6]=[O:7]",
    "[#1:0][O:1][C:2]#[N:3]>>[O:1]=[C:2]=[N:3][#1:0]",
    "[O:1]=[C:2]=[N:3][#1:0]>>[#1:0][O:1][C:2]#[N:3]",
    "[#1:0][O,N:1][C:2]=[S,Se,Te:3]=[O:4]>>[O,N:1]=[C:2][S,Se,Te:3][O:4][#1:0]",
    "[O,N:1]=[C:2][S,Se,Te:3][O:4][#1:0]>>[#1:0][O,N:1][C:2]=[S,Se,Te:3]=[O:4]",
    "[#1:0][C0:1]#[N0:2]>>[C-:1]#[N+:2][#1:0]",
    "[C-:1]#[N+:2][#1:0]>>[#1:0][C0:1]#[N0:2]",
    "[#1:0][O:1][P:2]>>[O:1]=[P:2][#1:0]",
    "[O:1]=[P:2][#1:0]>>[#1:0][O:1][P:2]",
};

namespace
{

const int BOND_SINGLE = 1;
const int BOND_AROMATIC = 4;
const int ELEM_H = 1;
const int ELEM_C = 6;
const int ELEM_N = 7;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text of a layer: from just after its tag to the next '/' or the end;
// empty when the tag is missing.
std::string layerText(const char* text, const char* tag)
{
    const char* start = strstr(text, tag);
    if (start == nullptr)
        return std::string();
    start += strlen(tag);
    const char* end = strchr(start, '/');
    return end == nullptr ? std::string(start) : std::string(start, end - start);
}

std::vector<std::string> splitComponents(const std::string& text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true)
    {
        size_t at = text.find(';', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// Per component, the input atom numbers (from 0) in canonical order, read
// from the "/N:" layer of the auxiliary information.
std::vector<std::vector<int>> canonicalOrder(const char* aux)
{
    std::string layer = layerText(aux, "/N:");
    if (layer.empty())
        throw TautomerEnumerator::Error("the InChI auxiliary information has no atom numbering");
    std::vector<std::vector<int>> components;
    for (const std::string& part : splitComponents(layer))
    {
        std::vector<int> atoms;
        int number = 0;
        bool have = false;
        for (size_t i = 0; i <= part.size(); i++)
        {
            if (i < part.size() && isDigit(part[i]))
            {
                number = number * 10 + (part[i] - '0');
                if (number > 1000000)
                    throw TautomerEnumerator::Error("atom number out of range in InChI auxiliary information");
                have = true;
            }
            else
            {
                if (have)
                    atoms.push_back(number - 1);
                number = 0;
                have = false;
            }
        }
        components.push_back(atoms);
    }
    return components;
}

// Per component, its part of the hydrogen layer; "n*" repeats a part for
// n components in a row.
std::vector<std::string> hydrogenParts(const char* inchi)
{
    std::vector<std::string> parts;
    for (const std::string& part : splitComponents(layerText(inchi, "/h")))
    {
        size_t digits = 0;
        while (digits < part.size() && isDigit(part[digits]))
            digits++;
        int repeat = 1;
        std::string body = part;
        if (digits > 0 && digits < part.size() && part[digits] == '*')
        {
            repeat = std::stoi(part.substr(0, digits > 6 ? 6 : digits));
            body = part.substr(digits + 1);
        }
        for (int k = 0; k < repeat && (int)parts.size() < 1000000; k++)
            parts.push_back(body);
    }
    return parts;
}

} // namespace

TautomerEnumerator::TautomerEnumerator(Molecule& molecule, TautomerMethod method)
    : _layered(molecule), _by_inchi(method == INCHI), _rule_layer(0), _rule_index(0), _exhausted(false),
      _aromatized_count(0)
{
    // Layer 0 is the molecule's Kekule form: an aromatic bond left over has
    // no order of its own in any layer, and a tautomer with such bonds would
    // not be a structure.
    for (int e = _layered.edgeBegin(); e != _layered.edgeEnd(); e = _layered.edgeNext(e))
        if (_layered.getBondMask(e, BOND_AROMATIC).get(0))
            throw Error("the structure's aromatic bonds cannot be kekulized");
    if (!_by_inchi)
        return;
    _markMobilePositions(molecule);

    int v = _chain.addVertex();
    for (int a = _layered.vertexBegin(); a != _layered.vertexEnd(); a = _layered.vertexNext(a))
    {
        int w = _chain.addVertex();
        _chain.addEdge(v, w);
        v = w;
    }
}

TautomerEnumerator::~TautomerEnumerator()
{
}

// Mobile positions and the layer-0 hydrogens on them come from the InChI:
// its hydrogen layer names atoms by canonical number within each component,
// and the auxiliary information's numbering turns them into input atoms,
// which are the molecule's atoms in vertex order.
void TautomerEnumerator::_markMobilePositions(Molecule& molecule)
{
    if (molecule.vertexCount() == 0)
        return;
    InchiWrapper wrapper;
    Array<char> inchi;
    wrapper.saveMoleculeIntoInchi(molecule, inchi);
    if (wrapper.auxInfo.size() == 0)
        throw Error("the InChI computation gave no auxiliary information");
    std::vector<std::vector<int>> order = canonicalOrder(wrapper.auxInfo.ptr());
    std::vector<std::string> parts = hydrogenParts(inchi.ptr());

    Array<int> atoms; // dense index -> molecule atom
    for (int a = molecule.vertexBegin(); a != molecule.vertexEnd(); a = molecule.vertexNext(a))
        atoms.push(a);
    Array<int> static_h;
    static_h.clear_resize(atoms.size());
    static_h.zerofill();

    auto dense = [&](const std::vector<int>& component, int canonical) {
        if (canonical < 0 || canonical >= (int)component.size() || component[canonical] < 0 ||
            component[canonical] >= atoms.size())
            throw Error("the InChI hydrogen layer names atom %d outside its component", canonical + 1);
        return component[canonical];
    };

    for (size_t c = 0; c < parts.size() && c < order.size(); c++)
    {
        std::string text = "/h" + parts[c];
        InChICodeParser parser(text.c_str());
        for (int i = parser.staticHydrogenPositionBegin(); i != parser.staticHydrogenPositionEnd();
             i = parser.staticHydrogenPositionNext(i))
            static_h[dense(order[c], parser.getHydrogen(i))]++;
        for (int i = parser.mobileHydrogenPositionBegin(); i != parser.mobileHydrogenPositionEnd();
             i = parser.mobileHydrogenPositionNext(i))
            _layered.setMobilePosition(dense(order[c], parser.getHydrogen(i)), true);
    }

    // Hydrogen counts of aromatic atoms are read from a Kekule copy, where
    // the valence model can tell them.
    Molecule kekule;
    kekule.clone(molecule, nullptr, nullptr, 0);
    kekule.dearomatize(AromaticityOptions(AromaticityOptions::PLAIN));

    Dbitset layer0(_layered.layerCount);
    layer0.set(0);
    for (int i = 0; i < atoms.size(); i++)
    {
        if (!_layered.isMobilePosition(i))
            continue;
        int atom = atoms[i];
        const Vertex& vertex = molecule.getVertex(atom);
        bool single = false;
        for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
        {
            int order_ = molecule.getBondOrder(vertex.neiEdge(j));
            single = single || order_ == BOND_SINGLE || order_ == BOND_AROMATIC;
        }
        bool holds = single && kekule.getAtomTotalH(i) != static_h[i];
        _layered.setMobilePositionOccupiedMask(i, layer0, holds);
    }
}

int TautomerEnumerator::layerCount() const
{
    return _layered.layerCount;
}

LayeredMolecules& TautomerEnumerator::layered()
{
    return _layered;
}

void TautomerEnumerator::enumerateAll(bool aromatize_layers)
{
    while (!_performProcedure())
        ;
    if (aromatize_layers)
        aromatize();
}

bool TautomerEnumerator::enumerateLazy()
{
    return _performProcedure();
}

bool TautomerEnumerator::aromatize()
{
    int from = _aromatized_count;
    _aromatized_count = _layered.layerCount;
    return _aromatize(from, _layered.layerCount);
}

bool TautomerEnumerator::_aromatize(int from, int to)
{
    return _layered.aromatize(from, to, AromaticityOptions(AromaticityOptions::PLAIN));
}

void TautomerEnumerator::_aromatizeNew()
{
    if (_aromatized_count < _layered.layerCount)
        aromatize();
}

bool TautomerEnumerator::_performProcedure()
{
    return _by_inchi ? _performInchiProcedure() : _performRuleProcedure();
}

bool TautomerEnumerator::_performInchiProcedure()
{
    EmbeddingEnumerator search(_layered);
    Breadcrumps crumbs;
    search.cb_match_vertex = matchVertex;
    search.cb_match_edge = matchEdge;
    search.cb_edge_add = edgeAdd;
    search.cb_vertex_add = vertexAdd;
    search.cb_vertex_remove = vertexRemove;
    search.userdata = &crumbs;
    search.setSubgraph(_chain);
    int before = _layered.layerCount;
    search.process();
    return _layered.layerCount == before;
}

// ---- rule procedure ----

namespace
{

// Ends the enumeration with the session's time-limit text once it is over.
void pollCancellation();

// A rule's reactant as the occurrence check reads it: aromatized as the
// enumerator aromatizes its templates, its hydrogen atoms turned into
// counts on their neighbours unless some atom may be a hydrogen or not (the
// layer is then searched with its hydrogens unfolded), and renumbered
// breadth first from an atom that can be neither hydrogen nor carbon where
// there is one, so that the search of a layer without such an atom ends at
// once. The check only reads it, so threads share it.
class ReactantProbe
{
public:
    // Atoms whose constraints (and hydrogen needs) read the same share a
    // class in `classes`, so that one layer's answers serve every rule.
    ReactantProbe(QueryMolecule& rule_reactant, std::map<std::string, int>& classes) : unfolded(false)
    {
        QueryMolecule reactant;
        reactant.clone(rule_reactant, nullptr, nullptr, 0);
        reactant.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));

        Array<int> needed_h;
        needed_h.clear_resize(reactant.vertexEnd());
        needed_h.zerofill();
        Array<int> hydrogens;
        for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
        {
            const Vertex& vertex = reactant.getVertex(v);
            if (reactant.getAtomNumber(v) == ELEM_H && vertex.degree() == 1)
            {
                hydrogens.push(v);
                needed_h[vertex.neiVertex(vertex.neiBegin())]++;
            }
            else if (reactant.possibleAtomNumber(v, ELEM_H))
                unfolded = true;
        }
        if (unfolded)
            needed_h.zerofill();
        else
            reactant.removeAtoms(hydrogens);

        Array<int> order;
        _searchOrder(reactant, order);
        _reactant.makeSubmolecule(reactant, order, nullptr, 0);
        for (int k = 0; k < order.size(); k++)
        {
            _needed_h.push(needed_h[order[k]]);
            _elements.push().compute(_reactant.getAtom(k));
            std::string key = std::to_string(_needed_h[k]) + ":";
            _describe(_reactant.getAtom(k), key);
            auto found = classes.find(key);
            if (found == classes.end())
                found = classes.emplace(key, (int)classes.size()).first;
            _classes.push(found->second);
        }
        _linkToEarlierAtoms();
    }

    // Whether the reactant occurs in the aromatized layer (with its
    // hydrogens unfolded when `unfolded`), its constraints alone deciding:
    // every placement the product enumerator accepts is such an occurrence,
    // so a rule without one is skipped before its enumerator is built. An
    // atom whose constraints cannot be evaluated counts as a match: the
    // rule's own search decides on it.
    // known holds, per (atom class, layer atom), 1 for a match, -1 for
    // none and 0 for not asked yet; the caller keeps it for one layer.
    bool occursIn(Molecule& layer, Array<signed char>& known)
    {
        int n = _reactant.vertexEnd();
        if (n == 0)
            return true;
        int atoms = layer.vertexEnd();
        Array<char> used;
        used.clear_resize(atoms);
        used.zerofill();
        Array<int> image, cursor;
        image.clear_resize(n);
        image.fffill();
        cursor.clear_resize(n);

        int k = 0;
        cursor[0] = _firstCandidate(layer, 0, image);
        // A layer of many similar atoms can hold very many partial
        // placements: the time limit is checked as the search goes.
        unsigned steps = 0;
        while (k >= 0)
        {
            if ((++steps & 4095) == 0)
                pollCancellation();
            int a = cursor[k];
            if (a == -1)
            {
                // Candidates exhausted: back to the previous atom.
                if (--k >= 0)
                {
                    used[image[k]] = 0;
                    cursor[k] = _nextCandidate(layer, k, image, cursor[k]);
                }
                continue;
            }
            int atom = _candidateAtom(layer, k, image, a);
            if (used[atom] == 0 && _atomMatches(layer, k, atom, known) && _bondsMatch(layer, k, atom, image))
            {
                image[k] = atom;
                if (k + 1 == n)
                    return true;
                used[atom] = 1;
                k++;
                cursor[k] = _firstCandidate(layer, k, image);
                continue;
            }
            cursor[k] = _nextCandidate(layer, k, image, a);
        }
        return false;
    }

    bool unfolded;

private:
    // The atomic numbers below 128 an atom's constraints allow, read from
    // its tree without evaluating it: AND narrows, OR widens, anything else
    // allows every number. A layer atom whose number lies outside cannot
    // match.
    struct ElementSet
    {
        uint64_t bits[2];

        void compute(QueryMolecule::Atom& atom)
        {
            _of(atom, bits);
        }

        bool allows(int number) const
        {
            if (number < 0 || number >= 128)
                return true;
            return ((bits[number >> 6] >> (number & 63)) & 1) != 0;
        }

    private:
        static void _of(const QueryMolecule::Node& node, uint64_t* out)
        {
            if (node.type == QueryMolecule::ATOM_NUMBER)
            {
                const QueryMolecule::Atom& leaf = static_cast<const QueryMolecule::Atom&>(node);
                out[0] = out[1] = 0;
                for (int z = leaf.value_low < 0 ? 0 : leaf.value_low; z <= leaf.value_high && z < 128; z++)
                    out[z >> 6] |= (uint64_t)1 << (z & 63);
                if (leaf.value_high >= 128)
                    out[0] = out[1] = ~(uint64_t)0;
                return;
            }
            bool conjunction = node.type == QueryMolecule::OP_AND;
            if ((!conjunction && node.type != QueryMolecule::OP_OR) || node.children.size() == 0)
            {
                out[0] = out[1] = ~(uint64_t)0;
                return;
            }
            out[0] = out[1] = conjunction ? ~(uint64_t)0 : 0;
            for (int i = 0; i < node.children.size(); i++)
            {
                uint64_t child[2];
                _of(*node.children[i], child);
                for (int w = 0; w < 2; w++)
                    out[w] = conjunction ? (out[w] & child[w]) : (out[w] | child[w]);
            }
        }
    };

    // Atom k is placed next to its parent, an earlier neighbour (-1 for the
    // first atom of a part); its bonds to other earlier atoms close rings.
    struct Link
    {
        int parent;
        int parent_bond;
        Array<int> closing_atoms;
        Array<int> closing_bonds;
    };

    // Breadth first from the start atom, then from the lowest atom of each
    // part not reached.
    static void _searchOrder(QueryMolecule& reactant, Array<int>& order)
    {
        int start = -1, best = 3;
        for (int v = reactant.vertexBegin(); v != reactant.vertexEnd(); v = reactant.vertexNext(v))
        {
            int score = (reactant.possibleAtomNumber(v, ELEM_H) ? 2 : 0) + (reactant.possibleAtomNumber(v, ELEM_C) ? 1 : 0);
            if (score < best)
            {
                best = score;
                start = v;
            }
        }
        Array<char> seen;
        seen.clear_resize(reactant.vertexEnd());
        seen.zerofill();
        for (int from = start; from != -1;)
        {
            seen[from] = 1;
            order.push(from);
            for (int head = order.size() - 1; head < order.size(); head++)
            {
                const Vertex& vertex = reactant.getVertex(order[head]);
                for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
                {
                    int n = vertex.neiVertex(j);
                    if (seen[n] == 0)
                    {
                        seen[n] = 1;
                        order.push(n);
                    }
                }
            }
            from = -1;
            for (int v = reactant.vertexBegin(); v != reactant.vertexEnd() && from == -1; v = reactant.vertexNext(v))
                if (seen[v] == 0)
                    from = v;
        }
    }

    void _linkToEarlierAtoms()
    {
        for (int k = 0; k < _reactant.vertexEnd(); k++)
        {
            Link& link = _links.push();
            link.parent = -1;
            link.parent_bond = -1;
            const Vertex& vertex = _reactant.getVertex(k);
            for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            {
                int n = vertex.neiVertex(j);
                if (n >= k)
                    continue;
                if (link.parent == -1 || n < link.parent)
                {
                    if (link.parent != -1)
                    {
                        link.closing_atoms.push(link.parent);
                        link.closing_bonds.push(link.parent_bond);
                    }
                    link.parent = n;
                    link.parent_bond = vertex.neiEdge(j);
                }
                else
                {
                    link.closing_atoms.push(n);
                    link.closing_bonds.push(vertex.neiEdge(j));
                }
            }
        }
    }

    // Candidates of atom k: every layer atom for the first atom of a part,
    // else the neighbours of its parent's image, by adjacency position.
    int _firstCandidate(Molecule& layer, int k, const Array<int>& image)
    {
        int parent = _links[k].parent;
        if (parent == -1)
            return layer.vertexBegin() == layer.vertexEnd() ? -1 : layer.vertexBegin();
        const Vertex& vertex = layer.getVertex(image[parent]);
        return vertex.neiBegin() == vertex.neiEnd() ? -1 : vertex.neiBegin();
    }

    int _nextCandidate(Molecule& layer, int k, const Array<int>& image, int cursor)
    {
        int parent = _links[k].parent;
        if (parent == -1)
        {
            int next = layer.vertexNext(cursor);
            return next == layer.vertexEnd() ? -1 : next;
        }
        const Vertex& vertex = layer.getVertex(image[parent]);
        int next = vertex.neiNext(cursor);
        return next == vertex.neiEnd() ? -1 : next;
    }

    int _candidateAtom(Molecule& layer, int k, const Array<int>& image, int cursor)
    {
        int parent = _links[k].parent;
        return parent == -1 ? cursor : layer.getVertex(image[parent]).neiVertex(cursor);
    }

    bool _atomMatches(Molecule& layer, int k, int atom, Array<signed char>& known)
    {
        signed char& answer = known[_classes[k] * layer.vertexEnd() + atom];
        if (answer == 0)
            answer = _evaluateAtom(layer, k, atom) ? 1 : -1;
        return answer > 0;
    }

    bool _evaluateAtom(Molecule& layer, int k, int atom)
    {
        int number = layer.getAtomNumber(atom);
        if (!_elements[k].allows(number))
            return false;
        try
        {
            int needed = _needed_h[k];
            if (needed > 0 && number != ELEM_H)
            {
                int held = -1;
                try
                {
                    held = layer.getAtomTotalH(atom);
                }
                catch (Exception&)
                {
                    // Hydrogens that cannot be counted do not refuse it.
                }
                if (held >= 0 && held < needed)
                    return false;
            }
            return MoleculeSubstructureMatcher::matchQueryAtom(&_reactant.getAtom(k), layer, atom, nullptr,
                                                               0xFFFFFFFFU);
        }
        catch (Exception&)
        {
            return true;
        }
    }

    bool _bondsMatch(Molecule& layer, int k, int atom, const Array<int>& image)
    {
        const Link& link = _links[k];
        if (link.parent != -1 && !_bondMatches(layer, link.parent_bond, layer.findEdgeIndex(image[link.parent], atom)))
            return false;
        for (int i = 0; i < link.closing_atoms.size(); i++)
            if (!_bondMatches(layer, link.closing_bonds[i], layer.findEdgeIndex(image[link.closing_atoms[i]], atom)))
                return false;
        return true;
    }

    // An aromatic bond may stand for a single or double one of a Kekule
    // form, which the enumerator's aromaticity matcher allows.
    bool _bondMatches(Molecule& layer, int query_bond, int layer_bond)
    {
        if (layer_bond == -1)
            return false;
        QueryMolecule::Bond& bond = _reactant.getBond(query_bond);
        try
        {
            if (MoleculeSubstructureMatcher::matchQueryBond(&bond, layer, query_bond, layer_bond, nullptr,
                                                            0xFFFFFFFFU))
                return true;
        }
        catch (Exception&)
        {
            return true;
        }
        return layer.getBondOrder(layer_bond) == BOND_AROMATIC &&
               (bond.possibleValue(QueryMolecule::BOND_ORDER, 1) || bond.possibleValue(QueryMolecule::BOND_ORDER, 2));
    }

    // A text that equal constraint trees share.
    static void _describe(const QueryMolecule::Node& node, std::string& out)
    {
        const QueryMolecule::Atom& atom = static_cast<const QueryMolecule::Atom&>(node);
        out += "(" + std::to_string(node.type) + "," + std::to_string(atom.value_low) + "," +
               std::to_string(atom.value_high) + ",";
        for (int i = 0; i < atom.text_value.size() && atom.text_value[i] != 0; i++)
            out += atom.text_value[i];
        if (atom.fragment.get() != nullptr)
            out += "#" + std::to_string((uintptr_t)atom.fragment.get());
        for (int i = 0; i < node.children.size(); i++)
            _describe(*node.children[i], out);
        out += ")";
    }

    QueryMolecule _reactant;
    Array<int> _needed_h;
    Array<int> _classes;
    ObjArray<ElementSet> _elements;
    ObjArray<Link> _links;
};

// The rule table read once per process: parsing the rules again for every
// layer and rule would be the main cost of the procedure. Users only read
// it (the enumerator copies what it searches with), so threads share it.
class RuleReactions
{
public:
    RuleReactions()
    {
        for (int i = 0; i < TautomerEnumerator::RULE_COUNT; i++)
        {
            QueryReaction* rule = _rules.add(new QueryReaction());
            BufferScanner scanner(TautomerEnumerator::RULES[i]);
            RSmilesLoader loader(scanner);
            loader.smarts_mode = true;
            loader.loadQueryReaction(*rule);
            parsed.fetch_add(1);
            _probes.add(new ReactantProbe(rule->getQueryMolecule(rule->reactantBegin()), _atom_classes));
        }
    }

    // How many atom classes the probes have.
    int atomClasses() const
    {
        return (int)_atom_classes.size();
    }

    QueryReaction& operator[](int i)
    {
        return *_rules[i];
    }

    ReactantProbe& probe(int i)
    {
        return *_probes[i];
    }

    // How many rules were read, over the process's life.
    static std::atomic<int> parsed;

private:
    PtrArray<QueryReaction> _rules;
    PtrArray<ReactantProbe> _probes;
    std::map<std::string, int> _atom_classes;
};

std::atomic<int> RuleReactions::parsed(0);

// Reading the rules borrows scratch objects, whose pools are built under the
// toolkit's construction lock: the table has a lock of its own. It lives
// until the process ends.
RuleReactions& ruleReactions()
{
    static ThreadSafeStaticObj<OsLock> lock;
    static std::atomic<RuleReactions*> table;
    RuleReactions* rules = table.load(std::memory_order_acquire);
    if (rules != nullptr)
        return *rules;
    OsLocker locker(lock.ref());
    rules = table.load(std::memory_order_relaxed);
    if (rules == nullptr)
    {
        rules = new RuleReactions();
        table.store(rules, std::memory_order_release);
    }
    return *rules;
}

// product_proc would add nothing for a product whose layer is present: the
// enumerator then leaves its SMILES unwritten until it matters.
bool knownLayer(Molecule& product, Array<int>& /*monomers*/, Array<int>& mapping, void* context)
{
    return static_cast<LayeredMolecules*>(context)->hasLayerFromMolecule(product, mapping);
}

void pollCancellation()
{
    CancellationHandler* handler = getCancellationHandler();
    if (handler != nullptr && handler->isCancelled())
    {
        const char* message = handler->cancelledRequestMessage();
        throw TautomerEnumerator::Error("%s", message != nullptr ? message : "");
    }
}

} // namespace

int TautomerEnumerator::_rulesParsed()
{
    return RuleReactions::parsed.load();
}

ReactionProductEnumerator& TautomerEnumerator::_ruleRun(int index, QueryReaction& rule)
{
    while (_rule_runs.size() <= index)
        _rule_runs.add(nullptr);
    if (_rule_runs[index] == nullptr)
    {
        AutoPtr<ReactionProductEnumerator> run(new ReactionProductEnumerator(rule));
        run->keep_templates = true;
        _rule_runs[index] = run.release();
    }
    return *_rule_runs[index];
}

bool TautomerEnumerator::_performRuleProcedure()
{
    RuleReactions& rules = ruleReactions();
    while (_rule_layer < _layered.layerCount)
    {
        Molecule layer, prepared, unfolded;
        // The occurrence checks' atom answers, for this layer as aromatized
        // and with its hydrogens unfolded.
        Array<signed char> known_prepared, known_unfolded;
        _layered.constructMolecule(layer, _rule_layer, false);
        prepared.clone(layer, nullptr, nullptr, 0);
        prepared.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        while (_rule_index < RULE_COUNT)
        {
            pollCancellation();
            int index = _rule_index++;
            Molecule* probe = &prepared;
            Array<signed char>* known = &known_prepared;
            ReactantProbe& reactant = rules.probe(index);
            if (reactant.unfolded)
            {
                if (unfolded.vertexCount() == 0)
                {
                    unfolded.clone(prepared, nullptr, nullptr, 0);
                    unfolded.unfoldHydrogens(nullptr, -1, true);
                }
                probe = &unfolded;
                known = &known_unfolded;
            }
            if (known->size() == 0)
            {
                known->clear_resize(rules.atomClasses() * probe->vertexEnd());
                known->zerofill();
            }
            if (!reactant.occursIn(*probe, *known))
                continue;
            QueryReaction& rule = rules[index];
            ReactionProductEnumerator& enumerator = _ruleRun(index, rule);
            enumerator.clearReactantMonomers(rule.reactantBegin());
            enumerator.addBorrowedMonomer(rule.reactantBegin(), layer, prepared);
            enumerator.products_as_monomers = false;
            enumerator.self_reaction = true;
            enumerator.one_tube = true;
            enumerator.max_depth = 1;
            enumerator.max_products = 10;
            enumerator.refine_proc = refine_proc;
            enumerator.product_proc = product_proc;
            enumerator.known_proc = knownLayer;
            enumerator.userdata = &_layered;
            int before = _layered.layerCount;
            enumerator.buildProducts();
            // The store borrows the layer, which ends here.
            enumerator.clearReactantMonomers(rule.reactantBegin());
            if (_layered.layerCount > before)
                return false;
        }
        _rule_index = 0;
        _rule_layer++;
    }
    return true;
}

// ---- walk of alternating paths ----

namespace
{

LayeredMolecules& layeredOf(Graph& supergraph)
{
    return static_cast<LayeredMolecules&>(supergraph);
}

} // namespace

bool TautomerEnumerator::matchVertex(Graph& /*subgraph*/, Graph& supergraph, const int* /*core_sub*/, int /*sub_idx*/,
                                     int super_idx, void* userdata)
{
    Breadcrumps& crumbs = *static_cast<Breadcrumps*>(userdata);
    return crumbs._path_atoms.size() > 0 || layeredOf(supergraph).isMobilePosition(super_idx);
}

bool TautomerEnumerator::matchEdge(Graph& /*subgraph*/, Graph& supergraph, int /*sub_idx*/, int super_idx,
                                   void* userdata)
{
    Breadcrumps& crumbs = *static_cast<Breadcrumps*>(userdata);
    LayeredMolecules& layered = layeredOf(supergraph);
    const Dbitset& forward = layered.getBondMask(super_idx, crumbs._forward_saved.size() % 2 == 0 ? 1 : 2);
    const Dbitset& backward = layered.getBondMask(super_idx, crumbs._backward_saved.size() % 2 == 0 ? 2 : 1);
    return crumbs._forward_layers.intersects(forward) || crumbs._backward_layers.intersects(backward);
}

void TautomerEnumerator::edgeAdd(Graph& /*subgraph*/, Graph& supergraph, int /*sub_idx*/, int super_idx,
                                 void* userdata)
{
    Breadcrumps& crumbs = *static_cast<Breadcrumps*>(userdata);
    LayeredMolecules& layered = layeredOf(supergraph);
    const Dbitset& forward = layered.getBondMask(super_idx, crumbs._forward_saved.size() % 2 == 0 ? 1 : 2);
    const Dbitset& backward = layered.getBondMask(super_idx, crumbs._backward_saved.size() % 2 == 0 ? 2 : 1);
    crumbs._path_bonds.push(super_idx);
    crumbs._forward_saved.push().copy(crumbs._forward_layers);
    crumbs._backward_saved.push().copy(crumbs._backward_layers);
    crumbs._forward_layers.andWith(forward);
    crumbs._backward_layers.andWith(backward);
}

void TautomerEnumerator::vertexAdd(Graph& /*subgraph*/, Graph& supergraph, int /*sub_idx*/, int super_idx,
                                   void* userdata)
{
    Breadcrumps& crumbs = *static_cast<Breadcrumps*>(userdata);
    LayeredMolecules& layered = layeredOf(supergraph);
    crumbs._path_atoms.push(super_idx);
    int length = crumbs._path_atoms.size();
    if (length == 1)
    {
        crumbs._forward_layers.copy(layered.getMobilePositionOccupiedMask(super_idx));
        crumbs._forward_layers.resize(layered.layerCount);
        crumbs._backward_layers.resize(layered.layerCount);
        crumbs._backward_layers.clear();
        crumbs._backward_layers.set(0, layered.layerCount);
        return;
    }
    if (length % 2 == 0 || !layered.isMobilePosition(super_idx))
        return;
    int start = crumbs._path_atoms[0];
    const Dbitset& occupied = layered.getMobilePositionOccupiedMask(super_idx);
    // The end may be marked as holding a hydrogen already: an atom with
    // two (an amino group) still takes one more along the path.
    if (crumbs._forward_layers.complements(occupied))
        layered.addLayersWithInvertedPath(crumbs._forward_layers, crumbs._path_bonds, start, super_idx, true);
    if (crumbs._backward_layers.intersects(occupied))
    {
        Dbitset moving(layered.layerCount);
        moving.copy(crumbs._backward_layers);
        moving.andWith(occupied);
        layered.addLayersWithInvertedPath(moving, crumbs._path_bonds, start, super_idx, false);
    }
}

// One call per withdrawn chain vertex; a vertex whose edge was added but
// which failed before it was added itself leaves as many path atoms as
// bonds, and then only its bond is undone.
void TautomerEnumerator::vertexRemove(Graph& /*subgraph*/, int /*sub_idx*/, void* userdata)
{
    Breadcrumps& crumbs = *static_cast<Breadcrumps*>(userdata);
    if (crumbs._path_atoms.size() > crumbs._path_bonds.size())
        crumbs._path_atoms.pop();
    if (crumbs._path_bonds.size() > 0 && crumbs._path_bonds.size() == crumbs._path_atoms.size() &&
        crumbs._backward_saved.size() > 0)
    {
        crumbs._path_bonds.pop();
        crumbs._forward_layers.copy(crumbs._forward_saved.top());
        crumbs._backward_layers.copy(crumbs._backward_saved.top());
        crumbs._forward_saved.pop();
        crumbs._backward_saved.pop();
    }
}

// ---- positions ----

int TautomerEnumerator::beginNotAromatized()
{
    _seen_hashes.clear();
    return 1;
}

int TautomerEnumerator::beginAromatized()
{
    _seen_hashes.clear();
    if (_aromatized_count == 0)
        aromatize();
    return -1;
}

unsigned TautomerEnumerator::_aromatizedKey(int layer) const
{
    unsigned key = _layered.getHash(layer, true);
    return key != 0 ? key : _layered.getHash(layer, false);
}

bool TautomerEnumerator::_unseenAromatized(int layer)
{
    _aromatizeNew();
    return !_seen_hashes.find(_aromatizedKey(layer));
}

bool TautomerEnumerator::isValid(int n)
{
    if (n == 0)
        return false;
    int layer = n > 0 ? n - 1 : -n - 1;
    // A step may add fewer layers than the position needs: step on until
    // the layer exists or nothing new comes.
    while (layer >= _layered.layerCount)
    {
        if (_exhausted)
            return false;
        if (_performProcedure())
        {
            _exhausted = true;
            return false;
        }
    }
    if (n > 0)
        return true;
    return _unseenAromatized(layer);
}

int TautomerEnumerator::next(int n)
{
    if (n >= 0)
        return n + 1;
    _seen_hashes.insert(_aromatizedKey(-n - 1));
    int m = n - 1;
    while (!_exhausted && !isValid(m))
        m--;
    return m;
}

void TautomerEnumerator::constructMolecule(Molecule& molecule, int n) const
{
    if (n >= 1)
        _layered.constructMolecule(molecule, n - 1, false);
    else if (n <= -1)
        _layered.constructMolecule(molecule, -n - 1, true);
}

void TautomerEnumerator::constructMolecule(Molecule& molecule, int layer, bool aromatized) const
{
    _layered.constructMolecule(molecule, layer, aromatized);
}

// ---- rule products ----

namespace
{

// Passes an atom without aromatic bonds when its valence (with the charge)
// holds its bonds and hydrogens; any error of the valence model drops it.
// Its implicit hydrogens are those of its fragment atom (source_atom; -1
// for an atom the rule brought, which keeps the product's count): the
// product recomputes its own from the repaired bonds, so there an atom that
// lost a double bond would take one more hydrogen and always fit, and the
// form would gain hydrogens a tautomer cannot have.
bool plainAtomFits(Molecule& product, int v, int h, int s, Molecule& fragments, int source_atom)
{
    try
    {
        int number = product.getAtomNumber(v);
        if (number == ELEM_H)
            return true;
        int valence = product.getAtomValence(v);
        int charge = product.getAtomCharge(v);
        int implicit = source_atom >= 0 ? fragments.getImplicitH(source_atom) : product.getImplicitH(v);
        int held = s + h + implicit;
        if (number == ELEM_N)
            return valence + charge == held || valence == held;
        return valence + charge == held;
    }
    catch (Exception&)
    {
        return false;
    }
}

} // namespace

bool TautomerEnumerator::refine_proc(const Molecule& fragments, Molecule& product, Array<int>& mapping,
                                     void* /*context*/)
{
    Molecule& source = const_cast<Molecule&>(fragments);
    // The fragment atom of each product atom (the first that maps to it, -1
    // for none), found once: the passes below ask it of every atom.
    POOLED_LOCAL(Array<int>, source_of);
    source_of.clear_resize(product.vertexEnd());
    source_of.fffill();
    for (int i = 0; i < mapping.size(); i++)
        if (mapping[i] >= 0 && mapping[i] < source_of.size() && source_of[mapping[i]] < 0)
            source_of[mapping[i]] = i;
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int v = product.vertexBegin(); v != product.vertexEnd(); v = product.vertexNext(v))
        {
            const Vertex& vertex = product.getVertex(v);
            int a = 0, h = 0, s = 0;
            int first = -1, second = -1;
            for (int j = vertex.neiBegin(); j != vertex.neiEnd(); j = vertex.neiNext(j))
            {
                int e = vertex.neiEdge(j);
                int order = product.getBondOrder(e);
                if (order == BOND_AROMATIC)
                {
                    if (a == 0)
                        first = e;
                    else if (a == 1)
                        second = e;
                    a++;
                }
                else if (product.getAtomNumber(vertex.neiVertex(j)) == ELEM_H)
                    h++;
                else
                    s += order;
            }
            if (a == 1 || (a == 2 && s > 1))
            {
                int source_atom = source_of[v];
                if (source_atom < 0)
                    return false;
                int valence = source.getAtomValence(source_atom);
                if (a == 1)
                {
                    int d = valence - h - s - source.getImplicitH(source_atom);
                    if (d < 1 || d > 3)
                        return false;
                    product.setBondOrder(first, d);
                }
                else
                {
                    if (valence != s + 2)
                        return false;
                    product.setBondOrder(first, BOND_SINGLE);
                    product.setBondOrder(second, BOND_SINGLE);
                }
                changed = true;
            }
            else if (a == 0 && !plainAtomFits(product, v, h, s, source, source_of[v]))
                return false;
        }
    }
    return true;
}

void TautomerEnumerator::product_proc(Molecule& product, Array<int>& /*monomers*/, Array<int>& mapping,
                                      void* context)
{
    static_cast<LayeredMolecules*>(context)->addLayerFromMolecule(product, mapping);
}

} // namespace tarvic
