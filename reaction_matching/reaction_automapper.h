// ReactionAutomapper: atom-to-atom mapping numbers for a reaction (a product
// atom and the reactant atom it comes from share a positive number) and the
// reacting-centre marks of its bonds brought into agreement with the
// numbers. AAMCancellationWrapper runs a scope under a cancellation handler
// of its own and gives the session its previous handler back.
#pragma once

#include <memory>

#include "base/array.h"
#include "base/auto_ptr.h"
#include "base/exception.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class BaseReaction;
class CancellationHandler;

class ReactionAutomapper
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "Reaction automapper");

    // What happens to the numbers a reaction already carries.
    enum
    {
        // Every atom gets the newly found number or 0.
        MODE_DISCARD = 0,
        // Numbered atoms keep theirs; only unnumbered ones receive one.
        MODE_KEEP = 1,
        // The numbers seed the searches, then all are rewritten.
        MODE_ALTER = 2
    };

    // The reaction is read and rewritten in place; it must outlive the
    // mapper.
    explicit ReactionAutomapper(BaseReaction& reaction);
    ~ReactionAutomapper();

    ReactionAutomapper(const ReactionAutomapper&) = delete;
    ReactionAutomapper& operator=(const ReactionAutomapper&) = delete;

    // Switches of the atom comparison, set before a call.
    bool ignore_charges;
    bool ignore_valence;
    bool ignore_isotopes;
    bool ignore_radicals;
    AromaticityOptions aromaticity_options;

    // Every judged bond whose mark is 0 or contradicts the numbers gets the
    // code the numbers imply; numbers without a partner atom on the other
    // side become 0. With with_unmapped, bonds with an unnumbered end are
    // judged too.
    void correctReactingCenters(bool with_unmapped);

    // The session's handler taken at the start of the last mapping (null
    // when none): the searches absorb a failure only when it reports
    // cancellation.
    CancellationHandler* getCancellationHandler() const;

private:
    // The unit tests drive the mapping check with each flag set.
    friend class ReactionAutomapperTestPeer;

    // Derives each bond's code (2 unchanged, 4 made or broken, 8 order
    // changed) from the numbers, judges the marks against it and, by the
    // flags, replaces contradicted marks or takes back the numbers of
    // reactant bonds that contradict a nonzero mark. True when no judged
    // bond contradicts its mark.
    bool _checkAtomMapping(bool fix_centers, bool drop_numbers, bool with_unmapped);

    CancellationHandler* _cancellation;
    BaseReaction& _sourceReaction;
    AutoPtr<BaseReaction> _workingCopy;
    Array<int> _usedNumbers;
    int _bestMappedCount;
    int _bestNewNumbers;
    int _bestFruitless;
    int _mappingMode;
};

// Installs a handler (null allowed) for the calling session while it lives,
// and then installs the handler the session had before again. The session
// owns the given handler from construction on.
class AAMCancellationWrapper
{
public:
    explicit AAMCancellationWrapper(CancellationHandler* handler);
    ~AAMCancellationWrapper();

    AAMCancellationWrapper(const AAMCancellationWrapper&) = delete;
    AAMCancellationWrapper& operator=(const AAMCancellationWrapper&) = delete;

    // Puts the previous handler back and destroys the one installed until
    // then.
    void reset();

private:
    std::unique_ptr<CancellationHandler> _prevHandler;
    bool _installed;
};

} // namespace tarvic
