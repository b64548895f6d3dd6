// VorzoPgStatement: one SQL statement with bound parameters, prepared once
// and kept for the life of the object, executed on an SPI connection of its
// own each time, so that statements of the caller keep theirs.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"

class VorzoPgStatement
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo statement");

    enum Kind
    {
        TID,
        INT4,
        FLOAT4,
        TEXT
    };

    // One parameter value; the kind must be the one the statement was
    // prepared with.
    struct Value
    {
        Kind kind;
        uint16_t tid[3];
        int int4;
        float float4;
        const char* text;
    };

    static Value tid(const uint16_t id[3]);
    static Value int4(int value);
    static Value float4(float value);
    static Value text(const char* value);

    VorzoPgStatement();
    ~VorzoPgStatement();

    VorzoPgStatement(const VorzoPgStatement&) = delete;
    VorzoPgStatement& operator=(const VorzoPgStatement&) = delete;

    // Prepares the statement text with parameters $1 .. $count of the kinds.
    void prepare(const char* text, const Kind* kinds, int count);
    bool isPrepared() const
    {
        return _plan != nullptr;
    }
    // Runs it with the values; returns the number of rows it processed.
    int execute(const Value* values, int count);
    void clear();

private:
    void* _plan;
    tarvic::Array<int> _kinds;
};
