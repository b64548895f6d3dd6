// Text, index and template-fragment helpers of the monomer conversions.
#include "monomers/molecule_scsr_util.h"

#include <cstring>

#include "molecule/base_molecule.h"

namespace tarvic
{

int textLength(const Array<char>& text)
{
    int len = 0;
    while (len < text.size() && text[len] != 0)
        len++;
    return len;
}

std::string textString(const Array<char>& text)
{
    int len = textLength(text);
    return len == 0 ? std::string() : std::string(text.ptr(), len);
}

bool startsWith(const Array<char>& text, const char* prefix)
{
    int len = (int)strlen(prefix);
    // The lengths are compared first, so memcmp stays inside the text: with "AA" against the
    // prefix "AAB", 2 >= 3 fails and no bytes are compared.
    return textLength(text) >= len && memcmp(text.ptr(), prefix, len) == 0;
}

bool sameText(const Array<char>& a, const Array<char>& b)
{
    int len = textLength(a);
    return len == textLength(b) && (len == 0 || memcmp(a.ptr(), b.ptr(), len) == 0);
}

void copyText(Array<char>& dst, const Array<char>& src)
{
    int len = textLength(src);
    dst.clear();
    // An array without elements leaves dst without any, while one holding just a zero byte passes
    // this test and gives dst a single zero.
    if (len == 0 && src.size() == 0)
        return;
    dst.copy(src.ptr(), len);
    dst.push(0);
}

bool isAtomIndex(BaseMolecule& mol, int idx)
{
    // The range is tested before hasVertex() is asked, so -1 for "no atom" is answered here.
    return idx >= 0 && idx < mol.vertexEnd() && mol.hasVertex(idx);
}

void splitTemplateSGroups(BaseMolecule& fragment, Array<int>& leaving, Array<int>& base)
{
    leaving.clear();
    base.clear();
    MoleculeSGroups& sgroups = fragment.sgroups;
    sgroups.findSGroups(MoleculeSGroups::SG_CLASS, "LGRP", leaving);
    // Whatever is not a leaving group counts as base, data S-groups included, so callers must
    // still check the type.
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
        if (leaving.find(i) == -1)
            base.push(i);
}

} // namespace tarvic
