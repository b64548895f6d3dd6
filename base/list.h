// Doubly linked lists whose nodes are slots of a caller's pool, so that many
// small lists share one block of nodes. List keeps plain items, ObjList
// objects built in the nodes.
#pragma once

#include <new>

#include "base/placement_new.h"
#include "base/pool.h"

namespace tarvic
{

// A node is named by its slot index in the pool. The pool may move its
// storage whenever a slot is taken, so nodes are fetched afresh after every
// Pool::add. Items are raw pool memory: a new node holds whatever its slot
// held before until the caller writes it.
template <typename T>
class List
{
public:
    struct Elem
    {
        int prev;
        int next;
        T item;
    };

    explicit List(Pool<Elem>& pool) : _pool(&pool), _size(0), _head(-1), _tail(-1), _own_pool(false)
    {
    }

    ~List()
    {
        clear();
        if (_own_pool)
            delete _pool;
    }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Appends a node at the tail and returns its index.
    int add()
    {
        int idx = _pool->add();
        Elem& elem = _pool->at(idx);

        elem.next = -1;
        if (_size == 0)
        {
            elem.prev = -1;
            _head = idx;
        }
        else
        {
            elem.prev = _tail;
            _pool->at(_tail).next = idx;
        }
        _tail = idx;
        _size++;
        return idx;
    }

    int add(const T& value)
    {
        // The value may be an item of this pool, which add() can move.
        T copy(value);
        int idx = add();
        _pool->at(idx).item = copy;
        return idx;
    }

    int insertAfter(int node)
    {
        _pool->at(node);
        int idx = _pool->add();
        Elem& elem = _pool->at(idx);
        Elem& before = _pool->at(node);

        elem.next = before.next;
        elem.prev = node;
        before.next = idx;
        if (elem.next != -1)
            _pool->at(elem.next).prev = idx;
        if (_tail == node)
            _tail = idx;
        _size++;
        return idx;
    }

    int insertBefore(int node)
    {
        _pool->at(node);
        int idx = _pool->add();
        Elem& elem = _pool->at(idx);
        Elem& after = _pool->at(node);

        elem.prev = after.prev;
        elem.next = node;
        after.prev = idx;
        if (elem.prev != -1)
            _pool->at(elem.prev).next = idx;
        if (_head == node)
            _head = idx;
        _size++;
        return idx;
    }

    // Unlinks the node and frees its slot; the item is left untouched.
    void remove(int node)
    {
        Elem& elem = _pool->at(node);

        if (elem.prev == -1)
            _head = elem.next;
        else
            _pool->at(elem.prev).next = elem.next;

        if (elem.next == -1)
            _tail = elem.prev;
        else
            _pool->at(elem.next).prev = elem.prev;

        _pool->remove(node);
        _size--;
    }

    // Frees the nodes from the tail to the head: the free chain of the pool
    // is last-in first-out, so a refilled list gets back the same slots in
    // the same order.
    void clear()
    {
        if (_own_pool)
            _pool->clear();
        else
        {
            while (_tail != -1)
            {
                int i = _tail;
                _tail = _pool->at(i).prev;
                _pool->remove(i);
            }
        }
        _size = 0;
        _head = -1;
        _tail = -1;
    }

    int begin() const
    {
        return _head == -1 ? end() : _head;
    }

    // The pool's slot count, the same for every list on the pool.
    int end() const
    {
        return _pool->end();
    }

    int next(int node) const
    {
        int following = _pool->at(node).next;
        return following == -1 ? end() : following;
    }

    int tail() const
    {
        return _tail;
    }

    int size() const
    {
        return _size;
    }

    T& at(int node) const
    {
        return _pool->at(node).item;
    }

    T& operator[](int node) const
    {
        return at(node);
    }

private:
    Pool<Elem>* _pool;
    int _size;
    int _head;
    int _tail;
    bool _own_pool;
};

// A list of objects: each item is value-initialized in its node when the node
// is made and destroyed when the node goes.
template <typename T>
class ObjList
{
public:
    typedef typename List<T>::Elem Elem;

    explicit ObjList(Pool<Elem>& pool) : _list(pool)
    {
    }

    ~ObjList()
    {
        clear();
    }

    ObjList(const ObjList&) = delete;
    ObjList& operator=(const ObjList&) = delete;

    int add()
    {
        return _construct(_list.add());
    }

    int insertAfter(int node)
    {
        return _construct(_list.insertAfter(node));
    }

    int insertBefore(int node)
    {
        return _construct(_list.insertBefore(node));
    }

    void remove(int node)
    {
        // A free slot fails in at(), before any destructor runs.
        _list.at(node).~T();
        _list.remove(node);
    }

    // Destroys the items from the tail to the head.
    void clear()
    {
        while (_list.size() > 0)
            remove(_list.tail());
    }

    int begin() const
    {
        return _list.begin();
    }

    int end() const
    {
        return _list.end();
    }

    int next(int node) const
    {
        return _list.next(node);
    }

    int size() const
    {
        return _list.size();
    }

    T& at(int node) const
    {
        return _list.at(node);
    }

    T& operator[](int node) const
    {
        return _list.at(node);
    }

private:
    // Builds the item of a node just linked; when T's constructor throws the
    // node is unlinked and freed again, so no later clear destroys an object
    // that never existed.
    int _construct(int node)
    {
        try
        {
            ::new (&_list.at(node)) T();
        }
        catch (...)
        {
            _list.remove(node);
            throw;
        }
        return node;
    }

    List<T> _list;
};

} // namespace tarvic
