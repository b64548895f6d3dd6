// An Output that turns tab-separated text lines into an aligned table.
#include "io/smart_table_output.h"

#include <cstring>

#include "base/reusable_variables_pool.h"

namespace tarvic
{

// Buffers rows until flush(), because a column's width is known only after its last cell has been
// seen. write() cuts the text at line feeds and appends it to the open line, and each line carries
// the index of a format in _formats. flush() then goes over the lines twice, first to widen the
// columns and then to print, and opens a fresh line. The target is held by reference and must
// outlive this object, whose destructor still writes to it.
LOCAL_POOL_DEFINE(SmartTableOutput)

SmartTableOutput::SmartTableOutput(Output& target, bool aligned)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_lines), LOCAL_POOL_BIND(_formats), LOCAL_POOL_BIND(_line_formats),
      _line(nullptr), _aligned(aligned), _target(target)
{
    // The pooled containers may still hold an earlier table, so they are emptied before the first
    // line is opened.
    _lines.clear();
    _formats.clear();
    _line_formats.clear();
    _line = &_lines.push();
    _line_formats.push(-1);
}

SmartTableOutput::~SmartTableOutput()
{
    // No error may leave a destructor.
    try
    {
        flush();
    }
    catch (...)
    {
    }
}

// Lines are referred to by pointer only until the next push, which may move them.
void SmartTableOutput::_newLine()
{
    _line = &_lines.push();
    // A new line inherits the newest format; the index is -1 while none has been set.
    _line_formats.push(_formats.size() - 1);
}

void SmartTableOutput::write(const void* data, int n)
{
    if (!_aligned)
    {
        _target.write(data, n);
        return;
    }
    const char* p = (const char*)data;
    const char* end = p + (n > 0 ? n : 0);
    while (p < end)
    {
        const char* lf = (const char*)memchr(p, '\n', end - p);
        const char* stop = lf != nullptr ? lf : end;
        // A row may arrive over several writes: "a\tb\nc" completes one row and leaves "c" on the
        // open line for the next call.
        if (stop > p)
            _line->concat(p, (int)(stop - p));
        if (lf == nullptr)
            break;
        _newLine();
        p = lf + 1;
    }
}

void SmartTableOutput::seek(long long /*offset*/, int /*from*/)
{
    throw Error("seek is not supported");
}

long long SmartTableOutput::tell()
{
    throw Error("tell is not supported");
}

void SmartTableOutput::setLineFormat(const char* format)
{
    _formats.push().copy(format, (int)strlen(format));
    // The open line switches format even if it already has text; completed lines keep their own
    // index.
    _line_formats.top() = _formats.size() - 1;
}

void SmartTableOutput::printHLine()
{
    if (!_aligned)
        return;
    // A rule needs a line to itself, so a row still open is ended first; an empty open line is
    // used as it is.
    if (_line->size() > 0)
        _newLine();
    _line->push(RULE);
    _newLine();
}

bool SmartTableOutput::_isRule(const Array<char>& line)
{
    return line.size() == 1 && line[0] == RULE;
}

void SmartTableOutput::flush()
{
    if (!_aligned || _lines.size() == 0)
        return;
    POOLED_LOCAL(Array<int>, widths);
    POOLED_LOCAL(Array<int>, lengths);
    POOLED_LOCAL(Array<char>, row);
    // All widths must be final before the first row is printed.
    for (int i = 0; i < _lines.size(); i++)
        _updateWidths(i, widths, lengths);
    for (int i = 0; i < _lines.size(); i++)
        _printLine(i, widths, row);

    // Later rows start a new table with the most recent format.
    _lines.clear();
    _line_formats.clear();
    // Clearing the lines leaves _line without a valid target, so a new line is opened at once.
    // _formats is kept, so the inherited index stays valid.
    _newLine();
}

namespace
{

bool isSpanDigit(char c)
{
    return c >= '1' && c <= '8';
}

bool isColumnLetter(char c)
{
    return c == 'l' || c == 'r' || c == 'c';
}

} // namespace

void SmartTableOutput::_updateWidths(int index, Array<int>& widths, Array<int>& lengths)
{
    Array<char>& line = _lines[index];
    // Empty lines and rules have no cells to measure. An empty line is not printed either.
    if (line.size() == 0 || _isRule(line))
        return;

    lengths.clear();
    int length = 0;
    for (int k = 0; k < line.size(); k++)
    {
        if (line[k] == '\t')
        {
            lengths.push(length);
            length = 0;
        }
        else
            length++;
    }
    // The last cell has no tab after it: "ab\tc" gives lengths 2 and 1.
    lengths.push(length);

    // A spanning cell shares its length among the columns it spans.
    Array<char>& format = _formats[_line_formats[index]];
    int column = 0;
    for (int k = 0; k < format.size(); k++)
    {
        char f = format[k];
        if (isSpanDigit(f))
        {
            int span = f - '0';
            // Adding 1 makes up for the division's remainder: 10 characters over 3 columns give 4
            // each, 12 in all.
            int share = lengths[column] / span + 1;
            for (int s = 0; s < span; s++)
                lengths[column + s] = share;
            column += span;
            // Passes over the letter after the digit, which would otherwise count as another
            // column.
            k++;
        }
        else if (isColumnLetter(f))
            column++;
    }

    widths.expandFill(lengths.size(), 0);
    // The 2 extra characters are one space of padding on each side.
    for (int k = 0; k < lengths.size(); k++)
        if (widths[k] < lengths[k] + 2)
            widths[k] = lengths[k] + 2;
}

// The format, not the text, drives the row: columns without a cell are printed blank, and cells
// beyond the format's columns are left out.
void SmartTableOutput::_printLine(int index, const Array<int>& widths, Array<char>& row)
{
    Array<char>& line = _lines[index];
    if (line.size() == 0)
        return;
    bool rule = _isRule(line);
    Array<char>& format = _formats[_line_formats[index]];
    row.clear();
    int column = 0;
    int start = 0;
    for (int k = 0; k < format.size(); k++)
    {
        char f = format[k];
        int span = 1;
        if (isSpanDigit(f))
        {
            span = f - '0';
            f = format[++k];
        }
        else if (!isColumnLetter(f))
        {
            // Other characters are printed in rules too, so a '|' between columns runs unbroken
            // through them.
            row.push(f);
            continue;
        }

        int width = 0;
        for (int s = column; s < column + span; s++)
            width += s < widths.size() ? widths[s] : 0;
        column += span;

        if (rule)
        {
            row.expandFill(row.size() + width, '-');
            continue;
        }

        int end = start;
        while (end < line.size() && line[end] != '\t')
            end++;
        int room = width - 2 - (end - start);
        // A column that no row filled has width 0, which would make the room -2.
        if (room < 0)
            room = 0;
        // In a column of width 7, "abc" has room 2: 'c' puts 2 spaces on each side, 'r' puts 3
        // before and 1 after.
        int before = f == 'r' ? room : (f == 'c' ? room / 2 : 0);
        row.expandFill(row.size() + 1 + before, ' ');
        if (end > start)
            row.concat(line.ptr() + start, end - start);
        row.expandFill(row.size() + room - before + 1, ' ');

        // Past the tab after this cell and one more per spanned column.
        start = end;
        // With span 3, the text "x\t\t\ty" moves from the tab after x over all three tabs to y.
        for (int s = 0; s < span && start < line.size(); s++)
        {
            while (start < line.size() && line[start] != '\t')
                start++;
            if (start < line.size())
                start++;
        }
    }
    row.push('\n');
    _target.write(row.ptr(), row.size());
}

} // namespace tarvic
