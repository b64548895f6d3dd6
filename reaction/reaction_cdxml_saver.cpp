// ReactionCdxmlSaver: object numbering, the fragments, plus signs, arrow,
// scheme step with the atom map, and title of a reaction's CDXML page.
#include "reaction/reaction_cdxml_saver.h"

#include "base/properties_map.h"
#include "base/reusable_variables_pool.h"
#include "interchange/molecule_cdxml_saver.h"
#include "io/output.h"
#include "math/vec2f.h"
#include "math/vec3f.h"
#include "molecule/base_molecule.h"
#include "reaction/base_reaction.h"

namespace tarvic
{

namespace
{

// The corners of the molecule's atoms (x and y of their coordinates, set or
// not), times the scale; a molecule without atoms keeps the given corners.
void getBounds(BaseMolecule& mol, Vec2f& min_corner, Vec2f& max_corner, float scale)
{
    // The first atom sets both corners. Starting from a fixed point such as (0, 0) would stretch
    // the box to the origin: atoms at (2, 3) and (5, 1) give the corners (2, 1) and (5, 3).
    bool first = true;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        const Vec3f& xyz = mol.getAtomXyz(i);
        Vec2f p(xyz.x, xyz.y);
        if (first)
        {
            min_corner = max_corner = p;
            first = false;
        }
        else
        {
            min_corner.min(p);
            max_corner.max(p);
        }
    }
    // Also reached without atoms, so corners that were kept get scaled as well; the callers here
    // pass 1.
    min_corner.scale(scale);
    max_corner.scale(scale);
}

// The union of the bounds of one side's molecules; (0, 0) corners when the
// side is empty.
template <typename Begin, typename Next>
void getSideBounds(BaseReaction& rxn, Begin begin, Next next, Vec2f& min_corner, Vec2f& max_corner)
{
    min_corner = max_corner = Vec2f(0, 0);
    bool first = true;
    // Ends at rxn.end() for either side, so the next passed in has to return that value after the
    // last molecule of its side.
    for (int i = begin(); i != rxn.end(); i = next(i))
    {
        Vec2f lo, hi;
        getBounds(rxn.getBaseMolecule(i), lo, hi, 1.f);
        if (first)
        {
            min_corner = lo;
            max_corner = hi;
            first = false;
        }
        else
        {
            min_corner.min(lo);
            max_corner.max(hi);
        }
    }
}

void getReactantBounds(BaseReaction& rxn, Vec2f& min_corner, Vec2f& max_corner)
{
    getSideBounds(
        rxn, [&]() { return rxn.reactantBegin(); }, [&](int i) { return rxn.reactantNext(i); }, min_corner,
        max_corner);
}

void getProductBounds(BaseReaction& rxn, Vec2f& min_corner, Vec2f& max_corner)
{
    getSideBounds(
        rxn, [&]() { return rxn.productBegin(); }, [&](int i) { return rxn.productNext(i); }, min_corner,
        max_corner);
}

// One "+" halfway across each gap between neighbours of a side, at the
// height of the left one's middle.
template <typename Begin, typename Next>
void addSidePlusses(BaseReaction& rxn, MoleculeCdxmlSaver& saver, int count, Begin begin, Next next)
{
    if (count <= 1)
        return;
    int k = 1;
    // k counts the gaps, one fewer than the molecules. With three molecules the body runs for k =
    // 1 and 2 and stops before the last one, so next(i) names a real neighbour each time.
    for (int i = begin(); i != rxn.end() && k < count; i = next(i), k++)
    {
        Vec2f min1, max1, min2, max2;
        getBounds(rxn.getBaseMolecule(i), min1, max1, 1.f);
        getBounds(rxn.getBaseMolecule(next(i)), min2, max2, 1.f);
        // A left box from (0, 0) to (2, 1) and a right box starting at x = 4 put the sign at (3,
        // 0.5).
        saver.addText(Vec2f((max1.x + min2.x) / 2, (min1.y + max1.y) / 2), "+");
    }
}

// The positive ids of the table as "1 5 9", or an empty text.
void idListText(const Array<int>& ids, Array<char>& out)
{
    out.clear();
    ArrayOutput text(out);
    // Zero entries belong to indices that are not on this side, as _generateCdxmlObjIds leaves
    // them.
    for (int i = 0; i < ids.size(); i++)
        if (ids[i] > 0)
            text.printf("%d ", ids[i]);
    // Each id is printed with a space after it, so the last space is dropped: "1 5 9 " becomes "1
    // 5 9". An empty list ends up as the zero alone, with size 1, which is why _addStep tests for
    // a size above 1.
    if (out.size() > 0)
        out.pop();
    out.push(0);
}

} // namespace

ReactionCdxmlSaver::ReactionCdxmlSaver(Output& output) : _output(output)
{
}

ReactionCdxmlSaver::~ReactionCdxmlSaver()
{
}

