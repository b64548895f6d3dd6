// KolvoAAM: loading, the mode words and the rxnfile result.
#include "search_core/kolvo_aam.h"

#include "base/red_black_string_map.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molfile_layout.h"
#include "reaction/rxnfile_saver.h"
#include "reaction_matching/reaction_automapper.h"
#include "search_core/kolvo_reaction_steps.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{

bool sameWord(const char* a, const char* b)
{
    return redBlackAsciiCaseCompare(a, b) == 0;
}
} // namespace

KolvoAAM::KolvoAAM(VorzoContext& context) : _context(&context)
{
}

// The qualified name is needed: a plain loadReaction would find the member overloads and not the
// shared loading function. The other two overloads wrap their text in a scanner and end here.
void KolvoAAM::loadReaction(Scanner& scanner)
{
    vorzo_core::loadReaction(*_context, scanner, _reaction);
}

void KolvoAAM::loadReaction(const Array<char>& text)
{
    BufferScanner scanner(text);
    loadReaction(scanner);
}

void KolvoAAM::loadReaction(const char* text)
{
    BufferScanner scanner(text);
    loadReaction(scanner);
}

// Changes the numbers of the held reaction in place, so a reaction must be loaded first. A null
// mode counts as an empty word, which fits no mode and raises the error with the reaction
// unchanged.
void KolvoAAM::parse(const char* mode)
{
    const char* word = mode != nullptr ? mode : "";
    if (sameWord(word, "CLEAR"))
        _reaction.clearAAM();
    else if (sameWord(word, "DISCARD"))
        automapReaction(_reaction, ReactionAutomapper::MODE_DISCARD);
    else if (sameWord(word, "ALTER"))
        automapReaction(_reaction, ReactionAutomapper::MODE_ALTER);
    else if (sameWord(word, "KEEP"))
        automapReaction(_reaction, ReactionAutomapper::MODE_KEEP);
    else
        throw Error("unknown mode: %s", word);
}

void KolvoAAM::getResult(Array<char>& out)
{
    out.clear();
    ArrayOutput output(out);
    RxnfileSaver saver(output);
    // The layout is drawn into the held reaction itself, so getReaction shows the new coordinates
    // afterwards. It must come before the save, which writes them.
    if (!BaseReaction::haveCoord(_reaction))
    {
        MolfileLayout::draw(_reaction);
    }
    saver.saveReaction(_reaction);
}

} // namespace vorzo_core
