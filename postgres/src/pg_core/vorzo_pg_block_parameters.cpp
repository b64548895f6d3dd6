// The block parameters: the words before the first ';' (or the whole text
// when it holds no ';' and nothing but the two keys and their numbers).
#include "pg_core/vorzo_pg_block_parameters.h"

#include <cstring>

#include "pg_common/vorzo_pg_error.h"
#include "pg_common/vorzo_pg_text_reader.h"

using namespace tarvic;

namespace vorzo_pg
{

void parseBlockParameters(Array<char>& options, int section_count, int& begin, int& end)
{
    if (options.size() == 0 || options.top() != 0)
        options.push(0);
    const char* text = options.ptr();
    const char* semicolon = strchr(text, ';');
    int block_length = semicolon != nullptr ? (int)(semicolon - text) : (int)strlen(text);

    VorzoPgTextReader reader(text, block_length);
    Array<char> word;
    int block_id = 0, block_count = 0;
    bool have_id = false, have_count = false;
    for (;;)
    {
        reader.skipSpace();
        reader.readWord(word);
        if (word[0] == 0)
            break;
        bool is_id = VorzoPgTextReader::equalsIgnoreCase(word.ptr(), "B_ID");
        if (!is_id && !VorzoPgTextReader::equalsIgnoreCase(word.ptr(), "B_COUNT"))
        {
            // Without a ';' the text is an ordinary option text.
            if (semicolon == nullptr)
                return;
            throw VorzoPgError("unknown block type: %s", word.ptr());
        }
        reader.skipSpace();
        int value = reader.readInt();
        if (is_id)
        {
            if (value < 1)
                throw VorzoPgError("B_ID should be a positive value: %d", value);
            block_id = value;
            have_id = true;
        }
        else
        {
            if (value < 1)
                throw VorzoPgError("B_COUNT should be a positive value: %d", value);
            block_count = value;
            have_count = true;
        }
    }

    // What the core is to see: the text after the ';', or nothing when the
    // whole text held block parameters.
    Array<char> rest;
    if (semicolon != nullptr)
        rest.readString(semicolon + 1, true);
    else
        rest.push(0);
    options.copy(rest);

    if (!have_id)
        return;
    int n = section_count;
    if (!have_count)
    {
        if (block_id > n)
            throw VorzoPgError("B_ID %d can not be greater then maximum block count %d", block_id, n);
        begin = block_id - 1;
        end = block_id;
        return;
    }
    if (block_count > n)
        throw VorzoPgError("B_COUNT %d can not be greater then maximum block count %d", block_count, n);
    if (block_id > block_count)
        throw VorzoPgError("B_ID %d can not be greater then B_COUNT %d", block_id, block_count);
    begin = (int)((double)(block_id - 1) / block_count * n);
    end = (int)((double)block_id / block_count * n);
}

} // namespace vorzo_pg
