// ReactionLayout: a reaction's molecules laid out, then the reactants and the
// products arranged in one line with room for the plus signs and the arrow,
// at one common scale.
#pragma once

#include "layout/metalayout.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;

class ReactionLayout
{
public:
    ReactionLayout(BaseReaction& reaction, bool smart_layout);
    ~ReactionLayout();
    ReactionLayout(const ReactionLayout&) = delete;
    ReactionLayout& operator=(const ReactionLayout&) = delete;

    void make();

    static BaseMolecule& cb_getMol(int id, void* context);
    // Centres the item's molecule vertically on the line's middle.
    static void cb_process(Metalayout::LayoutItem& item, const Vec2f& pos, void* context);

    float bond_length;
    float plus_space_factor;  // the room for a plus sign, in final units
    float arrow_space_factor; // the room for the arrow
    float horizontal_gap_factor;
    bool keep_molecule_layouts; // only scale and arrange the molecules
    // Handed to every molecule layout; 0 leaves the refinement unbounded
    // (each of its passes still polls the session's time limit).
    int max_iterations;
    int orientation;

private:
    void _pushMol(Metalayout::LayoutLine& line, int idx);
    void _pushSpace(Metalayout::LayoutLine& line, float width);

    bool _smart_layout;
    BaseReaction& _reaction;
    Metalayout _arrangement;
};

} // namespace tarvic
