// MoleculeCdxLoader: the document walk, the fragment, node and bond items,
// and the molecule built from the node and bond lists afterwards. Objects
// that are not read are skipped with a level counter; only fragments nested
// in nodes recurse, at most MAX_FRAGMENT_NESTING deep.
#include "interchange/molecule_cdx_loader.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/red_black_tree.h"
#include "interchange/cdx_item_reader.h"
#include "interchange/cdx_items.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

namespace
{

enum NodeType
{
    NODE_ELEMENT = 1,
    NODE_FRAGMENT = 5,
    NODE_EXTERNAL_CONNECTION_POINT = 12
};

enum BondDirection
{
    DIRECTION_NONE = 0,
    DIRECTION_UP = 1,
    DIRECTION_DOWN = 2,
    DIRECTION_EITHER = 3
};

const int MAX_ELEMENT = 118;

// Objects of the document that hold no part of the structure.
bool isSkippedAtDocumentLevel(int tag)
{
    switch (tag)
    {
    case cdx::OBJ_TEXT:
    case cdx::OBJ_GRAPHIC:
    case cdx::OBJ_CURVE:
    case cdx::OBJ_EMBEDDED:
    case cdx::OBJ_REACTION_STEP:
    case cdx::OBJ_BRACKETED_GROUP:
    case cdx::OBJ_BRACKET_ATTACHMENT:
    case cdx::OBJ_CROSSING_BOND:
        return true;
    default:
        return false;
    }
}

int bondOrder(int value)
{
    switch (value)
    {
    case 2:
        return 2;
    case 4:
        return 3;
    case 0x80:
        return 4;
    default:
        return 1;
    }
}

} // namespace

const float MoleculeCdxLoader::COORDINATE_FACTOR = 1.0f / 1857710;

LOCAL_POOL_DEFINE(MoleculeCdxLoader)

MoleculeCdxLoader::MoleculeCdxLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), ignore_bad_valence(false), _scanner(scanner), LOCAL_POOL_BIND(_nodes), LOCAL_POOL_BIND(_bonds),
      LOCAL_POOL_BIND(_connections), LOCAL_POOL_BIND(_sensible_bonds), _in(nullptr), _mol(nullptr)
{
}

MoleculeCdxLoader::~MoleculeCdxLoader()
{
}

void MoleculeCdxLoader::loadMolecule(Molecule& mol)
{
    mol.clear();
    _mol = &mol;
    _nodes.clear();
    _bonds.clear();
    _connections.clear();

    CdxItemReader in(_scanner);
    _in = &in;
    in.skipHeader();
    _readDocument();
    in.sync();
    _in = nullptr;
    _buildMolecule();
    mol.setIgnoreBadValenceFlag(ignore_bad_valence);
}

// Pages, groups and the document itself are entered: their children are
// read in this loop, one level deeper.
void MoleculeCdxLoader::_readDocument()
{
    int level = 1;
    while (!_in->isEOF() && level > 0)
    {
        int tag = _in->readWord();
        if (tag == 0)
            level--;
        else if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            if (tag == cdx::OBJ_FRAGMENT)
                _readFragment(1);
            else if (isSkippedAtDocumentLevel(tag))
                _skipObject();
            else
                level++;
        }
        else
            _in->skip(_in->readWord());
    }
}

void MoleculeCdxLoader::_readFragment(int depth)
{
    if (depth > MAX_FRAGMENT_NESTING)
        throw Error("fragments nested too deeply");
    while (!_in->isEOF())
    {
        int tag = _in->readWord();
        if (tag == 0)
            return;
        if (cdx::isObjectTag(tag))
        {
            int id = _in->readInt();
            if (tag == cdx::OBJ_FRAGMENT)
                _readFragment(depth + 1);
            else if (tag == cdx::OBJ_NODE)
                _readNode(id, depth);
            else if (tag == cdx::OBJ_BOND)
                _readBond(id);
            else
                _skipObject();
            continue;
        }
        int length = _in->readWord();
        if (tag == cdx::PROP_CONNECTION_ORDER)
            _readConnectionOrder(length);
        else
            _in->skip(length);
    }
}

