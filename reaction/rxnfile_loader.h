// RxnfileLoader: reads an MDL rxnfile, V2000 or V3000, into a plain or a
// query reaction; it reads the reaction frame itself and hands every
// molecule to the molfile reader.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class BaseReaction;
class MolfileLoader;
class QueryReaction;
class Reaction;
class Scanner;

class RxnfileLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "RXN loader");

    explicit RxnfileLoader(Scanner& scanner);
    ~RxnfileLoader();

    RxnfileLoader(const RxnfileLoader&) = delete;
    RxnfileLoader& operator=(const RxnfileLoader&) = delete;

    // Clear the reaction and read one rxnfile; nothing after the last
    // molecule block is read. A refused file leaves the molecules read so far.
    void loadReaction(Reaction& reaction);
    void loadQueryReaction(QueryReaction& reaction);

    // The version the first line of an rxnfile declares: 2000 for "$RXN",
    // 3000 for "$RXN V3000", 0 for a line that is no rxnfile header.
    static int headerVersion(const char* line);

    // Handed to the molfile reader of every molecule.
    StereocentersOptions stereochemistry_options;
    bool treat_x_as_pseudoatom;
    bool ignore_noncritical_query_features;
    bool force_chiral_flag;
    bool ignore_bad_valence;

protected:
    // Reads the file; a read past the end of the text becomes the reader's
    // error naming the part in which the text ends.
    void _loadReaction();
    void _readParts();
    void _readRxnHeader();
    void _readCounts2000();
    void _readCounts3000();
    // Block lines of V3000 files; nothing for V2000.
    void _readReactantsHeader();
    void _readReactantsFooter();
    void _readProductsHeader();
    void _readProductsFooter();
    void _readCatalystsHeader();
    void _readCatalystsFooter();
    // The line before every V2000 molfile; nothing for V3000.
    void _readMolHeader();
    void _readMol(MolfileLoader& loader, int idx);
    // Reads one line and refuses it unless it is exactly expected.
    void _expectLine(const char* expected, const char* message);

    Scanner& _scanner;
    BaseReaction* _reaction;
    Reaction* _plain_reaction;
    QueryReaction* _query_reaction;
    bool _v3000;
    // The part being read ("header", "reactants", ...), for that error.
    const char* _part;
    int _n_reactants;
    int _n_products;
    int _n_catalysts;
};

} // namespace tarvic
