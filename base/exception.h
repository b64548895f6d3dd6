// The error base of the toolkit and the error classes of its containers,
// pools, trees, bitsets and holders.
#pragma once

#include <cstdarg>

namespace tarvic
{

#define TARVIC_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

// Error base: a code (-1 unless the raiser sets another) and a message of at
// most 1023 characters kept inside the object, so raising an error allocates
// nothing but the object.
// It deliberately does not derive from std::exception: handlers that want
// toolkit errors name Exception or one of its subclasses.
class Exception
{
public:
    Exception();
    // The message is the formatted text without any prefix.
    explicit Exception(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other) = default;
    virtual ~Exception();

    // Heap copy of the same class; the caller owns it.
    virtual Exception* clone();
    // Raises a copy of the same class; this object stays with its owner.
    [[noreturn]] virtual void throwSelf();

    const char* message() const
    {
        return _message;
    }
    int code() const
    {
        return _code;
    }
    // A code the raiser attaches (the database layer keeps a server error's
    // code there); copies and clones carry it.
    void setCode(int code)
    {
        _code = code;
    }

    // Appends the formatted text as far as it fits in 1023 characters.
    void appendMessage(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3);

protected:
    void _init(const char* format, va_list args);
    // Joins prefix and format as "%s: %s", then formats the result.
    void _init(const char* prefix, const char* format, va_list args);
    void _cloneTo(Exception* dest) const;

    int _code;
    char _message[1024];
};

// Declares the error class NAME derived from BASE whose messages start with
// PREFIX, ": ". Used as a member declaration for nested classes
// ("TARVIC_DECLARE_ERROR(Error, Exception, "graph");") and at namespace scope
// for named ones. PREFIX is a literal without a percent sign.
#define TARVIC_DECLARE_ERROR(NAME, BASE, PREFIX)                                                                                           \
    class NAME : public BASE                                                                                                             \
    {                                                                                                                                    \
    public:                                                                                                                              \
        NAME() : BASE()                                                                                                                  \
        {                                                                                                                                \
        }                                                                                                                                \
        explicit NAME(const char* format, ...) TARVIC_PRINTF_FORMAT(2, 3) : BASE()                                                       \
        {                                                                                                                                \
            va_list args;                                                                                                                \
            va_start(args, format);                                                                                                      \
            _init(PREFIX, format, args);                                                                                                 \
            va_end(args);                                                                                                                \
        }                                                                                                                                \
        NAME(const NAME& other) : BASE()                                                                                                 \
        {                                                                                                                                \
            other._cloneTo(this);                                                                                                        \
        }                                                                                                                                \
        NAME& operator=(const NAME& other) = default;                                                                                    \
        ~NAME() override                                                                                                                 \
        {                                                                                                                                \
        }                                                                                                                                \
        ::tarvic::Exception* clone() override                                                                                            \
        {                                                                                                                                \
            return new NAME(*this);                                                                                                      \
        }                                                                                                                                \
        [[noreturn]] void throwSelf() override                                                                                           \
        {                                                                                                                                \
            throw NAME(*this);                                                                                                           \
        }                                                                                                                                \
    }

TARVIC_DECLARE_ERROR(ArrayError, Exception, "array");
TARVIC_DECLARE_ERROR(PtrArrayError, Exception, "ptr array");
TARVIC_DECLARE_ERROR(QueueError, Exception, "queue");
TARVIC_DECLARE_ERROR(CyclicArrayError, Exception, "cyclic array");
TARVIC_DECLARE_ERROR(PoolError, Exception, "pool");
TARVIC_DECLARE_ERROR(PtrPoolError, Exception, "ptr pool");
TARVIC_DECLARE_ERROR(RedBlackTreeError, Exception, "red-black tree");
TARVIC_DECLARE_ERROR(DbitsetError, Exception, "Dynamic bitset");
TARVIC_DECLARE_ERROR(AutoPtrError, Exception, "autoptr");
TARVIC_DECLARE_ERROR(ObjError, Exception, "obj");
TARVIC_DECLARE_ERROR(NullableError, Exception, "Nullable");

} // namespace tarvic
