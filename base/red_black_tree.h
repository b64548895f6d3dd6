// The index-linked red-black tree under every ordered map and set of the
// toolkit, with the maps RedBlackMap and RedBlackObjMap and the set
// RedBlackSet built on it.
#pragma once

#include <new>

#include "base/exception.h"
#include "base/placement_new.h"
#include "base/pool.h"

namespace tarvic
{

// Nodes are records in a slot pool and name each other by slot index. Every
// node type starts with the four links the tree reads and writes:
//   int left, right, parent, color;   (-1 = none; color 0 red, 1 black)
// The payload after them belongs to the derived container. There is no
// sentinel node: a missing child counts as black. Rebalancing rewrites links
// and colours only, so an entry keeps its node index from insertion to
// removal. Every walk is iterative over the parent links.
template <typename K, typename Node>
class RedBlackTree
{
public:
    enum
    {
        RED = 0,
        BLACK = 1
    };

    // A tree with a node pool of its own.
    RedBlackTree() : _nodes(new Pool<Node>()), _root(-1), _own_nodes(true), _size(0)
    {
    }

    // A tree on the caller's pool, which must outlive it.
    explicit RedBlackTree(Pool<Node>& pool) : _nodes(&pool), _root(-1), _own_nodes(false), _size(0)
    {
    }

    virtual ~RedBlackTree()
    {
        RedBlackTree::clear();
        if (_own_nodes)
            delete _nodes;
    }

    RedBlackTree(const RedBlackTree&) = delete;
    RedBlackTree& operator=(const RedBlackTree&) = delete;

    // An own pool is reset at once; on a shared pool only this tree's nodes
    // go back, in post-order, so the root heads the pool's free chain.
    virtual void clear()
    {
        if (_own_nodes)
            _nodes->clear();
        else if (_size > 0)
        {
            int node = beginPost();
            while (true)
            {
                int following = nextPost(node);
                _nodes->remove(node);
                if (following == end())
                    break;
                node = following;
            }
        }
        _root = -1;
        _size = 0;
    }

    int size() const
    {
        return _size;
    }

    bool find(K key) const
    {
        int sign;
        int node = _findClosest(key, sign);
        return node != -1 && sign == 0;
    }

    // In-order walk: ascending keys.
    int begin() const
    {
        if (_root == -1)
            return end();
        int node = _root;
        while (_at(node).left != -1)
            node = _at(node).left;
        return node;
    }

    int next(int node) const
    {
        const Node& current = _at(node);
        if (current.right != -1)
        {
            node = current.right;
            while (_at(node).left != -1)
                node = _at(node).left;
            return node;
        }
        while (true)
        {
            int parent = _at(node).parent;
            if (parent == -1)
                return end();
            if (_at(parent).left == node)
                return parent;
            node = parent;
        }
    }

    // The pool's slot count; it grows with the pool.
    int end() const
    {
        return _nodes->end();
    }

    // Post-order walk: children before their parent, left before right.
    int beginPost() const
    {
        if (_root == -1)
            return end();
        return _firstLeaf(_root);
    }

    int nextPost(int node) const
    {
        int parent = _at(node).parent;
        if (parent == -1)
            return end();
        int right = _at(parent).right;
        if (right == node || right == -1)
            return parent;
        return _firstLeaf(right);
    }

protected:
    // Negative when the key sorts before the node's key, 0 when equal,
    // positive when after.
    virtual int _compare(K key, const Node& node) const = 0;

    // The node holding the key (sign 0), or the node under which the key
    // belongs (sign < 0: its left, > 0: its right), or -1 in an empty tree.
    int _findClosest(K key, int& sign) const
    {
        int result = -1;
        int node = _root;

        sign = 0;
        while (node != -1)
        {
            const Node& current = _at(node);
            sign = _compare(key, current);
            if (sign == 0)
                return node;
            result = node;
            node = sign > 0 ? current.right : current.left;
        }
        return result;
    }

    // Links a filled slot below parent (as found by _findClosest) and
    // rebalances. No key is compared.
    void _insertNode(int node, int parent, int sign)
    {
        Node& added = _at(node);
        added.left = -1;
        added.right = -1;
        added.color = RED;
        added.parent = parent;

        if (parent == -1)
            _root = node;
        else if (sign < 0)
            _at(parent).left = node;
        else
            _at(parent).right = node;

        while (node != _root)
        {
            int p = _at(node).parent;
            if (_at(p).color == BLACK)
                break;
            int g = _at(p).parent;

            if (p == _at(g).left)
            {
                int uncle = _at(g).right;
                if (_isRed(uncle))
                {
                    _at(p).color = BLACK;
                    _at(uncle).color = BLACK;
                    _at(g).color = RED;
                    node = g;
                    continue;
                }
                if (node == _at(p).right)
                {
                    node = p;
                    _rotateLeft(node);
                }
                p = _at(node).parent;
                g = _at(p).parent;
                _at(p).color = BLACK;
                _at(g).color = RED;
                _rotateRight(g);
            }
            else
            {
                int uncle = _at(g).left;
                if (_isRed(uncle))
                {
                    _at(p).color = BLACK;
                    _at(uncle).color = BLACK;
                    _at(g).color = RED;
                    node = g;
                    continue;
                }
                if (node == _at(p).left)
                {
                    node = p;
                    _rotateRight(node);
                }
                p = _at(node).parent;
                g = _at(p).parent;
                _at(p).color = BLACK;
                _at(g).color = RED;
                _rotateLeft(g);
            }
        }
        _at(_root).color = BLACK;
        _size++;
    }

