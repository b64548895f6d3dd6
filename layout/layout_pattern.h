// PatternLayout: a ring system drawn in advance, with the bond conditions a
// component must meet to take the drawing, and its outline.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/exception.h"
#include "graph/graph.h"
#include "math/vec2f.h"

namespace tarvic
{

class PatternLayout : public Graph
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule");

    struct PatternAtom
    {
        Vec2f pos;
    };

    // Bond condition: 1 to 4 the bond can have that order (single, double,
    // triple, aromatic), 5 single or double, 6 single or aromatic, 7 double
    // or aromatic, anything else no condition; parity the cis-trans parity a
    // bond with one must have.
    struct PatternBond
    {
        int type;
        int parity;
    };

    PatternLayout();
    ~PatternLayout() override;

    int addAtom(float x, float y);
    int addBond(int beg, int end, int type);
    int addOutlinePoint(float x, float y);

    const PatternAtom& getAtom(int idx) const
    {
        return _atoms[idx];
    }
    const PatternBond& getBond(int idx) const
    {
        return _bonds[idx];
    }
    const Array<Vec2f>& getOutline() const
    {
        return _outline;
    }
    // Whether the atom lies on the outline (is one of its points); the
    // other atoms are drawn inside the ring system.
    bool isOnOutline(int idx) const;

    void setName(const char* name);
    const char* getName() const;

    // Sum of the atoms' Morgan codes (coefficient 3, 7 rounds).
    void calcMorganCode();
    int64_t morganCode() const
    {
        return _morgan_code;
    }
    // A component drawn from a fixed pattern counts as fixed.
    bool isFixed() const
    {
        return _fixed;
    }

private:
    Array<PatternAtom> _atoms;
    Array<PatternBond> _bonds;
    Array<Vec2f> _outline;
    Array<char> _name;
    int64_t _morgan_code;
    bool _fixed;
};

} // namespace tarvic
