// Base of the index iterators used in range-style loops over pools, graphs
// and maps: it holds the current index; derived iterators add the step.
#pragma once

namespace tarvic
{

class AutoIterator
{
public:
    explicit AutoIterator(int idx) : _idx(idx)
    {
    }

    int operator*() const
    {
        return _idx;
    }

    bool operator!=(const AutoIterator& other) const
    {
        return _idx != other._idx;
    }

protected:
    int _idx;
};

} // namespace tarvic
