// Red-black maps keyed by NUL-terminated strings. Each map copies its keys
// into a string pool of its own and keeps only the key id in the node, so
// callers may pass temporary buffers as keys.
#pragma once

#include <cstring>
#include <new>

#include "base/exception.h"
#include "base/placement_new.h"
#include "base/red_black_tree.h"
#include "base/string_pool.h"

namespace tarvic
{

template <typename V>
struct RedBlackStringMapNode
{
    int left;
    int right;
    int parent;
    int color;
    int key;
    V value;
};

// The object map's node has the same layout; its value is built in place.
template <typename V>
using RedBlackStringObjMapNode = RedBlackStringMapNode<V>;

// Case-insensitive comparison on ASCII letters only, whatever the process
// locale: lower-cases A-Z and compares bytes as unsigned characters.
inline int redBlackAsciiCaseCompare(const char* a, const char* b)
{
    while (true)
    {
        int ca = (unsigned char)*a++;
        int cb = (unsigned char)*b++;
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Copies the key into keys and takes a node slot holding its id. When no
// slot can be taken the key copy is freed first.
template <typename Node>
int redBlackStringTakeNode(StringPool& keys, Pool<Node>& nodes, const char* key)
{
    int id = keys.add(key);
    int idx;
    try
    {
        idx = nodes.add();
    }
    catch (...)
    {
        keys.remove(id);
        throw;
    }
    nodes[idx].key = id;
    return idx;
}

// Plain values copied into the nodes. case_sensitive selects strcmp or the
// ASCII case-insensitive comparison; a case-insensitive map keeps the letter
// case of a key's first insertion.
template <typename V, bool case_sensitive = true>
class RedBlackStringMap : public RedBlackTree<const char*, RedBlackStringMapNode<V>>
{
public:
    typedef RedBlackStringMapNode<V> Node;
    typedef RedBlackTree<const char*, Node> Parent;

    RedBlackStringMap()
    {
    }

    void insert(const char* key, V value)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            throw RedBlackTreeError("insert(): key %s already present", key);
        _insert(key, value, node, sign);
    }

    V* at2(const char* key) const
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node == -1 || sign != 0)
            return nullptr;
        return &this->_at(node).value;
    }

    const char* key(int node) const
    {
        return _keys.at(this->_at(node).key);
    }

    V& value(int node) const
    {
        return this->_at(node).value;
    }

    void clear() override
    {
        Parent::clear();
        _keys.clear();
    }

protected:
    int _compare(const char* key, const Node& node) const override
    {
        if (case_sensitive)
            return strcmp(key, _keys.at(node.key));
        return redBlackAsciiCaseCompare(key, _keys.at(node.key));
    }

    void _insert(const char* key, V value, int parent, int sign)
    {
        int idx = redBlackStringTakeNode(_keys, *this->_nodes, key);
        this->_at(idx).value = value;
        this->_insertNode(idx, parent, sign);
    }

    StringPool _keys;
};

// Objects built in the nodes (value-initialized) and destroyed by remove(),
// clear() and the destructor; keys compare with strcmp.
template <typename V>
class RedBlackStringObjMap : public RedBlackTree<const char*, RedBlackStringObjMapNode<V>>
{
public:
    typedef RedBlackStringObjMapNode<V> Node;
    typedef RedBlackTree<const char*, Node> Parent;

    RedBlackStringObjMap()
    {
    }

    ~RedBlackStringObjMap() override
    {
        clear();
    }

    int insert(const char* key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            throw RedBlackTreeError("insert(): key %s already present", key);
        return _insertObj(key, node, sign);
    }

    int findOrInsert(const char* key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node != -1 && sign == 0)
            return node;
        return _insertObj(key, node, sign);
    }

    V& at(const char* key) const
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node == -1 || sign != 0)
            throw RedBlackTreeError("at(): key %s not found", key);
        return this->_at(node).value;
    }

    void remove(const char* key)
    {
        int sign;
        int node = this->_findClosest(key, sign);
        if (node == -1 || sign != 0)
            throw RedBlackTreeError("remove(): key %s not found", key);
        remove(node);
    }

    void remove(int node)
    {
        Node& entry = this->_at(node);
        _keys.remove(entry.key);
        entry.value.~V();
        this->_removeNode(node);
    }

    const char* key(int node) const
    {
        return _keys.at(this->_at(node).key);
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
        _keys.clear();
    }

protected:
    int _compare(const char* key, const Node& node) const override
    {
        return strcmp(key, _keys.at(node.key));
    }

    // Links the node, then builds the value in it. A throwing constructor
    // unlinks the node and frees its key copy, so the map is left without
    // the entry and no destructor ever runs on the value never built.
    int _insertObj(const char* key, int parent, int sign)
    {
        int idx = _insert(key, parent, sign);
        try
        {
            ::new (&this->_at(idx).value) V();
        }
        catch (...)
        {
            int id = this->_at(idx).key;
            this->_removeNode(idx);
            _keys.remove(id);
            throw;
        }
        return idx;
    }

    int _insert(const char* key, int parent, int sign)
    {
        int idx = redBlackStringTakeNode(_keys, *this->_nodes, key);
        this->_insertNode(idx, parent, sign);
        return idx;
    }

    StringPool _keys;
};

} // namespace tarvic
