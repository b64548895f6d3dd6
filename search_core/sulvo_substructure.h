// SulvoSubstructure: the substructure and SMARTS searcher of a molecule
// search context: one prepared query with its options, matched against
// targets given as text or as stored compact records, with the query's
// screening fingerprint and its need for coordinates.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/obj.h"
#include "formats/cmf_loader.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"

namespace tarvic
{
class Scanner;
}

namespace vorzo_core
{

class VorzoContext;

class SulvoSubstructure
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "substructure");

    explicit SulvoSubstructure(VorzoContext& context);

    SulvoSubstructure(const SulvoSubstructure&) = delete;
    SulvoSubstructure& operator=(const SulvoSubstructure&) = delete;

    // Options back to their defaults, then the words "AFF" or "CONF" with
    // their RMS limit and "RES", in any order and letter case; false for any
    // other word or a second 3D word. A null text keeps the defaults.
    bool parse(const char* options);

    // A query in any notation the format detector reads, aromatized as the
    // targets are (aromatizeForMatching: written aromatic bonds the model
    // does not confirm get their Kekule orders).
    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& buffer);
    void loadQuery(const char* text);
    // A SMARTS query: never aromatized, never matched through pi-systems.
    void loadSMARTS(tarvic::Scanner& scanner);
    void loadSMARTS(const tarvic::Array<char>& buffer);
    void loadSMARTS(const char* text);

    // A target text: aromatized as the index records are, then checked.
    void loadTarget(tarvic::Scanner& scanner);
    void loadTarget(const tarvic::Array<char>& buffer);
    void loadTarget(const char* text);
    bool matchLoadedTarget();

    // A stored record, decoded with the context's dictionary (stereo data
    // skipped when the query has none), with its coordinates when given.
    bool matchBinary(tarvic::Scanner& cmf, tarvic::Scanner* xyz);
    bool matchBinary(const tarvic::Array<char>& cmf, const tarvic::Array<char>* xyz);
    // Coordinates for the target the last binary match decoded.
    void loadBinaryTargetXyz(tarvic::Scanner& xyz);

    bool needCoords();
    // fingerprintSize() bytes, built on the first request after each load.
    const unsigned char* getQueryFingerprint();

    // The last matched target with its matched atoms and bonds highlighted.
    void getHighlightedTarget(tarvic::Array<char>& out);
    void getHighlightedTarget_Smiles(tarvic::Array<char>& out);

    // 0 none, 1 affine ("AFF"), 2 conformation ("CONF").
    int mode_3d;
    float rms_limit;
    // Highlighted output restores the target's own bond orders.
    bool keep_bond_orders;
    // Whether a match marks the target's matched atoms and bonds for
    // getHighlightedTarget (on unless a caller never asks for them).
    bool highlight_matches;

private:
    void _checkQueryCoordinates(tarvic::QueryMolecule& query);
    void _setQuery(tarvic::QueryMolecule& query, const tarvic::Array<int>& order);
    void _prepareTarget(bool aromatize);
    void _initStereoFlags();
    static void _clearRSiteCisTrans(tarvic::QueryMolecule& query);

    VorzoContext* _context;
    tarvic::Molecule _target;
    tarvic::QueryMolecule _query;
    tarvic::Array<int> _target_bond_orders;
    tarvic::Array<unsigned char> _query_fp;

public:
    // Match through the pi-systems of the target ("RES").
    bool resonance;

private:
    tarvic::MoleculeAtomNeighbourhoodCounters _target_counters;
    tarvic::MoleculeAtomNeighbourhoodCounters _query_counters;
    // What each target's matcher would work out from the query again.
    tarvic::MoleculeSubstructureMatcher::QueryPreparation _query_preparation;
    tarvic::MoleculeSubstructureMatcher::FragmentMatchCache _fragment_cache;
    tarvic::Obj<tarvic::CmfLoader> _cmf_loader;
    bool _query_has_cistrans;
    bool _query_has_stereocenters;
    bool _query_fp_ready;
    bool _query_extra_ready;
    bool _query_preparation_ready;
};

} // namespace vorzo_core
