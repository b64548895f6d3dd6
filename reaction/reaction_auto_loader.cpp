// ReactionAutoLoader: the detection sequence of reaction notations.
#include "reaction/reaction_auto_loader.h"

#include "base/reusable_variables_pool.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/reaction_cml_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/zcr_loader.h"
#include "reaction/zcr_saver.h"

namespace tarvic
{

// Finds out the notation of the input by trying a fixed sequence of steps and loads the reaction
// with the first one that fits. Both public loads enter _loadReaction with a query flag, which
// later picks the reader's method and the cast of the target. All steps share one scanner, so a
// step that declines has to leave the position where the next one expects it. What no marked
// format claims is treated as text and divided by its number of lines.
ReactionAutoLoader::ReactionAutoLoader(Scanner& scanner) : AutoLoaderInput(scanner)
{
    _init();
}

ReactionAutoLoader::ReactionAutoLoader(const Array<char>& arr) : AutoLoaderInput(arr)
{
    _init();
}

ReactionAutoLoader::ReactionAutoLoader(const char* str) : AutoLoaderInput(str)
{
    _init();
}

void ReactionAutoLoader::_init()
{
    // The flags have no initializers in the class, so each constructor has to come through here; a
    // new flag needs its line too.
    treat_x_as_pseudoatom = false;
    ignore_closing_bond_direction_mismatch = false;
    stereochemistry_options.reset();
    ignore_cistrans_errors = false;
    ignore_noncritical_query_features = false;
    force_chiral_flag = false;
    ignore_bad_valence = false;
}

void ReactionAutoLoader::loadReaction(Reaction& rxn)
{
    // The flag has to match the real type of the reaction, since the later steps cast by it with
    // asReaction or asQueryReaction.
    _loadReaction(rxn, false);
}

void ReactionAutoLoader::loadQueryReaction(QueryReaction& rxn)
{
    _loadReaction(rxn, true);
}

void ReactionAutoLoader::_loadReaction(BaseReaction& rxn, bool query)
{
    // The line test has to come after the CML step: a CML document on a single line also holds '>'
    // and would otherwise go to the reaction SMILES reader.
    if (_tryGzip(rxn, query))
        return;
    if (_tryMdlct(rxn, query))
        return;
    if (_tryZcr(rxn, query))
        return;
    if (_tryCml(rxn, query))
        return;
    bool arrow = false;
    bool single_line = _isSingleLine(arrow);
    _checkTextNotation(single_line, arrow);
    if (single_line)
    {
        _loadRSmiles(rxn, query);
        return;
    }
    _loadRxnfile(*_scanner, rxn, query);
}

bool ReactionAutoLoader::_isSingleLine(bool& arrow)
{
    // The pass of Scanner::isSingleLine, which looks at each byte of the
    // first line anyway.
    long long start = _scanner->tell();
    arrow = false;
    // An empty input skips the loop and comes out as a single line without an arrow, which
    // _checkTextNotation then refuses.
    while (!_scanner->isEOF())
    {
        char c = _scanner->readChar();
        if (c == '\n' || c == '\r')
        {
            // "\r\n" and "\n\r" count as one line end, two equal characters as two. So
            // "CC>>CO\r\n" is at its end after the skip and is a single line, while "CC>>CO\n\n"
            // still has a character left and is not.
            if (_scanner->lookNext() == (c == '\n' ? '\r' : '\n'))
                _scanner->skip(1);
            break;
        }
        // One '>' is enough, because a reaction with agents, such as "CC>O>CO", has no ">>".
        if (c == '>')
            arrow = true;
    }
    bool single_line = _scanner->isEOF();
    _scanner->seek(start, SEEK_SET);
    return single_line;
}

void ReactionAutoLoader::_checkTextNotation(bool single_line, bool arrow)
{
    // Every other notation was ruled out before: what fails here is in none
    // this loader reads.
    if (single_line)
    {
        if (!arrow)
            throw Error("the text is in no reaction notation this loader knows: a single line without '>>'");
        return;
    }
    long long start = _scanner->tell();
    POOLED_LOCAL(Array<char>, line);
    _scanner->readLine(line, true);
    // Goes back to the start, since the rxnfile reader has to see the header line itself.
    _scanner->seek(start, SEEK_SET);
    if (RxnfileLoader::headerVersion(line.ptr()) == 0)
        throw Error("the text is in no reaction notation this loader knows: several lines, but the first is no "
                    "rxnfile header ('$RXN' or '$RXN V3000')");
}

bool ReactionAutoLoader::_tryGzip(BaseReaction& rxn, bool query)
{
    // The callback's loader runs the whole sequence again on its own input; the query flag reaches
    // it through the choice of public method.
    return _unwrapGzip([this, &rxn, query](ReactionAutoLoader& nested) {
        nested.stereochemistry_options = stereochemistry_options;
        nested.ignore_noncritical_query_features = ignore_noncritical_query_features;
        nested.treat_x_as_pseudoatom = treat_x_as_pseudoatom;
        nested.force_chiral_flag = force_chiral_flag;
        nested.ignore_bad_valence = ignore_bad_valence;
        if (query)
            nested.loadQueryReaction(rxn.asQueryReaction());
        else
            nested.loadReaction(rxn.asReaction());
    });
}

bool ReactionAutoLoader::_tryMdlct(BaseReaction& rxn, bool query)
{
    POOLED_LOCAL(Array<char>, rxnfile);
    if (!MoleculeAutoLoader::tryMDLCT(*_scanner, rxnfile))
        return false;
    // The scanner reads from the local array, so the load has to finish within this method. The
    // text goes straight to the rxnfile reader, without _checkTextNotation.
    BufferScanner text(rxnfile);
    _loadRxnfile(text, rxn, query);
    return true;
}

bool ReactionAutoLoader::_tryZcr(BaseReaction& rxn, bool query)
{
    if (!_startsWithContainer(ZcrSaver::checkVersion))
        return false;
    // Asked only once the format is recognized, so queries in other notations pass on. Returning
    // false here instead would hand the container's bytes to the text steps.
    if (query)
        throw Error("cannot load query reaction from ZCR format");
    ZcrLoader loader(*_scanner);
    loader.loadReaction(rxn.asReaction());
    return true;
}

bool ReactionAutoLoader::_tryCml(BaseReaction& rxn, bool query)
{
    // The searched text has no closing '>', so that a start tag with attributes, such as
    // '<reaction title=', matches too.
    if (!_findElement("<reaction"))
        return false;
    ReactionCmlLoader loader(*_scanner);
    loader.stereochemistry_options = stereochemistry_options;
    if (query)
        throw Error("CML queries not supported");
    loader.loadReaction(rxn.asReaction());
    return true;
}

void ReactionAutoLoader::_loadRSmiles(BaseReaction& rxn, bool query)
{
    // SMILES mode also for a query: reaction SMARTS reach their reader
    // directly, never through here.
    RSmilesLoader loader(*_scanner);
    loader.ignore_closing_bond_direction_mismatch = ignore_closing_bond_direction_mismatch;
    loader.ignore_cistrans_errors = ignore_cistrans_errors;
    loader.ignore_bad_valence = ignore_bad_valence;
    loader.stereochemistry_options = stereochemistry_options;
    loader.smarts_mode = false;
    if (query)
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

void ReactionAutoLoader::_loadRxnfile(Scanner& scanner, BaseReaction& rxn, bool query)
{
    // The scanner is a parameter because the MDLCT step passes its own converted text, while the
    // last step passes the loader's input.
    RxnfileLoader loader(scanner);
    loader.treat_x_as_pseudoatom = treat_x_as_pseudoatom;
    loader.stereochemistry_options = stereochemistry_options;
    loader.ignore_noncritical_query_features = ignore_noncritical_query_features;
    loader.force_chiral_flag = force_chiral_flag;
    loader.ignore_bad_valence = ignore_bad_valence;
    if (query)
        loader.loadQueryReaction(rxn.asQueryReaction());
    else
        loader.loadReaction(rxn.asReaction());
}

} // namespace tarvic