    // Unlinks z and frees its slot. When z has two children its in-order
    // successor takes z's place in the structure: no payload moves.
    void _removeNode(int z)
    {
        int y = z;
        int x;
        const Node& removed = _at(z);

        if (removed.left == -1)
            x = removed.right;
        else if (removed.right == -1)
            x = removed.left;
        else
        {
            y = removed.right;
            while (_at(y).left != -1)
                y = _at(y).left;
            x = _at(y).right;
        }

        int xp = _at(y).parent;
        if (x != -1)
            _at(x).parent = xp;
        _replaceChild(xp, y, x);

        int color = _at(y).color;

        if (y != z)
        {
            if (xp == z)
                xp = y;
            Node& moved = _at(y);
            const Node& old = _at(z);

            moved.parent = old.parent;
            _replaceChild(old.parent, z, y);
            moved.left = old.left;
            moved.right = old.right;
            if (moved.left != -1)
                _at(moved.left).parent = y;
            if (moved.right != -1)
                _at(moved.right).parent = y;
            moved.color = old.color;
        }

        if (color == BLACK)
            _removeFixup(x, xp);

        _nodes->remove(z);
        _size--;
    }

    // Rebalancing after a black node left the tree above x (x may be -1,
    // hence its parent xp).
    void _removeFixup(int x, int xp)
    {
        while (x != _root && !_isRed(x))
        {
            if (x == _at(xp).left)
            {
                int w = _at(xp).right;
                if (_isRed(w))
                {
                    _at(w).color = BLACK;
                    _at(xp).color = RED;
                    _rotateLeft(xp);
                    w = _at(xp).right;
                }
                if (!_isRed(_at(w).left) && !_isRed(_at(w).right))
                {
                    _at(w).color = RED;
                    x = xp;
                    xp = _at(x).parent;
                    continue;
                }
                if (!_isRed(_at(w).right))
                {
                    _at(_at(w).left).color = BLACK;
                    _at(w).color = RED;
                    _rotateRight(w);
                    w = _at(xp).right;
                }
                _at(w).color = _at(xp).color;
                _at(xp).color = BLACK;
                if (_at(w).right != -1)
                    _at(_at(w).right).color = BLACK;
                _rotateLeft(xp);
                x = _root;
            }
            else
            {
                int w = _at(xp).left;
                if (_isRed(w))
                {
                    _at(w).color = BLACK;
                    _at(xp).color = RED;
                    _rotateRight(xp);
                    w = _at(xp).left;
                }
                if (!_isRed(_at(w).right) && !_isRed(_at(w).left))
                {
                    _at(w).color = RED;
                    x = xp;
                    xp = _at(x).parent;
                    continue;
                }
                if (!_isRed(_at(w).left))
                {
                    _at(_at(w).right).color = BLACK;
                    _at(w).color = RED;
                    _rotateLeft(w);
                    w = _at(xp).left;
                }
                _at(w).color = _at(xp).color;
                _at(xp).color = BLACK;
                if (_at(w).left != -1)
                    _at(_at(w).left).color = BLACK;
                _rotateRight(xp);
                x = _root;
            }
        }
        if (x != -1)
            _at(x).color = BLACK;
    }

    // x's right child takes x's place.
    void _rotateLeft(int x)
    {
        int y = _at(x).right;
        int inner = _at(y).left;

        _at(x).right = inner;
        if (inner != -1)
            _at(inner).parent = x;
        int parent = _at(x).parent;
        _at(y).parent = parent;
        _replaceChild(parent, x, y);
        _at(y).left = x;
        _at(x).parent = y;
    }

    // x's left child takes x's place.
    void _rotateRight(int x)
    {
        int y = _at(x).left;
        int inner = _at(y).right;

        _at(x).left = inner;
        if (inner != -1)
            _at(inner).parent = x;
        int parent = _at(x).parent;
        _at(y).parent = parent;
        _replaceChild(parent, x, y);
        _at(y).right = x;
        _at(x).parent = y;
    }

    Node& _at(int node) const
    {
        return _nodes->at(node);
    }

    Pool<Node>* _nodes;
    int _root;
    bool _own_nodes;
    int _size;

private:
    bool _isRed(int node) const
    {
        return node != -1 && _at(node).color == RED;
    }

    // The link of parent (or the root, for parent -1) that named child now
    // names replacement.
    void _replaceChild(int parent, int child, int replacement)
    {
        if (parent == -1)
            _root = replacement;
        else if (_at(parent).left == child)
            _at(parent).left = replacement;
        else
            _at(parent).right = replacement;
    }