void ReactionCdxmlSaver::saveReaction(BaseReaction& rxn)
{
    MoleculeCdxmlSaver saver(_output);
    Array<int> reactant_ids, product_ids;
    ObjArray<Array<int>> atom_ids;
    // Numbers everything before the first element is written, because the fragments, the arrow and
    // the step all have to use the same ids.
    int arrow_id = _generateCdxmlObjIds(rxn, reactant_ids, product_ids, atom_ids);

    saver.beginDocument(nullptr);
    saver.addDefaultFontTable();
    saver.addDefaultColorTable();
    saver.beginPage(nullptr);

    for (int i = rxn.reactantBegin(); i != rxn.reactantEnd(); i = rxn.reactantNext(i))
        saver.saveMoleculeFragment(rxn.getBaseMolecule(i), Vec2f(0, 0), 1.0f, reactant_ids[i], atom_ids[i]);
    for (int i = rxn.productBegin(); i != rxn.productEnd(); i = rxn.productNext(i))
        saver.saveMoleculeFragment(rxn.getBaseMolecule(i), Vec2f(0, 0), 1.0f, product_ids[i], atom_ids[i]);

    _addPlusses(rxn, saver);
    _addArrow(rxn, saver, arrow_id);
    // The scheme element stays open until _closeScheme, so that the step lands inside it; the
    // title has to wait until it is closed.
    _addScheme(saver);
    _addStep(rxn, saver, reactant_ids, product_ids, atom_ids, arrow_id);
    _closeScheme(saver);
    if (rxn.name.size() > 0)
        _addTitle(rxn, saver);

    saver.endPage();
    saver.endDocument();
}

int ReactionCdxmlSaver::_generateCdxmlObjIds(BaseReaction& rxn, Array<int>& reactant_ids, Array<int>& product_ids,
                                             ObjArray<Array<int>>& atom_ids)
{
    // Sized by end() and zeroed, so a pool index can be used directly, and 0 marks a molecule that
    // is not on that side.
    reactant_ids.clear_resize(rxn.end());
    reactant_ids.zerofill();
    product_ids.clear_resize(rxn.end());
    product_ids.zerofill();
    atom_ids.clear();
    // One entry per pool index, also for gaps and catalysts, whose arrays stay empty; numberAtoms
    // relies on the entry being there.
    for (int i = 0; i < rxn.end(); i++)
        atom_ids.push();

    // One counter serves molecules and atoms, so no id repeats. A reactant with two atoms gets 1
    // and its atoms 2 and 3, a product with one atom gets 4 and its atom 5, and the arrow gets 6.
    int id = 1;
    auto numberAtoms = [&](int idx) {
        BaseMolecule& mol = rxn.getBaseMolecule(idx);
        Array<int>& ids = atom_ids[idx];
        // Sized by vertexEnd() and not by the atom count, since atom indices may have gaps; unused
        // indices keep 0.
        ids.clear_resize(mol.vertexEnd());
        ids.zerofill();
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            ids[v] = id++;
    };
    for (int i = rxn.reactantBegin(); i != rxn.reactantEnd(); i = rxn.reactantNext(i))
    {
        reactant_ids[i] = id++;
        numberAtoms(i);
    }
    for (int i = rxn.productBegin(); i != rxn.productEnd(); i = rxn.productNext(i))
    {
        product_ids[i] = id++;
        numberAtoms(i);
    }
    return id;
}

void ReactionCdxmlSaver::_addPlusses(BaseReaction& rxn, MoleculeCdxmlSaver& saver)
{
    addSidePlusses(
        rxn, saver, rxn.reactantsCount(), [&]() { return rxn.reactantBegin(); },
        [&](int i) { return rxn.reactantNext(i); });
    addSidePlusses(
        rxn, saver, rxn.productsCount(), [&]() { return rxn.productBegin(); },
        [&](int i) { return rxn.productNext(i); });
}

void ReactionCdxmlSaver::_addArrow(BaseReaction& rxn, MoleculeCdxmlSaver& saver, int arrow_id)
{
    Vec2f rmin, rmax, pmin, pmax;
    getReactantBounds(rxn, rmin, rmax);
    getProductBounds(rxn, pmin, pmax);

    Vec2f head, tail;
    if (rxn.reactantsCount() > 0 && rxn.productsCount() > 0)
    {
        // With room between the sides the arrow fills the middle half of the gap: reactants ending
        // at x = 4 and products starting at 8 give gap 4, mid 6, tail 5 and head 7. Where the
        // sides touch or overlap it is 2 long around the middle: 8 and 6 give mid 7, tail 6 and
        // head 8, so it still points right.
        float gap = pmin.x - rmax.x;
        float mid = (rmax.x + pmin.x) / 2;
        float tail_x = gap > 0 ? mid - gap / 4 : mid - 1;
        float head_x = gap > 0 ? mid + gap / 4 : mid + 1;
        // Each end takes the middle height of its own side, so the arrow slants when the sides are
        // at different heights.
        tail = Vec2f(tail_x, (rmin.y + rmax.y) / 2);
        head = Vec2f(head_x, (pmin.y + pmax.y) / 2);
    }
    else if (rxn.productsCount() > 0)
    {
        // Products only: an arrow of length 1 that ends 1 before them. Products starting at x = 5
        // give head 4 and tail 3.
        head = Vec2f(pmin.x - 1, (pmin.y + pmax.y) / 2);
        tail = Vec2f(head.x - 1, head.y);
    }
    else if (rxn.reactantsCount() > 0)
    {
        // Reactants only, the mirror case: reactants ending at x = 5 give tail 6 and head 7.
        tail = Vec2f(rmax.x + 1, (rmin.y + rmax.y) / 2);
        head = Vec2f(tail.x + 1, tail.y);
    }
    else
        return;

    POOLED_LOCAL(Array<char>, buf);
    bprintf(buf, "%d", arrow_id);
    PropertiesMap attrs;
    // The same number is written as ReactionStepArrows by _addStep, which ties the step to this
    // graphic.
    attrs.insert("id", buf.ptr());
    attrs.insert("GraphicType", "Line");
    attrs.insert("ArrowType", "FullHead");
    attrs.insert("HeadSize", "1000");
    saver.addGraphic(-1, head, tail, attrs);
}

