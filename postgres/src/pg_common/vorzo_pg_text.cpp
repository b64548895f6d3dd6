// VorzoPgText: server values copied in, made and handed over in guarded
// blocks.
#include "pg_common/vorzo_pg_text.h"

#include "pg_am/pg_vorzo_server.h"
#include "pg_common/vorzo_pg_error.h"

using namespace tarvic;
using vorzo_pg::guarded;

VorzoPgText::VorzoPgText() : _value(nullptr)
{
}

// The null initializer matters: init() calls clear() first, which would otherwise free an
// indeterminate pointer.
VorzoPgText::VorzoPgText(Datum value) : _value(nullptr)
{
    init(value);
}

VorzoPgText::~VorzoPgText()
{
    clear();
}

void VorzoPgText::init(Datum value)
{
    clear();
    if (value == 0)
        return;
    struct varlena* copy = nullptr;
    // The server function returns a fresh allocation even for a plain inline value, so clear()
    // never frees the caller's datum. If the call throws, the object stays empty.
    guarded<Error>([&] { copy = pg_detoast_datum_copy((struct varlena*)DatumGetPointer(value)); },
                   "internal error: can not get text data copy: %s");
    _value = copy;
}

void VorzoPgText::initFromString(const char* string)
{
    clear();
    text* made = nullptr;
    // A null string makes an empty text, not an empty object, so getDatum() is then nonzero.
    const char* source = string != nullptr ? string : "";
    guarded<Error>([&] { made = cstring_to_text(source); }, "internal error: can not initialize text from a string: %s");
    _value = made;
}

void VorzoPgText::initFromArray(Array<char>& bytes)
{
    initFromBuffer(bytes.ptr(), bytes.size());
}

void VorzoPgText::initFromBuffer(const char* bytes, int length)
{
    // The old value goes first, so bytes must not point into this object's own text.
    clear();
    text* made = nullptr;
    const char* data = bytes != nullptr ? bytes : "";
    // A null buffer with length 5, or a negative length, gives n = 0 and a zero-length text.
    int n = bytes != nullptr && length > 0 ? length : 0;
    guarded<Error>([&] { made = cstring_to_text_with_len(data, n); },
                   "internal error: can not initialize text from a buffer: %s");
    _value = made;
}

void VorzoPgText::clear()
{
    // Dropped even when no value is held, since release() leaves the cached string behind.
    _string.clear();
    if (_value == nullptr)
        return;
    void* value = _value;
    // Forgotten before the free, so a failed pfree is not tried again by the destructor.
    _value = nullptr;
    if (vorzo_pg::serverAbandoned())
        return;
    // Used by the destructor too: nothing may escape from here.
    try
    {
        guarded<Error>([&] { pfree(value); }, "%s");
    }
    catch (Exception& e)
    {
        vorzo_pg::reportWarning("internal : can not free text from a buffer: %s", e.message());
    }
    catch (...)
    {
    }
}

const char* VorzoPgText::getText(int& size)
{
    if (_value == nullptr)
    {
        size = 0;
        return nullptr;
    }
    struct varlena* value = (struct varlena*)_value;
    // VARSIZE counts the 4-byte header: a total of 9 means 5 bytes of text.
    size = (int)VARSIZE(value) - VARHDRSZ;
    return VARDATA(value);
}

const char* VorzoPgText::getString()
{
    if (_value == nullptr)
        return nullptr;
    // A made string holds at least its terminator, so size 0 means not made yet, even for an empty
    // text.
    if (_string.size() == 0)
    {
        int size = 0;
        const char* bytes = getText(size);
        _string.copy(bytes, size);
        _string.push(0);
    }
    return _string.ptr();
}

VorzoPgText::Datum VorzoPgText::release()
{
    Datum value = PointerGetDatum(_value);
    _value = nullptr;
    return value;
}

VorzoPgText::Datum VorzoPgText::getDatum() const
{
    // Ownership stays here: the datum is valid until the next init, clear() or destruction.
    return PointerGetDatum(_value);
}
