// VorzoContext: per-session registry, defaults and loader settings.
#include "search_core/vorzo_context.h"

#include "base/os_sync.h"
#include "base/thread_safe_static_obj.h"
#include "base/tlscont.h"
#include "formats/smiles_loader.h"
#include "interchange/molecule_auto_loader.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/rsmiles_loader.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
// The options the SMILES readers of molecules and reactions share.
template <typename Loader>
void setSmilesOptions(const VorzoContext& context, Loader& loader)
{
    bool closing = context.ignore_closing_bond_direction_mismatch.get();
    StereocentersOptions stereo = context.getStereocentersOptions();
    bool cistrans = context.ignore_cistrans_errors.get();
    bool valence = context.ignore_bad_valence.get();

    loader.ignore_closing_bond_direction_mismatch = closing;
    loader.stereochemistry_options = stereo;
    loader.ignore_cistrans_errors = cistrans;
    loader.ignore_bad_valence = valence;
}

// One list of contexts per session; one lock for every registry operation
// of every session.
_SessionLocalContainer<PtrArray<VorzoContext>> context_registry;
ThreadSafeStaticObj<OsLock> context_registry_lock;

int findContext(PtrArray<VorzoContext>& list, int id)
{
    for (int i = 0; i < list.size(); i++)
        if (list[i]->id == id)
            return i;
    return -1;
}
} // namespace

VorzoContext::VorzoContext(int context_id)
    : tautomer_rules_ready(false), fp_parameters_ready(false), id(context_id), fp_parameters()
{
    reset();
    treat_x_as_pseudoatom.setName("treat-x-as-pseudoatom");
    ignore_closing_bond_direction_mismatch.setName("ignore-closing-bond-direction-mismatch");
    ignore_stereocenter_errors.setName("ignore-stereocenter-errors");
    stereochemistry_bidirectional_mode.setName("stereochemistry-bidirectional-mode");
    stereochemistry_detect_haworth_projection.setName("stereochemistry-detect-haworth-projection");
    ignore_cistrans_errors.setName("ignore-cistrans-errors");
    allow_non_unique_dearomatization.setName("allow-non-unique-dearomatization");
    zero_unknown_aromatic_hydrogens.setName("zero-unknown-aromatic-hydrogens");
    ignore_bad_valence.setName("ignore-bad-valence");
    reject_invalid_structures.setName("reject-invalid-structures");
}

VorzoContext::~VorzoContext()
{
}

VorzoContext* VorzoContext::get(int context_id)
{
    OsLocker locker(context_registry_lock.ref());
    PtrArray<VorzoContext>& list = context_registry.getLocalCopy();
    int i = findContext(list, context_id);
    if (i >= 0)
        return list[i];
    return list.add(new VorzoContext(context_id));
}

VorzoContext* VorzoContext::existing(int context_id)
{
    VorzoContext* context = _get(context_id);
    if (context == nullptr)
        throw Error("context #%d not found", context_id);
    return context;
}

void VorzoContext::remove(int context_id)
{
    OsLocker locker(context_registry_lock.ref());
    PtrArray<VorzoContext>& list = context_registry.getLocalCopy();
    int i = findContext(list, context_id);
    if (i >= 0)
        list.remove(i);
}

VorzoContext* VorzoContext::_get(int context_id)
{
    OsLocker locker(context_registry_lock.ref());
    PtrArray<VorzoContext>& list = context_registry.getLocalCopy();
    int i = findContext(list, context_id);
    return i >= 0 ? list[i] : nullptr;
}

void VorzoContext::reset()
{
    // A dictionary with entries is emptied by a fresh init before it is
    // marked uninitialised, so that no entry of the last session is saved
    // again. An empty one needs only the mark.
    if (cmf_dict.getSize() > 0)
        cmf_dict.init(256, 16);
    cmf_dict.reset();
    nthreads = 0;
    timeout = 60000;
    tautomer_rules_ready = false;
    fp_parameters_ready = false;
    treat_x_as_pseudoatom.reset();
    ignore_closing_bond_direction_mismatch.reset();
    ignore_stereocenter_errors.reset();
    stereochemistry_bidirectional_mode.reset();
    stereochemistry_detect_haworth_projection.reset();
    ignore_cistrans_errors.reset();
    allow_non_unique_dearomatization.reset();
    zero_unknown_aromatic_hydrogens.reset();
    ignore_bad_valence.reset();
    reject_invalid_structures.reset();
}

StereocentersOptions VorzoContext::getStereocentersOptions() const
{
    StereocentersOptions options;
    options.ignore_errors = ignore_stereocenter_errors.get();
    options.bidirectional_mode = stereochemistry_bidirectional_mode.get();
    options.detect_haworth_projection = stereochemistry_detect_haworth_projection.get();
    return options;
}

void VorzoContext::setLoaderSettings(SmilesLoader& loader) const
{
    setSmilesOptions(*this, loader);
}

void VorzoContext::setLoaderSettings(RSmilesLoader& loader) const
{
    setSmilesOptions(*this, loader);
}

void VorzoContext::setLoaderSettings(ReactionAutoLoader& loader) const
{
    bool pseudoatom = treat_x_as_pseudoatom.get();
    setSmilesOptions(*this, loader);
    loader.treat_x_as_pseudoatom = pseudoatom;
}

void VorzoContext::setLoaderSettings(MoleculeAutoLoader& loader) const
{
    bool pseudo = treat_x_as_pseudoatom.get();
    bool closing = ignore_closing_bond_direction_mismatch.get();
    StereocentersOptions stereo = getStereocentersOptions();
    bool cistrans = ignore_cistrans_errors.get();
    bool valence = ignore_bad_valence.get();

    loader.treat_x_as_pseudoatom = pseudo;
    loader.ignore_closing_bond_direction_mismatch = closing;
    loader.stereochemistry_options = stereo;
    loader.ignore_cistrans_errors = cistrans;
    loader.ignore_bad_valence = valence;
}

} // namespace vorzo_core
