// Metalayout: drawn molecules placed side by side in lines at one common
// scale, known only through an item per molecule and two callbacks.
#pragma once

#include "base/exception.h"
#include "base/obj_array.h"
#include "base/reusable_obj_array.h"
#include "math/vec2f.h"

namespace tarvic
{

class BaseMolecule;

class Metalayout
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "metalayout");

    struct LayoutItem
    {
        LayoutItem()
            : type(0), id(0), fragment(false), over(false), explicit_vertical_offset(false), vertical_offset(0)
        {
        }
        void clear()
        {
            fragment = false;
            over = false;
            explicit_vertical_offset = false;
        }

        int type; // 0 a molecule, 1 an empty space
        int id;   // the owner's number of the molecule
        bool fragment;
        bool over;
        bool explicit_vertical_offset;
        float vertical_offset;
        Vec2f min, max;
        Vec2f scaled_size; // for a space: its width and 0
    };

    class LayoutLine
    {
    public:
        LayoutLine();
        ~LayoutLine();
        void clear();

        ObjArray<LayoutItem> items;
        float height;
        float width;
    };

    Metalayout();
    ~Metalayout();

    // Removes every line; the line objects stay for reuse.
    void clear();
    bool isEmpty() const;
    LayoutLine& newLine();

    // Measures the average bond length and sets the scale factor.
    void prepare();
    float getAverageBondLength() const
    {
        return _average_bond_length;
    }
    float getScaleFactor() const
    {
        return _scale_factor;
    }
    const Vec2f& getContentSize() const
    {
        return _content_size;
    }
    void scaleSz();
    void calcContentSize();
    // Hands every item its place, the lines running downwards from y = 0.
    void process();

    // Moves and scales mol so that its point min lands on pos.
    void adjustMol(BaseMolecule& mol, const Vec2f& min, const Vec2f& pos);

    static void getBoundRect(Vec2f& min, Vec2f& max, BaseMolecule& mol);
    static float getTotalMoleculeBondLength(BaseMolecule& mol);
    static float getTotalMoleculeClosestDist(BaseMolecule& mol);

    void* context;
    void (*cb_process)(LayoutItem& item, const Vec2f& pos, void* context);
    BaseMolecule& (*cb_getMol)(int id, void* context);
    float horizontal_gap_factor;
    float vertical_gap_factor;
    float bond_length;

private:
    BaseMolecule& _molecule(const LayoutItem& item);

    Vec2f _content_size;
    float _average_bond_length;
    float _scale_factor;
    ReusableObjArray<LayoutLine> _lines;
};

} // namespace tarvic