// The node is addressed by its position: a nested fragment appends nodes,
// which may move the list, and properties after it still belong here.
void MoleculeCdxLoader::_readNode(int id, int depth)
{
    int pos = _nodes.size();
    checkStructureAtoms<Error>(pos + 1LL);
    _NodeDesc& added = _nodes.push();
    added = _NodeDesc{id, NODE_ELEMENT, 6, 0, 0, -1, 0, 0, 0, -1, 0, 0};

    while (!_in->isEOF())
    {
        int tag = _in->readWord();
        if (tag == 0)
            return;
        if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            if (tag == cdx::OBJ_FRAGMENT)
                _readFragment(depth + 1);
            else if (tag != cdx::OBJ_GROUP)
                _skipObject();
            // A group's items are read as the node's own; its closing zero
            // closes the node.
            continue;
        }
        int length = _in->readWord();
        // Fixed-width values take their width whatever the length word says.
        switch (tag)
        {
        case cdx::PROP_POSITION_2D: {
            int y = _in->readInt();
            int x = _in->readInt();
            _nodes[pos].x = x;
            _nodes[pos].y = y;
            break;
        }
        case cdx::PROP_POSITION_3D: {
            int z = _in->readInt();
            int y = _in->readInt();
            int x = _in->readInt();
            _nodes[pos].x = x;
            _nodes[pos].y = y;
            _nodes[pos].z = z;
            break;
        }
        case cdx::PROP_NODE_TYPE:
            _nodes[pos].type = _in->readWord();
            break;
        case cdx::PROP_ELEMENT:
            _nodes[pos].element = _in->readWord();
            break;
        case cdx::PROP_ISOTOPE:
            _nodes[pos].isotope = _in->readWord();
            break;
        case cdx::PROP_CHARGE:
            _nodes[pos].charge = length == 4 ? _in->readInt() : (int)(signed char)_in->readByte();
            break;
        case cdx::PROP_RADICAL:
            _nodes[pos].radical = _in->readByte();
            break;
        case cdx::PROP_BOND_ORDERING: {
            // The connections are replaced: a new run at the end of the list.
            int count = length / 4;
            int begin = _connections.size();
            for (int i = 0; i < count; i++)
                _connections.push(_ExtConnection{_in->readInt(), 0, 0});
            _in->skip(length - 4 * count);
            _nodes[pos].connection_begin = begin;
            _nodes[pos].connection_count = count;
            break;
        }
        case cdx::PROP_NODE_42B:
            _in->readWord();
            break;
        case cdx::PROP_NODE_437:
            _in->readByte();
            break;
        default:
            _in->skip(length);
        }
    }
}

// The connection points of the last node read, in the order of its
// connections; a list of another length is passed over.
void MoleculeCdxLoader::_readConnectionOrder(int length)
{
    if (_nodes.size() == 0 || length / 4 != _nodes.top().connection_count)
    {
        _in->skip(length);
        return;
    }
    const _NodeDesc& node = _nodes.top();
    for (int i = 0; i < node.connection_count; i++)
        _connections[node.connection_begin + i].point_id = _in->readInt();
    _in->skip(length % 4);
}

void MoleculeCdxLoader::_readBond(int id)
{
    int pos = _bonds.size();
    checkStructureBonds<Error>(_bonds.size() + 1LL);
    _bonds.push() = _BondDesc{id, 0, 0, 1, DIRECTION_NONE, false};

    while (!_in->isEOF())
    {
        int tag = _in->readWord();
        if (tag == 0)
            return;
        if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            _skipObject();
            continue;
        }
        int length = _in->readWord();
        _BondDesc& bond = _bonds[pos];
        switch (tag)
        {
        case cdx::PROP_BOND_ORDER:
            bond.order = bondOrder(_in->readWord());
            break;
        case cdx::PROP_BOND_DISPLAY: {
            // The end variants (4, 7) put the narrow end at the end node.
            int display = _in->readWord();
            bond.direction = DIRECTION_NONE;
            if (display == 3 || display == 4)
                bond.direction = DIRECTION_DOWN;
            else if (display == 6 || display == 7)
                bond.direction = DIRECTION_UP;
            else if (display == 8)
                bond.direction = DIRECTION_EITHER;
            bond.reversed = display == 4 || display == 7;
            break;
        }
        case cdx::PROP_BOND_BEGIN:
            bond.begin_id = _in->readInt();
            break;
        case cdx::PROP_BOND_END:
            bond.end_id = _in->readInt();
            break;
        case cdx::PROP_BOND_60A:
        case cdx::PROP_BOND_805:
            _in->readByte();
            break;
        default:
            _in->skip(length);
        }
    }
}

// Skips the object whose tag and id were just read, nested objects
// included, by counting levels; the end of the input ends it too.
void MoleculeCdxLoader::_skipObject()
{
    int level = 1;
    while (level > 0 && !_in->isEOF())
    {
        int tag = _in->readWord();
        if (tag == 0)
            level--;
        else if (cdx::isObjectTag(tag))
        {
            _in->readInt();
            level++;
        }
        else
            _in->skip(_in->readWord());
    }
}

void MoleculeCdxLoader::_buildMolecule()
{
    _addAtoms();
    _addBonds();
    _buildStereo();
}