    // Descends from node, left where possible, else right, to a leaf.
    int _firstLeaf(int node) const
    {
        while (true)
        {
            const Node& current = _at(node);
            if (current.left != -1)
                node = current.left;
            else if (current.right != -1)
                node = current.right;
            else
                return node;
        }
    }
};

template <typename K, typename V>
struct RedBlackMapNode
{
    int left;
    int right;
    int parent;
    int color;
    K key;
    V value;
};

template <typename K>
struct RedBlackSetNode
{
    int left;
    int right;
    int parent;
    int color;
    K key;
};

// -1, 0 or 1 from the key type's less-than alone.
template <typename K>
inline int redBlackCompareKeys(const K& key, const K& other)
{
    if (key < other)
        return -1;
    if (other < key)
        return 1;
    return 0;
}

// Ordered map of plain values copied into the nodes; no value constructor or
// destructor runs.
template <typename K, typename V>
class RedBlackMap : public RedBlackTree<K, RedBlackMapNode<K, V>>
{
public:
    typedef RedBlackMapNode<K, V> Node;
    typedef RedBlackTree<K, Node> Parent;

    RedBlackMap()
    {
    }

    void insert(K key, V value)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            throw RedBlackTreeError("insert(): key already present");
        _insert(key, value, node, sign);
    }

    V& at(K key) const
    {
        V* value = at2(key);
        if (value == nullptr)
            throw RedBlackTreeError("at(): key not found");
        return *value;
    }

    V* at2(K key) const
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node == -1 || sign != 0)
            return nullptr;
        return &this->_at(node).value;
    }

    void remove(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node == -1 || sign != 0)
            throw RedBlackTreeError("remove(): key not found");
        this->_removeNode(node);
    }

    const K& key(int node) const
    {
        return this->_at(node).key;
    }

    V& value(int node) const
    {
        return this->_at(node).value;
    }

protected:
    int _compare(K key, const Node& node) const override
    {
        return redBlackCompareKeys(key, node.key);
    }

    void _insert(K key, V value, int parent, int sign)
    {
        int idx = this->_nodes->add();
        Node& node = this->_at(idx);
        node.key = key;
        node.value = value;
        this->_insertNode(idx, parent, sign);
    }
};

// Ordered map of objects built in the nodes (value-initialized) and destroyed
// by clear() and the destructor; values are never copied and single entries
// are never removed.
template <typename K, typename V>
class RedBlackObjMap : public RedBlackTree<K, RedBlackMapNode<K, V>>
{
public:
    typedef RedBlackMapNode<K, V> Node;
    typedef RedBlackTree<K, Node> Parent;

    RedBlackObjMap()
    {
    }

    ~RedBlackObjMap() override
    {
        clear();
    }

    V& insert(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            throw RedBlackTreeError("insert(): key already present");
        return _insertObj(key, node, sign);
    }

    V& findOrInsert(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            return this->_at(node).value;
        return _insertObj(key, node, sign);
    }

    const K& key(int node) const
    {
        return this->_at(node).key;
    }

    V& value(int node) const
    {
        return this->_at(node).value;
    }

    void clear() override
    {
        for (int i = this->begin(); i != this->end(); i = this->next(i))
            this->_at(i).value.~V();
        Parent::clear();
    }

protected:
    int _compare(K key, const Node& node) const override
    {
        return redBlackCompareKeys(key, node.key);
    }

    // Links the node, then builds the value in it. A throwing constructor
    // unlinks the node again, so the map is left without the entry and no
    // destructor ever runs on the value that was never built.
    V& _insertObj(K key, int parent, int sign)
    {
        V* place = _insert(key, parent, sign);
        try
        {
            ::new (place) V();
        }
        catch (...)
        {
            int found_sign;
            this->_removeNode(this->_findClosest(key, found_sign));
            throw;
        }
        return *place;
    }

    V* _insert(K key, int parent, int sign)
    {
        int idx = this->_nodes->add();
        Node& node = this->_at(idx);
        node.key = key;
        this->_insertNode(idx, parent, sign);
        return &node.value;
    }
};

// Ordered set of keys, on a node pool of its own or on one shared with other
// sets.
template <typename K>
class RedBlackSet : public RedBlackTree<K, RedBlackSetNode<K>>
{
public:
    typedef RedBlackSetNode<K> Node;
    typedef RedBlackTree<K, Node> Parent;

    RedBlackSet()
    {
    }

    explicit RedBlackSet(Pool<Node>& pool) : Parent(pool)
    {
    }

    int insert(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            throw RedBlackTreeError("insert(): key already present");
        return _insert(key, node, sign);
    }

    // True when the key was present already; otherwise adds it.
    bool find_or_insert(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            return true;
        _insert(key, node, sign);
        return false;
    }

    void remove_if_exists(K key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            this->_removeNode(node);
    }

    const K& key(int node) const
    {
        return this->_at(node).key;
    }

protected:
    int _compare(K key, const Node& node) const override
    {
        return redBlackCompareKeys(key, node.key);
    }

    int _insert(K key, int parent, int sign)
    {
        int idx = this->_nodes->add();
        this->_at(idx).key = key;
        this->_insertNode(idx, parent, sign);
        return idx;
    }
};

} // namespace tarvic
