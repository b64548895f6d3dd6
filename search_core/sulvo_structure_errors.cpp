// The typed set of molecule structure errors, tested by dynamic type so that
// one handler serves every molecule call.
#include "search_core/sulvo_structure_errors.h"

#include "search_core/core_cancellation.h"

#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "formats/molfile_loader.h"
#include "formats/sdf_loader.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "graph/graph.h"
#include "graph/skew_symmetric_network.h"
#include "interchange/cml_loader.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/molecule_auto_loader.h"
#include "io/gzip_scanner.h"
#include "io/lzw_decoder.h"
#include "io/scanner.h"
#include "molecule/base_molecule.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/dearomatizer.h"
#include "molecule/element.h"
#include "molecule/molecule_cis_trans.h"
#include "molecule/molecule_pi_systems_matcher.h"
#include "molecule/molecule_stereocenters.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
template <typename... Classes>
bool isOneOf(const Exception& e)
{
    return ((dynamic_cast<const Classes*>(&e) != nullptr) || ...);
}
} // namespace

bool isMoleculeStructureError(const Exception& e)
{
    // Ambiguous aromatic hydrogens come from the structure too, as do the
    // refusals of every reader the format detector may choose (CML, InChI,
    // Zcm with its compact record, SD, gzip): without them one such row
    // would fail a whole index build or a whole scan. A stop of the session
    // is never the structure's fault, whatever the stopped step raised: a
    // cancelled build must fail, not skip the rows it was working on.
    if (isCancellation(e))
        return false;
    return isOneOf<Scanner::Error, MolfileLoader::Error, Element::Error, Graph::Error, MoleculeStereocenters::Error,
                   MoleculeCisTrans::Error, SmilesLoader::Error, BaseMolecule::Error, MoleculeAutoLoader::Error,
                   DearomatizationsGroups::Error, MoleculePiSystemsMatcher::Error, SkewSymmetricNetwork::Error,
                   NonUniqueDearomatizationException, CmlLoader::Error, InchiWrapper::Error, ZcmLoader::Error, CmfLoader::Error, SdfLoader::Error, GZipScanner::Error,
                   LzwDecoder::Error, LzwScanner::Error>(e);
}

bool isMoleculeRecordError(const Exception& e)
{
    return isMoleculeStructureError(e) || (!isCancellation(e) && isOneOf<CmfSaver::Error>(e));
}

} // namespace vorzo_core
