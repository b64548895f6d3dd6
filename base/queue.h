// Queue: a first-in, first-out queue of plain values in a ring of a fixed
// number of slots. One slot always stays free, so n slots hold n - 1 items.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{

template <typename T>
class Queue
{
public:
    Queue() : _start(0), _end(0)
    {
    }

    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Changes the slot count only: the length is set on a cleared queue.
    void setLength(int n)
    {
        _ring.resize(n);
    }

    void clear()
    {
        _start = 0;
        _end = 0;
    }

    // A ring without slots is always full, so no position is taken modulo 0.
    T& push(const T& item)
    {
        int n = _ring.size();

        if (n == 0)
            throw QueueError("queue is full");

        int next = (_end + 1) % n;

        if (next == _start)
            throw QueueError("queue is full");

        T& slot = _ring[_end];

        slot = item;
        _end = next;
        return slot;
    }

    bool isEmpty() const
    {
        return _start == _end;
    }

    // The returned slot keeps the item until the next pop, clear or
    // setLength: it is the one slot push refuses to fill. A position outside
    // the ring fails before the queue changes.
    T& pop()
    {
        int n = _ring.size();

        if (_start == _end || n == 0)
            throw QueueError("queue is empty");

        T& slot = _ring[_start];

        _start = (_start + 1) % n;
        return slot;
    }

private:
    Array<T> _ring;
    int _start;
    int _end;
};

} // namespace tarvic
