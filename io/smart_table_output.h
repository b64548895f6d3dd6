// An Output that turns tab-separated text lines into a table of aligned,
// padded columns with horizontal rules, printed at flush.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/reusable_obj_array.h"
#include "io/output.h"

namespace tarvic
{

// Rows are written with the ordinary writers, cells separated by tabs and rows
// ended by a line feed. A line format, read left to right, holds 'l', 'r' or
// 'c' for a left-aligned, right-aligned or centred column, a digit 1..8 before
// such a letter for one cell spanning that many columns (followed in the text
// by that many - 1 empty cells), and any other character, printed as it is.
// With aligned printing off, every byte goes straight to the target.
class SmartTableOutput : public Output
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "smart table output");

    SmartTableOutput(Output& target, bool aligned);
    // Flushes; an error of that flush is dropped, so call flush() to see it.
    ~SmartTableOutput() override;

    void write(const void* data, int n) override;
    void seek(long long offset, int from) override;
    long long tell() override;
    // Prints the buffered table and empties it.
    void flush() override;

    // The format of the current line and of the lines that follow.
    void setLineFormat(const char* format);
    void printHLine();

private:
    SmartTableOutput(const SmartTableOutput&) = delete;
    SmartTableOutput& operator=(const SmartTableOutput&) = delete;

    void _newLine();
    bool _isRule(const Array<char>& line);
    void _updateWidths(int index, Array<int>& widths, Array<int>& lengths);
    void _printLine(int index, const Array<int>& widths, Array<char>& row);

    // A rule is stored as a line holding this byte alone.
    static constexpr char RULE = 7;

    // The containers come from the class's scratch blocks and keep their
    // storage for the next table.
    LOCAL_POOL_DECLARE();
    ReusableObjArray<Array<char>>& _lines;
    ReusableObjArray<Array<char>>& _formats;
    // Per buffered line, the index of its format in _formats, or -1.
    Array<int>& _line_formats;
    Array<char>* _line;
    bool _aligned;
    Output& _target;
};

} // namespace tarvic
