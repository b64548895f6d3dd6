// ReactionAutoLoader: reads one reaction or query reaction from bytes whose
// notation is not declared (gzip, an rxnfile in MDLCT form, Zcr, reaction
// CML, reaction SMILES on one line, else an rxnfile) and hands them to the
// one reader that fits, with only the options that reader has.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "molecule/molecule_stereocenters.h"
#include "molecule/structure_limits.h"

namespace tarvic
{

class BaseReaction;
class QueryReaction;
class Reaction;
class Scanner;

class ReactionAutoLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction auto loader");

    // Reads the caller's scanner from its current position; not owned.
    explicit ReactionAutoLoader(Scanner& scanner);
    // An owned scanner over the array's bytes or the zero-terminated text,
    // which must outlive the loader.
    explicit ReactionAutoLoader(const Array<char>& arr);
    explicit ReactionAutoLoader(const char* str);
    ~ReactionAutoLoader();

    ReactionAutoLoader(const ReactionAutoLoader&) = delete;
    ReactionAutoLoader& operator=(const ReactionAutoLoader&) = delete;

    void loadReaction(Reaction& rxn);
    void loadQueryReaction(QueryReaction& rxn);

    // Gzip layers unwrapped at most, and the bytes all layers of one value
    // may inflate to together: what one structure within the size limit
    // takes, so that a short value cannot fill the memory.
    static constexpr int MAX_GZIP_DEPTH = 4;
    static constexpr int MAX_INFLATED_SIZE = MAX_STRUCTURE_INFLATED_BYTES;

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
    void _loadRSmiles(BaseReaction& rxn, bool query);
    void _loadRxnfile(Scanner& scanner, BaseReaction& rxn, bool query);

    // Reads n bytes into buf and seeks back; false when fewer remain.
    bool _peek(int n, char* buf);

    Scanner* _scanner;
    bool _own_scanner;
    // Gzip layers already unwrapped around this loader's input.
    int _gzip_depth;
    // Bytes the enclosing gzip layers inflated to.
    int _inflated_before;
};

} // namespace tarvic
