// Reaction layout: every molecule drawn, then one line of reactants, plus
// spaces, the arrow space and products, each molecule centred on the
// line's middle.
#include "layout/reaction_layout.h"

#include "layout/molecule_layout.h"
#include "molecule/base_molecule.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

ReactionLayout::ReactionLayout(BaseReaction& reaction, bool smart_layout)
    : bond_length(1.0f), plus_space_factor(1.0f), arrow_space_factor(1.0f), horizontal_gap_factor(0.5f),
      keep_molecule_layouts(false), max_iterations(0), orientation(0), _smart_layout(smart_layout), _reaction(reaction)
{
}

ReactionLayout::~ReactionLayout()
{
}

void ReactionLayout::make()
{
    if (!keep_molecule_layouts)
        for (int i = _reaction.begin(); i != _reaction.end(); i = _reaction.next(i))
        {
            MoleculeLayout layout(_reaction.getBaseMolecule(i), _smart_layout);
            layout.max_iterations = max_iterations;
            layout.orientation = orientation;
            layout.bond_length = bond_length;
            layout.make();
        }

    _arrangement.clear();
    Metalayout::LayoutLine& line = _arrangement.newLine();
    bool first = true;
    for (int i = _reaction.reactantBegin(); i != _reaction.reactantEnd(); i = _reaction.reactantNext(i))
    {
        if (!first)
            _pushSpace(line, plus_space_factor);
        _pushMol(line, i);
        first = false;
    }
    _pushSpace(line, arrow_space_factor);
    first = true;
    for (int i = _reaction.productBegin(); i != _reaction.productEnd(); i = _reaction.productNext(i))
    {
        if (!first)
            _pushSpace(line, plus_space_factor);
        _pushMol(line, i);
        first = false;
    }

    _arrangement.bond_length = bond_length;
    _arrangement.horizontal_gap_factor = horizontal_gap_factor;
    _arrangement.context = this;
    _arrangement.cb_getMol = cb_getMol;
    _arrangement.cb_process = cb_process;
    _arrangement.prepare();
    _arrangement.scaleSz();
    _arrangement.calcContentSize();
    _arrangement.process();
}

void ReactionLayout::_pushMol(Metalayout::LayoutLine& line, int idx)
{
    Metalayout::LayoutItem& item = line.items.push();
    item.type = 0;
    item.fragment = true;
    item.id = idx;
    Metalayout::getBoundRect(item.min, item.max, _reaction.getBaseMolecule(idx));
}

void ReactionLayout::_pushSpace(Metalayout::LayoutLine& line, float width)
{
    Metalayout::LayoutItem& item = line.items.push();
    item.type = 1;
    item.fragment = false;
    item.scaled_size.set(width, 0);
}

BaseMolecule& ReactionLayout::cb_getMol(int id, void* context)
{
    return static_cast<ReactionLayout*>(context)->_reaction.getBaseMolecule(id);
}

void ReactionLayout::cb_process(Metalayout::LayoutItem& item, const Vec2f& pos, void* context)
{
    if (!item.fragment)
        return;
    // The molecule's own extent is centred in its item box: on the line's
    // middle, and across the box's width when the box was widened to one
    // bond length (a single atom sits in the middle of its square).
    ReactionLayout& layout = *static_cast<ReactionLayout*>(context);
    Vec2f extent;
    extent.diff(item.max, item.min);
    extent.scale(layout._arrangement.getScaleFactor());
    Vec2f q(pos.x + (item.scaled_size.x - extent.x) / 2, pos.y - extent.y / 2);
    layout._arrangement.adjustMol(layout.cb_getMol(item.id, context), item.min, q);
}

} // namespace tarvic
