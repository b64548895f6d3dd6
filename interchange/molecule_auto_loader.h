// MoleculeAutoLoader: reads one molecule or query molecule from bytes whose
// notation is not declared (gzip, MDLCT, Zcm, CML, InChI, SMILES or a
// chemical name, an SD record or molfile) and hands them to the one reader
// that fits, with only the options that reader has.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "base/properties_map.h"
#include "interchange/auto_loader_input.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;
class Scanner;

class MoleculeAutoLoader : public AutoLoaderInput<MoleculeAutoLoader>
{
private:
    // Before the scratch member properties, which it binds.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule auto loader");

    // Reads the caller's scanner from its current position; not owned.
    explicit MoleculeAutoLoader(Scanner& scanner);
    // An owned scanner over the array's bytes or the zero-terminated text,
    // which must outlive the loader.
    explicit MoleculeAutoLoader(const Array<char>& arr);
    explicit MoleculeAutoLoader(const char* str);

    // Sets the molecule's ignore-bad-valence flag from ignore_bad_valence
    // after every successful load.
    void loadMolecule(Molecule& mol);
    void loadQueryMolecule(QueryMolecule& mol);

    // Decodes an MDLCT block (each molfile line as a length byte 0..90 and
    // its characters, ending after "M  END" or "$END MOL") into molfile text.
    // The scanner's position is restored in every case.
    static bool tryMDLCT(Scanner& scanner, Array<char>& out);
    // The rest of the stream, inflated when it starts with the gzip magic,
    // followed by a zero byte.
    static void readAllDataToString(Scanner& scanner, Array<char>& out);

    // Options, false after construction.
    StereocentersOptions stereochemistry_options;
    bool ignore_cistrans_errors;
    bool ignore_closing_bond_direction_mismatch;
    bool ignore_noncritical_query_features;
    bool treat_x_as_pseudoatom;
    bool skip_3d_chirality;
    bool force_chiral_flag;
    bool ignore_bad_valence;

    // Data items of the SD record read by the last load, in file order;
    // empty after any other kind of input.
    PropertiesMap& properties;

private:
    void _init();
    void _loadMolecule(BaseMolecule& mol, bool query);

    // One step each; true when the step applied and loaded the molecule.
    bool _tryGzip(Molecule& mol);
    bool _tryMdlct(BaseMolecule& mol, bool query);
    bool _tryZcm(Molecule& mol);
    bool _tryCml(BaseMolecule& mol, bool query);
    void _loadSingleLine(BaseMolecule& mol, bool query);
    void _loadSdRecord(BaseMolecule& mol, bool query);
    void _loadMolfile(Scanner& scanner, BaseMolecule& mol, bool query);

    // One MDLCT line of n characters; false when the stream ends before.
    // total is the stream's length, or negative when it is unknown.
    static bool _readMdlctLine(Scanner& scanner, long long total, int n, Array<char>& line);
};

} // namespace tarvic
