// MolfileLayout: coordinates for a molecule or a reaction that is written as
// a molfile or rxnfile without any. These files carry stereo only through
// the drawing (wedges for stereocentres and allenes, the sides of the
// substituents for double bonds), so a drawing is made before writing, and
// marked so that it states no more than the structure does.
#pragma once

namespace tarvic
{

class BaseMolecule;
class BaseReaction;

class MolfileLayout
{
public:
    // Lays out a molecule that has stereo (stereocentres, cis-trans bonds or
    // allenes) but no coordinates, then marks the drawing; any other
    // molecule is left as it is. True when it drew.
    static bool drawStereo(BaseMolecule& mol);
    // The same for a reaction: all of it is laid out when one of its
    // molecules has stereo but no coordinates.
    static bool drawStereo(BaseReaction& rxn);

    // Lays the molecule or the reaction out whatever it has, then marks the
    // drawing. A molecule whose drawing misstates some of its stereo (a
    // trans double bond drawn cis in a large ring, a wedge readers part on)
    // is drawn again by the smart layout.
    static void draw(BaseMolecule& mol);
    static void draw(BaseReaction& rxn);

    // After a layout: wedges from the stereocentres and allenes, chosen so
    // that every reader takes the centre's configuration from them where
    // the drawing allows, and the "either" mark on every double bond that
    // could carry a configuration the molecule does not define, so that no
    // reader takes one from where the layout happened to put the
    // substituents. The number of stereocentres and cis-trans bonds the
    // drawing does not state.
    static int markDrawing(BaseMolecule& mol);

    static bool hasStereo(BaseMolecule& mol);
};

} // namespace tarvic
