// NonCopyable: empty base that forbids copying and assignment of a derived
// class.
#pragma once

namespace tarvic
{

class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

} // namespace tarvic
