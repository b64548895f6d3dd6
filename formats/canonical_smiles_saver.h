// CanonicalSmilesSaver: writes a molecule as the one SMILES text that every
// atom numbering of the same structure gives. Before the ordinary save it
// ranks the atoms by a canonical numbering, drops the stereo that the text
// cannot carry or that symmetry makes meaningless, and renumbers the
// atom-to-atom mapping numbers in canonical order.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/red_black_tree.h"
#include "formats/smiles_saver.h"

namespace tarvic
{

class Molecule;
class Output;

class CanonicalSmilesSaver : public SmilesSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "canonical SMILES saver");

    explicit CanonicalSmilesSaver(Output& output);
    ~CanonicalSmilesSaver();

    // Restores the implicit hydrogens of the molecule's aromatic atoms; it
    // is changed in no other way.
    void saveMolecule(Molecule& mol);

    // Refuses, with the element's error, a molecule whose written aromatic
    // bonds (all in rings) leave an aromatic atom without a valence.
    static void refuseUnreadableAromaticBonds(Molecule& mol);

    // The automorphism search looks for stereo that symmetry makes
    // meaningless. Without it, no stereo is dropped for symmetry.
    bool find_invalid_stereo;

protected:
    LOCAL_POOL_DECLARE();

    Array<int>& _renumbered_aam;
    // Old mapping number to new one; kept across the saves of this writer.
    RedBlackMap<int, int>& _aam_map;
    int _aam_counter;

private:
    static int _takeReadBackHydrogens(Molecule& mol, const Array<int>& ignored);
    // Writes Kekule the aromatic groups the reader would not take back
    // aromatic (their bonds go to `bonds`); returns an atom whose text must
    // be read back to be trusted, or -1.
    static int _kekulizeUnreadableGroups(Molecule& mol, const Array<int>& ignored, Array<int>& bonds);
    void _refuseTextReadBackOtherwise(Molecule& mol, const Array<int>& ignored, const Array<int>& kekulized, int atom);

    // Set on the writer that checks a text read back: it checks nothing
    // itself.
    bool _reading_back;
};

} // namespace tarvic
