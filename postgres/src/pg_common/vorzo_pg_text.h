// VorzoPgText: owner of one text or bytea value of the server, either a
// private detoasted copy of a value handed in or a new value to hand back.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"

class VorzoPgText
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo postgres text");

    // A server datum (uintptr_t in the server's headers).
    typedef uintptr_t Datum;

    VorzoPgText();
    explicit VorzoPgText(Datum value);
    ~VorzoPgText();

    VorzoPgText(const VorzoPgText&) = delete;
    VorzoPgText& operator=(const VorzoPgText&) = delete;

    // A private copy of the value with external and compressed storage
    // undone; a null datum leaves the object empty.
    void init(Datum value);
    void initFromString(const char* text);
    void initFromArray(tarvic::Array<char>& bytes);
    void initFromBuffer(const char* bytes, int length);

    // Frees the held value; a failure there is only reported as a WARNING.
    void clear();

    // The value's bytes and their number; null and 0 when nothing is held.
    const char* getText(int& size);
    // The bytes up to the first zero byte, made once per value; null when
    // nothing is held.
    const char* getString();

    Datum getDatum() const;
    // Hands the value over (to the server, as a function result): the
    // object forgets it without freeing it.
    Datum release();

private:
    void* _value;
    tarvic::Array<char> _string;
};
