// The unit tests' access to the enumerator state's private steps: one
// embedding search with a record of every embedding it accepts, the
// hydrogen fold, the simplicity test, the tube lookup, the use counts of
// transformation mode, the cis-trans completion of a product, and the tube
// grid of the product enumerator.
#pragma once

#include <vector>

#include "base/array.h"
#include "molecule/molecule.h"
#include "reaction_matching/reaction_enumerator_state.h"
#include "reaction_matching/reaction_product_enumerator.h"

namespace tarvic
{

class ReactionEnumeratorStateTestPeer
{
public:
    // What an accepted embedding leaves: template atom -> monomer atom,
    // template bond -> monomer bond, and in the branch that goes on, the
    // attachment lists per product template atom and the fragment numbers.
    struct Embedding
    {
        std::vector<int> core_sub;
        std::vector<int> bonds_sub;
        std::vector<std::vector<int>> att_points;
        std::vector<int> fragments_aam;
    };

    // Searches the state's current template on the monomer and records each
    // accepted embedding; the branches are not run on.
    static std::vector<Embedding> embeddings(ReactionEnumeratorState& state, Molecule& monomer)
    {
        std::vector<Embedding> found;
        ReactionEnumeratorState::_Drive drive;
        ReactionEnumeratorState::_SearchRun run;
        state._drive = &drive;
        state._prepareSearch(run, monomer, true);
        while (state._nextMatchProcess(run.ee.ref(), run.reactant, run.monomer))
        {
            Embedding record;
            const int* core_sub = run.ee->getSubgraphMapping();
            for (int v = 0; v < run.reactant.vertexEnd(); v++)
                record.core_sub.push_back(core_sub[v]);
            for (int e = 0; e < state._bonds_mapping_sub.size(); e++)
                record.bonds_sub.push_back(state._bonds_mapping_sub[e]);
            ReactionEnumeratorState* branch = drive.pending_loop.get();
            if (branch != nullptr)
            {
                for (int p = 0; p < branch->_att_points.size(); p++)
                {
                    const Array<int>& points = branch->_att_points[p];
                    record.att_points.emplace_back(points.ptr(), points.ptr() + points.size());
                }
                const Array<int>& numbers = branch->_fragments_aam_array;
                record.fragments_aam.assign(numbers.ptr(), numbers.ptr() + numbers.size());
            }
            drive.pending_loop.free();
            drive.pending_frag.free();
            found.push_back(record);
        }
        state._drive = nullptr;
        return found;
    }

    static void fold(BaseMolecule& molecule, Array<int>* forbidden, Array<int>* kept, Array<int>* mapping)
    {
        ReactionEnumeratorState::_foldHydrogens(molecule, forbidden, kept, mapping);
    }

    static bool simple(ReactionEnumeratorState& state)
    {
        return state._checkForSimplicity();
    }

    static int currentTube(ReactionEnumeratorState& state, const std::vector<int>& placed)
    {
        state._product_monomers.clear();
        for (int monomer : placed)
            state._product_monomers.push(monomer);
        return state._findCurTube();
    }

    // The fragments as a copy of uncleaned, without the parity of bond, and
    // the product the fragment atoms are mapped onto.
    static void completeCisTrans(ReactionEnumeratorState& state, Molecule& product, Molecule& uncleaned, int bond,
                                 Array<int>& frags_mapping)
    {
        state._fragments.clear();
        state._fragments.clone_KeepIndices(uncleaned, 0);
        state._fragments.cis_trans.setParity(bond, 0);
        state._fragments_aam_array.clear_resize(uncleaned.vertexEnd());
        state._fragments_aam_array.zerofill();
        state._completeCisTrans(product, uncleaned, frags_mapping);
    }

    static std::vector<std::vector<int>> tubes(ReactionProductEnumerator& enumerator)
    {
        enumerator._buildTubesGrid();
        std::vector<std::vector<int>> grid;
        for (int t = 0; t < enumerator._tubes_monomers.size(); t++)
        {
            const Array<int>& tube = enumerator._tubes_monomers[t];
            grid.emplace_back(tube.ptr(), tube.ptr() + tube.size());
        }
        return grid;
    }

    // Transformation mode with the given use count per monomer atom.
    static void useCounts(ReactionEnumeratorState& state, const std::vector<int>& counts)
    {
        state.transform_mode = true;
        state._monomer_forbidden_atoms.clear();
        for (int count : counts)
            state._monomer_forbidden_atoms.push(count);
    }
};

} // namespace tarvic
