// Opening files by name, and formatting texts of any length into a byte array.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "base/array.h"

namespace tarvic
{

// Encoding of a file name. Names are passed to the C library unchanged on this
// platform, so the value changes nothing about how a file is opened.
enum Encoding
{
    ENCODING_ASCII = 1,
    ENCODING_UTF8 = 2
};

// fopen() of the name with the mode; null on failure, with errno set.
FILE* openFile(Encoding encoding, const char* name, const char* mode);

// Formats into buf, growing it until the whole text and its terminating zero
// fit, and returns the length of the text. buf must hold at least one byte
// when called; its size is the first limit tried.
int formatText(Array<char>& buf, const char* format, va_list args);

} // namespace tarvic
