// MultipleCmlLoader: records found by their tags; a molecule ends at the
// closing tag of its own element, counted over the molecule elements nested
// in it (S-groups), a reaction at its first closing tag.
#include "interchange/multiple_cml_loader.h"

#include <cstdio>
#include <cstring>

#include "base/reusable_variables_pool.h"
#include "io/scanner.h"

namespace tarvic
{

namespace
{

const char MOLECULE_END[] = "</molecule>";
const char REACTION_END[] = "</reaction>";
// Both closing tags are this long.
const int END_TAG_LENGTH = 11;

// A character that may continue an element name after "<molecule".
bool continuesName(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
           c == ':' || c >= 128;
}

void setWord(Array<char>& word, const char* text)
{
    word.copy(text, (int)strlen(text));
}

} // namespace

LOCAL_POOL_DEFINE(MultipleCmlLoader)

MultipleCmlLoader::MultipleCmlLoader(Scanner& scanner)
    : LOCAL_POOL_INIT(), LOCAL_POOL_BIND(data), _scanner(&scanner), LOCAL_POOL_BIND(_tags), LOCAL_POOL_BIND(_offsets),
      _current_number(0), _max_offset(0), _reaction(false)
{
    // The scratch members come back with what an earlier loader left.
    data.clear();
    _offsets.clear();
    _tags.clear();
    setWord(_tags.push(), "<reaction");
    setWord(_tags.push(), "<molecule");
}

MultipleCmlLoader::~MultipleCmlLoader()
{
}

bool MultipleCmlLoader::isEOF()
{
    return _scanner->findWord(_tags) == -1;
}

long long MultipleCmlLoader::tell()
{
    return _scanner->tell();
}

int MultipleCmlLoader::currentNumber()
{
    return _current_number;
}

bool MultipleCmlLoader::isReaction()
{
    return _reaction;
}

void MultipleCmlLoader::_findMoleculeEnd(long long start)
{
    POOLED_LOCAL(ReusableObjArray<Array<char>>, words);
    setWord(words.push(), "<molecule");
    setWord(words.push(), MOLECULE_END);

    // Only an opening tag of an element named exactly "molecule" counts;
    // another (moleculeList) ends at the first closing tag, as the text
    // search always did.
    _scanner->seek(start + 9, SEEK_SET);
    bool exact = !continuesName(_scanner->lookNext());
    int depth = 1;
    while (true)
    {
        int found = _scanner->findWord(words);
        if (found == -1)
            throw Error("no </molecule> tag");
        if (found == 1)
        {
            _scanner->skip(END_TAG_LENGTH);
            if (!exact || --depth == 0)
                return;
            continue;
        }
        _scanner->skip(9);
        if (!exact || continuesName(_scanner->lookNext()))
            continue;
        // A nested molecule element: it nests unless its tag closes itself.
        int prev = 0;
        while (!_scanner->isEOF() && _scanner->lookNext() != '>')
            prev = _scanner->readChar();
        if (_scanner->isEOF())
            throw Error("no </molecule> tag");
        _scanner->skip(1);
        if (prev != '/')
            depth++;
    }
}

void MultipleCmlLoader::readNext()
{
    int tag = _scanner->findWord(_tags);
    if (tag == -1)
        throw Error("end of stream");

    long long start = _scanner->tell();
    if (_offsets.size() <= _current_number)
        _offsets.expandFill(_current_number + 1, 0);
    _offsets[_current_number] = start;
    _current_number++;

    if (tag == 1)
    {
        // A molecule whose own tag closes itself is that tag alone.
        _scanner->skip(9);
        bool self_closing = false;
        if (!continuesName(_scanner->lookNext()))
        {
            int prev = 0;
            while (!_scanner->isEOF() && _scanner->lookNext() != '>')
                prev = _scanner->readChar();
            self_closing = !_scanner->isEOF() && prev == '/';
        }
        if (self_closing)
            _scanner->skip(1);
        else
            _findMoleculeEnd(start);
        _reaction = false;
    }
    else
    {
        if (!_scanner->findWord(REACTION_END))
            throw Error("no </reaction> tag");
        _scanner->skip(END_TAG_LENGTH);
        _reaction = true;
    }

    long long end = _scanner->tell();
    _scanner->seek(start, SEEK_SET);
    _scanner->read((int)(end - start), data);
    if (end > _max_offset)
        _max_offset = end;
}

int MultipleCmlLoader::count()
{
    long long position = _scanner->tell();
    int number = _current_number;
    if (position != _max_offset)
    {
        _scanner->seek(_max_offset, SEEK_SET);
        _current_number = _offsets.size();
    }
    while (!isEOF())
        readNext();
    int total = _current_number;
    if (total != number)
    {
        _scanner->seek(position, SEEK_SET);
        _current_number = number;
    }
    return total;
}

void MultipleCmlLoader::readAt(int index)
{
    if (index < 0)
        throw Error("No such record index: %d", index);
    if (index < _offsets.size())
    {
        _scanner->seek(_offsets[index], SEEK_SET);
        _current_number = index;
        readNext();
        return;
    }
    _scanner->seek(_max_offset, SEEK_SET);
    if (_scanner->isEOF())
        throw Error("No such record index: %d", index);
    _current_number = _offsets.size();
    while (_offsets.size() < index + 1)
        readNext();
}

} // namespace tarvic
