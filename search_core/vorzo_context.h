// VorzoContext: the settings under which a core session loads structures,
// prepares index records and runs searches, one object per context id and
// session.
#pragma once

#include "base/exception.h"
#include "base/nullable.h"
#include "base/ptr_array.h"
#include "base/red_black_tree.h"
#include "io/lzw_dict.h"
#include "molecule/molecule_stereocenters.h"
#include "search_core/toolkit_types.h"

namespace tarvic
{
class ReactionAutoLoader;
class RSmilesLoader;
class MoleculeAutoLoader;
class SmilesLoader;
} // namespace tarvic

namespace vorzo_core
{

class VorzoContext
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "vorzo context");

    explicit VorzoContext(int id);
    virtual ~VorzoContext();

    VorzoContext(const VorzoContext&) = delete;
    VorzoContext& operator=(const VorzoContext&) = delete;

    // Registry of the calling thread's session, under one process-wide
    // lock. get creates the context on first use; existing raises when
    // there is none; remove deletes it if present.
    static VorzoContext* get(int id);
    static VorzoContext* existing(int id);
    static void remove(int id);
    static VorzoContext* _get(int id);

    // Back to the defaults of a new context, except the fingerprint layout,
    // the tautomer rules and the mass map, which stay.
    void reset();

    // Reads the three stereo flags; each must be set.
    tarvic::StereocentersOptions getStereocentersOptions() const;

    // Copies the flags a SMILES reader uses into its options. All flags are
    // read before any option changes, so a loader is never left half set.
    void setLoaderSettings(tarvic::SmilesLoader& loader) const;
    void setLoaderSettings(tarvic::RSmilesLoader& loader) const;
    // The reaction reader of any notation also takes treat-x-as-pseudoatom.
    void setLoaderSettings(tarvic::ReactionAutoLoader& loader) const;
    void setLoaderSettings(tarvic::MoleculeAutoLoader& loader) const;

    bool tautomer_rules_ready;
    bool fp_parameters_ready;
    int id;
    tarvic::LzwDict cmf_dict;
    int nthreads;
    int timeout;

    tarvic::Nullable<bool> treat_x_as_pseudoatom;
    tarvic::Nullable<bool> ignore_closing_bond_direction_mismatch;
    tarvic::Nullable<bool> ignore_stereocenter_errors;
    tarvic::Nullable<bool> stereochemistry_bidirectional_mode;
    tarvic::Nullable<bool> stereochemistry_detect_haworth_projection;
    tarvic::Nullable<bool> ignore_cistrans_errors;
    tarvic::Nullable<bool> allow_non_unique_dearomatization;
    tarvic::Nullable<bool> zero_unknown_aromatic_hydrogens;
    tarvic::Nullable<bool> ignore_bad_valence;
    tarvic::Nullable<bool> reject_invalid_structures;

    MoleculeFingerprintParameters fp_parameters;
    // Rule n (1 to 31) in slot n - 1; slots of rules never given are null.
    tarvic::PtrArray<TautomerRule> tautomer_rules;
    tarvic::RedBlackMap<int, double> relative_atomic_mass_map;
};

} // namespace vorzo_core
