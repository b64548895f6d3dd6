// InchiWrapper: molecules to InChI and back, and InChIKeys, through the InChI
// library. Every computing call into the library runs under the process-wide
// inchi_lock (interchange/inchi_library.h).
#pragma once

#include "base/array.h"
#include "base/exception.h"

// The library's records, declared by its header, which only the sources of
// this folder include.
struct tagINCHI_Input;
struct tagInchiAtom;
struct tagINCHIStereo0D;

namespace tarvic
{

class Molecule;

// A structure that came back from the library: atom and 0D stereo records.
struct InchiOutput
{
    const tagInchiAtom* atom;
    const tagINCHIStereo0D* stereo0D;
    short num_atoms;
    short num_stereo0D;
};

// One wrapper per call or per thread: it keeps the texts of its last call.
class InchiWrapper
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "inchi-wrapper");
    // The library refused a word of the option text: the caller's text is at
    // fault, not the molecule.
    TARVIC_DECLARE_ERROR(UnknownOptionError, Error, "inchi-wrapper");

    InchiWrapper();

    // Default options ("-WarnOnEmptyStructure") and empty result texts.
    void clear();
    // Replaces the option text; every '/' becomes '-'.
    void setOptions(const char* opt);
    static const char* version();

    // The InChI of mol, zero-terminated, into inchi; warning, log and auxInfo
    // take the library's texts where it returned them.
    void saveMoleculeIntoInchi(Molecule& mol, Array<char>& inchi);
    // Rebuilds mol (cleared first) from an InChI text.
    void loadMoleculeFromInchi(const char* inchi, Molecule& mol);
    // Rebuilds mol (cleared first) from InChI auxiliary information.
    void loadMoleculeFromAux(const char* aux, Molecule& mol);
    // The 27 key characters and a terminating zero.
    static void InChIKey(const char* inchi, Array<char>& key);

    // The library input of mol; the records live in atoms and stereo, the
    // option text sent in this wrapper, until the next call.
    void generateInchiInput(Molecule& mol, tagINCHI_Input& input, Array<tagInchiAtom>& atoms,
                            Array<tagINCHIStereo0D>& stereo);
    // mol (cleared first) from library records.
    void parseInchiOutput(const InchiOutput& out, Molecule& mol);
    // Pentavalent nitrogen double-bonded to oxygen or sulfur becomes N+ and
    // O- (S-) joined by a single bond.
    static void neutralizeV5Nitrogen(Molecule& mol);

    // The option text the last generateInchiInput sent, zero-terminated.
    const Array<char>& sentOptions() const
    {
        return _sent_options;
    }

    // Message text of the last save or load, zero-terminated.
    Array<char> warning;
    // Log text of the last save or load.
    Array<char> log;
    // Auxiliary information of the last save.
    Array<char> auxInfo;
    // Options handed to the library, '-' in place of every '/'.
    Array<char> options;
    // What defined tetrahedral parities of a loaded InChI become: 1 abs, 2 or,
    // 3 and.
    int tetrahedralStereoMode;

private:
    void _checkLimits(Molecule& mol);
    void _fillAtomRecord(Molecule& mol, int atom, const Array<int>& mapping, tagInchiAtom& record);
    void _addCisTransRecords(Molecule& mol, const Array<int>& mapping, Array<tagINCHIStereo0D>& stereo);
    // The option the molecule's and/or centres add, or null.
    const char* _addStereocentreRecords(Molecule& mol, const Array<int>& mapping, Array<tagINCHIStereo0D>& stereo);
    void _setCisTrans(Molecule& mol, const tagINCHIStereo0D& record);
    void _addStereocentre(Molecule& mol, const tagINCHIStereo0D& record);

    // Writable copies for the library's char* fields.
    Array<char> _sent_options;
    Array<char> _text;
};

} // namespace tarvic
