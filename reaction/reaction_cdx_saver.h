// ReactionCdxSaver: the place of a binary CDX writer for reactions. Writing
// reactions as CDX is not built: every reaction is refused with an error
// and nothing is written.
#pragma once

#include "base/exception.h"

namespace tarvic
{

class Output;
class Reaction;

class ReactionCdxSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction CDX saver");

    explicit ReactionCdxSaver(Output& output);

    ReactionCdxSaver(const ReactionCdxSaver&) = delete;
    ReactionCdxSaver& operator=(const ReactionCdxSaver&) = delete;

    // Always raises; the output is left as it was.
    void saveReaction(Reaction& rxn);

private:
    // The output it was made for; writing is not implemented.
    [[maybe_unused]] Output& _output;
};

} // namespace tarvic
