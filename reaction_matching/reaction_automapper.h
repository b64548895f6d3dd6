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
#include "base/obj_array.h"
#include "base/red_black_tree.h"
#include "molecule/molecule_arom.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;
class CancellationHandler;
class ReactionMapMatchingData;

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

    // Maps the reaction in place in mode 0, 1 or 2: every product atom and
    // the reactant atom it comes from get one positive number, an atom that
    // cannot be traced 0. Polls the session's cancellation handler; a
    // cancelled session ends the searches quietly with what was found.
    void automap(int mode);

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

    // The numbers product atoms of the working copy have taken, kept by key
    // so that nothing is sized by a number's value; the count of numbers
    // first taken in the current trial; the largest reactant number.
    class _UsedNumbers
    {
    public:
        _UsedNumbers();
        // Forgets every mark and sets the top number.
        void reset(int top);
        // Forgets every mark, keeps the top number.
        void clearMarks();
        bool isUsed(int number) const;
        // True when the number was not marked before.
        bool mark(int number);
        // Every number from 1 to the top is marked (true without any).
        bool allUsed() const;
        int top() const;

        int new_numbers;

    private:
        RedBlackSet<int> _marked;
        int _top;
    };

    // ---- working copy and write-back ----
    void _createReactionCopy(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings);
    void _createMoleculeCopy(int mol_idx, bool reactant, Array<int>& react_mapping,
                             ObjArray<Array<int>>& mol_mappings);
    void _makeInvertMap(const Array<int>& map, Array<int>& inverse);
    void _initMappings(BaseReaction& reaction);
    void _setupReactionInvMap(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings);
    void _setupReactionMap(Array<int>& react_mapping, ObjArray<Array<int>>& mol_mappings);
    void _cleanReactants(BaseReaction& reaction) const;

    // ---- map search ----
    void _createReactionMap();
    void _createPermutations(BaseReaction& reaction, ObjArray<Array<int>>& permutations);
    void _permutation(const Array<int>& indexes, ObjArray<Array<int>>& permutations);
    int _handleWithProduct(const Array<int>& reactant_order, Array<int>& product_mapping, BaseReaction& reaction,
                           int product, ReactionMapMatchingData& data);
    bool _chooseBestMapping(BaseReaction& reaction, Array<int>& product_mapping, int product, int fruitless);

    // ---- passes for fragments met twice ----
    void _considerDissociation();
    void _considerDimerization();
    void _removeUnusedInfo(BaseReaction& reaction, int mol_idx, bool product_side) const;
    void _removeSmallComponents(BaseMolecule& mol) const;
    int _validMapFound(BaseReaction& reaction, int react, int prod, Array<int>& sub_map) const;

    CancellationHandler* _cancellation;
    BaseReaction& _sourceReaction;
    AutoPtr<BaseReaction> _workingCopy;
    _UsedNumbers _usedNumbers;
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
