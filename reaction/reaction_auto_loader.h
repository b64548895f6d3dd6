// ReactionAutoLoader: reads one reaction or query reaction from bytes whose
// notation is not declared (gzip, an rxnfile in MDLCT form, Zcr, reaction
// CML, reaction SMILES on one line, else an rxnfile) and hands them to the
// one reader that fits, with only the options that reader has.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "interchange/auto_loader_input.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class BaseReaction;
class QueryReaction;
class Reaction;
class Scanner;

class ReactionAutoLoader : public AutoLoaderInput<ReactionAutoLoader>
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction auto loader");

    // Reads the caller's scanner from its current position; not owned.
    explicit ReactionAutoLoader(Scanner& scanner);
    // An owned scanner over the array's bytes or the zero-terminated text,
    // which must outlive the loader.
    explicit ReactionAutoLoader(const Array<char>& arr);
    explicit ReactionAutoLoader(const char* str);

    void loadReaction(Reaction& rxn);
    void loadQueryReaction(QueryReaction& rxn);

    // Options, false after construction.
    bool treat_x_as_pseudoatom;
    bool ignore_closing_bond_direction_mismatch;
    StereocentersOptions stereochemistry_options;
    bool ignore_cistrans_errors;
    bool ignore_noncritical_query_features;
    bool force_chiral_flag;
    bool ignore_bad_valence;

private:
    void _init();
    void _loadReaction(BaseReaction& rxn, bool query);

    // One step each; true when the step applied and loaded the reaction.
    bool _tryGzip(BaseReaction& rxn, bool query);
    bool _tryMdlct(BaseReaction& rxn, bool query);
    bool _tryZcr(BaseReaction& rxn, bool query);
    bool _tryCml(BaseReaction& rxn, bool query);
    // Whether at most one line remains, as Scanner::isSingleLine tells, and
    // whether the first line holds a '>'; the position stays.
    bool _isSingleLine(bool& arrow);
    // Refuses a text that no reader of the last two steps can take: one
    // line without '>' (no reaction SMILES), or several lines whose first is
    // no rxnfile header.
    void _checkTextNotation(bool single_line, bool arrow);
    void _loadRSmiles(BaseReaction& rxn, bool query);
    void _loadRxnfile(Scanner& scanner, BaseReaction& rxn, bool query);
};

} // namespace tarvic