void MoleculeCdxLoader::_addAtoms()
{
    for (int i = 0; i < _nodes.size(); i++)
    {
        _NodeDesc& node = _nodes[i];
        if (node.type != NODE_ELEMENT)
            continue;
        if (node.element < 1 || node.element > MAX_ELEMENT)
            throw Error("element number %d is not supported", node.element);
        int atom = _mol->addAtom(node.element);
        _mol->setAtomCharge_Silent(atom, node.charge);
        _mol->setAtomIsotope(atom, node.isotope);
        // -1 (no radical property) leaves the radical to be derived.
        _mol->setAtomRadical(atom, node.radical);
        // The page's y axis grows downwards, the molecule's upwards: taken as
        // it stands, every wedged centre would read as its mirror image.
        _mol->setAtomXyz(atom, node.x * COORDINATE_FACTOR, -(node.y * COORDINATE_FACTOR), node.z * COORDINATE_FACTOR);
        node.atom_index = atom;
    }
}

// Bonds between element nodes are drawn as they stand. A bond at a
// connection point names the inner atom of that point; a bond at a fragment
// node ends at the inner atom of the node's connection for that bond. The
// lookups are indexed, so a hostile document costs n log n, not n squared.
void MoleculeCdxLoader::_addBonds()
{
    RedBlackMap<int, int> positions;
    for (int i = 0; i < _nodes.size(); i++)
        positions.insert(_nodes[i].id, i);

    // Per connection point: the first connection naming it in each fragment
    // node. Per (fragment node, bond): the first connection of that bond.
    std::unordered_map<int, std::vector<int>> by_point;
    std::map<std::pair<int, int>, int> by_bond;
    for (int i = 0; i < _nodes.size(); i++)
    {
        const _NodeDesc& node = _nodes[i];
        if (node.type != NODE_FRAGMENT)
            continue;
        std::unordered_map<int, bool> seen_points;
        for (int k = 0; k < node.connection_count; k++)
        {
            int c = node.connection_begin + k;
            if (!seen_points[_connections[c].point_id])
            {
                seen_points[_connections[c].point_id] = true;
                by_point[_connections[c].point_id].push_back(c);
            }
            by_bond.emplace(std::make_pair(i, _connections[c].bond_id), c);
        }
    }

    // The atom a bond ends at on one side, or -1.
    auto atomAt = [&](int pos, int bond_id) -> int {
        const _NodeDesc& node = _nodes[pos];
        if (node.type == NODE_ELEMENT)
            return node.atom_index;
        auto found = by_bond.find(std::make_pair(pos, bond_id));
        if (found == by_bond.end() || _connections[found->second].atom_id == 0)
            return -1;
        return _nodes[positions.at(_connections[found->second].atom_id)].atom_index;
    };

    for (int i = 0; i < _bonds.size(); i++)
    {
        const _BondDesc& bond = _bonds[i];
        int begin = positions.at(bond.begin_id);
        int end = positions.at(bond.end_id);
        int begin_type = _nodes[begin].type;
        int end_type = _nodes[end].type;

        if (begin_type == NODE_EXTERNAL_CONNECTION_POINT || end_type == NODE_EXTERNAL_CONNECTION_POINT)
        {
            bool begin_is_point = begin_type == NODE_EXTERNAL_CONNECTION_POINT;
            auto found = by_point.find(begin_is_point ? bond.begin_id : bond.end_id);
            if (found != by_point.end())
                for (int c : found->second)
                    _connections[c].atom_id = begin_is_point ? bond.end_id : bond.begin_id;
            continue;
        }
        // Element and fragment nodes, in any pairing; bonds at other kinds
        // of node are not drawn.
        auto drawn = [](int type) { return type == NODE_ELEMENT || type == NODE_FRAGMENT; };
        if (!drawn(begin_type) || !drawn(end_type))
            continue;

        int from = atomAt(begin, bond.id);
        int to = atomAt(end, bond.id);
        if (from < 0 || to < 0)
            continue;
        if (bond.reversed)
            std::swap(from, to);
        // Silent: the radicals and charges the nodes gave stay as they are.
        int idx = _mol->addBond_Silent(from, to, bond.order);
        if (bond.direction != DIRECTION_NONE)
            _mol->setBondDirection(idx, bond.direction);
    }
}

void MoleculeCdxLoader::_buildStereo()
{
    // One flag per bond record: a record makes at most one bond, and the
    // array is never empty, so its pointer is never null.
    _sensible_bonds.clear_resize(_bonds.size() + 1);
    _sensible_bonds.zerofill();
    _mol->stereocenters.buildFromBonds(stereochemistry_options, _sensible_bonds.ptr());
    _mol->allene_stereo.buildFromBonds(stereochemistry_options.ignore_errors, _sensible_bonds.ptr());
    _mol->cis_trans.build(nullptr);
    _mol->has_xyz = true;
}

} // namespace tarvic
