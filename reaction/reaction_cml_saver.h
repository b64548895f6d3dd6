// ReactionCmlSaver: a reaction as CML: frame lines written here around the
// molecule elements the CML writer prints for each member.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Output;
class Reaction;

class ReactionCmlSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction CML saver");

    // The output must outlive the saver.
    explicit ReactionCmlSaver(Output& output);

    ReactionCmlSaver(const ReactionCmlSaver&) = delete;
    ReactionCmlSaver& operator=(const ReactionCmlSaver&) = delete;

    // No terminating zero; on an error the output holds what was written
    // before it, which the caller discards.
    void saveReaction(Reaction& rxn);

    // Leaves out the XML declaration and the cml lines.
    bool omit_cml_wrapper;

private:
    Output& _output;
};

} // namespace tarvic
