// Name extraction from structure texts, shared by the core's name call and
// the structure-file import.
#pragma once

#include "base/array.h"
#include "io/scanner.h"

namespace vorzo_core
{

// The name carried by the structure text from the scanner's position, not
// zero-terminated, empty when it carries none: on a single line the words
// after the structure (and after its "|...|" block), on several lines the
// first line, or the second one when the first begins "$RXN".
void vorzoGetName(tarvic::Scanner& scanner, tarvic::Array<char>& name);

// Where the id of a SMILES-file line begins (the text after the SMILES and
// its "|...|" block, leading blanks skipped, trailing ones kept), or -1 when
// the line carries none.
int smilesLineIdOffset(const char* line, int length);

} // namespace vorzo_core
