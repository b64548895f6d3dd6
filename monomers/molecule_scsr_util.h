// Small helpers the monomer-template conversions share: texts kept in
// character arrays (with or without their terminating zero), atom-index
// checks and the split of a template fragment's S-groups.
#pragma once

#include <string>

#include "base/array.h"

namespace tarvic
{

class BaseMolecule;

// Characters before the first zero byte (or all of them).
int textLength(const Array<char>& text);
// The text as a string; empty for an empty array.
std::string textString(const Array<char>& text);
bool startsWith(const Array<char>& text, const char* prefix);
// Equal texts; an empty array equals an empty text.
bool sameText(const Array<char>& a, const Array<char>& b);
// Replaces dst by the text of src with one terminating zero, or by nothing
// when src holds no text.
void copyText(Array<char>& dst, const Array<char>& src);

// An index of an atom the molecule holds.
bool isAtomIndex(BaseMolecule& mol, int idx);

// The fragment's leaving groups (superatoms whose class holds "LGRP" in any
// case) and its other S-groups, each in pool order.
void splitTemplateSGroups(BaseMolecule& fragment, Array<int>& leaving, Array<int>& base);

} // namespace tarvic