void ReactionCdxmlSaver::_addScheme(MoleculeCdxmlSaver& saver)
{
    Array<char> name;
    name.readString("scheme", true);
    PropertiesMap attrs;
    // Leaves the element open; each call needs a matching _closeScheme.
    saver.startCurrentElement(-1, name, attrs);
}

void ReactionCdxmlSaver::_closeScheme(MoleculeCdxmlSaver& saver)
{
    saver.endCurrentElement();
}

void ReactionCdxmlSaver::_addStep(BaseReaction& rxn, MoleculeCdxmlSaver& saver, const Array<int>& reactant_ids,
                                  const Array<int>& product_ids, const ObjArray<Array<int>>& atom_ids, int arrow_id)
{
    POOLED_LOCAL(Array<char>, buf);
    PropertiesMap attrs;

    idListText(reactant_ids, buf);
    if (buf.size() > 1)
        attrs.insert("ReactionStepReactants", buf.ptr());
    idListText(product_ids, buf);
    if (buf.size() > 1)
        attrs.insert("ReactionStepProducts", buf.ptr());
    bprintf(buf, "%d", arrow_id);
    attrs.insert("ReactionStepArrows", buf.ptr());

    // Each mapped reactant atom paired with the first atom of that number in
    // every product that has one.
    buf.clear();
    {
        ArrayOutput map(buf);
        for (int r = rxn.reactantBegin(); r != rxn.reactantEnd(); r = rxn.reactantNext(r))
        {
            BaseMolecule& mol = rxn.getBaseMolecule(r);
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            {
                int number = rxn.findAamNumber(&mol, v);
                // Atoms without a positive mapping number take no part in the map.
                if (number <= 0)
                    continue;
                for (int p = rxn.productBegin(); p != rxn.productEnd(); p = rxn.productNext(p))
                {
                    // A negative result means that this product has no atom of that number.
                    // Reactant atom id 2 and product atom id 5 sharing a number add "2 5 "; a
                    // second product with that number adds another pair starting with 2.
                    int atom = rxn.findAtomByAAM(p, number);
                    if (atom >= 0)
                        map.printf("%d %d ", atom_ids[r][v], atom_ids[p][atom]);
                }
            }
        }
    }
    // Unlike the id lists, the buffer has no terminating zero yet, so any content means at least
    // one pair. The pop removes the space after the last pair; without pairs neither map attribute
    // is written.
    if (buf.size() > 0)
    {
        buf.pop();
        buf.push(0);
        attrs.insert("ReactionStepAtomMap", buf.ptr());
        attrs.insert("ReactionStepAtomMapManual", buf.ptr());
    }

    Array<char> name;
    name.readString("step", true);
    saver.addCustomElement(-1, name, attrs);
}

void ReactionCdxmlSaver::_addTitle(BaseReaction& rxn, MoleculeCdxmlSaver& saver)
{
    // The title is centred on the span from the left edge of the reactants to the right edge of
    // the products, then moved left by the name's length: a span from 0 to 10 and a name of size
    // 20 give x = 5 - 2 = 3.
    Vec2f rmin, rmax, pmin, pmax;
    getReactantBounds(rxn, rmin, rmax);
    getProductBounds(rxn, pmin, pmax);

    POOLED_LOCAL(Array<char>, text);
    text.copy(rxn.name);
    // The name may be stored with or without its terminating zero; the title text needs one.
    if (text.size() == 0 || text.top() != 0)
        text.push(0);

    // A tenth of a unit to the left per stored character of the name.
    float x = (float)((rmin.x + pmax.x) / 2 - 0.1 * rxn.name.size());
    // One unit beyond the larger top y of the two sides, so the title clears both.
    float y = (rmax.y > pmax.y ? rmax.y : pmax.y) + 1;
    saver.addTitle(Vec2f(x, y), text.ptr());
}

} // namespace tarvic
