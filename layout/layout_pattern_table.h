// The compiled ring-system drawings as rows (generated into
// layout_pattern_table.cpp by layout_pattern_table.py).
#pragma once

namespace tarvic
{

// One row of a compiled pattern: an atom (kind 0: its index, x, y), a bond
// (kind 1: its condition, begin and end atoms) or an outline point (kind 2:
// its index, x, y). Atom rows come first, then bond rows, then outline rows.
struct LayoutPatternRow
{
    int kind;
    int index_or_type;
    int begin;
    int end;
    float x;
    float y;
};

struct LayoutPatternSource
{
    const char* name;
    const LayoutPatternRow* rows;
    int count;
};

// The patterns in the order they are built.
extern const LayoutPatternSource LAYOUT_PATTERN_SOURCES[];
extern const int LAYOUT_PATTERN_SOURCE_COUNT;

} // namespace tarvic
