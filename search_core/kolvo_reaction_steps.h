// The steps every reaction path of the core shares: reading a reaction under
// the settings context's loader options, correcting its reacting-centre
// marks and aromatizing it.
#pragma once

namespace tarvic
{
class BaseReaction;
class QueryReaction;
class Reaction;
class Scanner;
} // namespace tarvic

namespace vorzo_core
{

class VorzoContext;

// One reaction in any notation the core accepts. Every loader flag the
// reader takes must be set in the context; the first unset one fails before
// anything is read.
void loadReaction(const VorzoContext& context, tarvic::Scanner& scanner, tarvic::Reaction& reaction);
void loadQueryReaction(const VorzoContext& context, tarvic::Scanner& scanner, tarvic::QueryReaction& reaction);

// One reaction as loadReaction reads it, then the consistency check of
// every molecule, which raises the structure error of the first bad atom:
// the check the index runs before it stores a reaction, so that every
// search refuses what the index leaves out.
void loadCheckedReaction(const VorzoContext& context, tarvic::Scanner& scanner, tarvic::Reaction& reaction);

// One reaction SMARTS text.
void loadReactionSmarts(const VorzoContext& context, tarvic::Scanner& scanner, tarvic::QueryReaction& reaction);

// Makes the bonds' reacting-centre marks agree with the mapping numbers
// already present, bonds with an unmapped end included; no atom is
// renumbered.
void correctReactingCenters(tarvic::BaseReaction& reaction);

// Assigns mapping numbers with the automatic mapper at its defaults: mode 0
// discards the numbers present, 1 keeps them and numbers only unmapped
// atoms, 2 rewrites all starting from them.
void automapReaction(tarvic::BaseReaction& reaction, int mode);

// Aromatizes every molecule as the searches aromatize what they match:
// written aromatic bonds kekulized, then the plain model (aromatizeForMatching).
void aromatizeReaction(tarvic::BaseReaction& reaction);

} // namespace vorzo_core
