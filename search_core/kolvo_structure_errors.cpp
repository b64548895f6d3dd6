// The typed set of reaction structure errors, tested by dynamic type so that
// one handler serves every reaction call.
#include "search_core/kolvo_structure_errors.h"

#include "search_core/core_cancellation.h"

#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "formats/molfile_loader.h"
#include "formats/smiles_loader.h"
#include "graph/graph.h"
#include "graph/skew_symmetric_network.h"
#include "interchange/cml_loader.h"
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
#include "reaction/crf_loader.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/reaction_cml_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/zcr_loader.h"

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

bool isReactionStructureError(const Exception& e)
{
    // Ambiguous aromatic hydrogens come from the structure too, as do the
    // refusals of every reader the format detector may choose (reaction CML
    // with its molecule reader, Zcr with its compact record, gzip) and of the
    // stored record's decoding: without them one such reaction would fail a
    // whole index build or a whole scan. A stop of the session is never the
    // structure's fault, whatever the stopped step raised.
    if (isCancellation(e))
        return false;
    return isOneOf<Scanner::Error, MolfileLoader::Error, Element::Error, Graph::Error, MoleculeStereocenters::Error,
                   MoleculeCisTrans::Error, SmilesLoader::Error, BaseMolecule::Error, DearomatizationsGroups::Error,
                   MoleculePiSystemsMatcher::Error, SkewSymmetricNetwork::Error, RxnfileLoader::Error,
                   RSmilesLoader::Error, Reaction::Error, ReactionAutoLoader::Error, NonUniqueDearomatizationException,
                   ReactionCmlLoader::Error, CmlLoader::Error, ZcrLoader::Error, CrfLoader::Error, CmfLoader::Error,
                   GZipScanner::Error, LzwDecoder::Error, LzwScanner::Error>(e);
}

bool isReactionRecordError(const Exception& e)
{
    return isReactionStructureError(e) || (!isCancellation(e) && isOneOf<CmfSaver::Error, CrfSaver::Error>(e));
}

} // namespace vorzo_core
