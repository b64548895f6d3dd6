// The molecule indexing calls of the core's C interface: single-record
// preparation, the read-back of the prepared record, the hashes, the two
// counting calls and the settings check of the molecule calls.
#include "base/reusable_variables_pool.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/convert_common.h"
#include "search_core/sulvo_context.h"
#include "search_core/sulvo_core.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/sulvo_index.h"
#include "search_core/sulvo_structure_errors.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;
using namespace vorzo_core;

namespace vorzo_core
{

// Throws unless both contexts are selected and both reader options hold a value. Callers run it
// ahead of the reader, so a missing setting is reported before any structure is read.
void _sulvoCheckPseudoAndCBDM(VorzoCore& core)
{
    if (core.vorzo_context == nullptr)
        throw VorzoError("context not set");
    if (core.sulvo_context == nullptr)
        throw VorzoError("context not set");
    // The test is for a value being present, not for which value it is. The null test on
    // vorzo_context has to come first, because the pointer is dereferenced here.
    if (!core.vorzo_context->treat_x_as_pseudoatom.hasValue())
        throw VorzoError("treat_x_as_pseudoatom option not set");
    if (!core.vorzo_context->ignore_closing_bond_direction_mismatch.hasValue())
        throw VorzoError("ignore_closing_bond_direction_mismatch option not set");
}

// Turns a missing molecule context into an exception, so callers can use the reference without a
// test of their own; inside a framed call the exception becomes that call's failure value.
SulvoContext& sulvoContext(VorzoCore& core)
{
    if (core.sulvo_context == nullptr)
        throw VorzoError("context not set");
    return *core.sulvo_context;
}

} // namespace vorzo_core

namespace
{
// The pointer is set by sulvoIndexProcessSingleRecord before the preparation itself runs, so
// non-null means that a preparation was begun. Callers read the record after that call has
// returned 1.
SulvoIndex& preparedRecord(VorzoCore& self)
{
    if (self.prepared_sulvo_index == nullptr)
        throw VorzoError("no molecule record has been prepared");
    return *self.prepared_sulvo_index;
}

// The molecule of a structure text with the reader's default options.
template <typename Count>
int countOf(const char* structure, int length, Count count)
{
    // The frame turns whatever the reader throws into -1, which cannot be mistaken for a count,
    // since an empty molecule gives 0.
    return vorzoFrame(-1, [&](VorzoCore&) {
        POOLED_LOCAL(Molecule, mol);
        BufferScanner scanner(structure, length);
        // The loader gets none of the context's settings, unlike the loaders of the search and
        // mass calls, so the session's reader options do not change the count.
        MoleculeAutoLoader loader(scanner);
        loader.loadMolecule(mol);
        return count(mol);
    });
}
} // namespace

extern "C" int sulvoIndexProcessSingleRecord(void)
{
    return vorzoFrame(-1, [](VorzoCore& self) {
        BufferScanner scanner(self.index_record_data.ref());
        // prepare wants an output to write to; the bytes are dropped here because the caller
        // fetches the results through sulvoIndexReadPreparedMolecule.
        NullOutput output;
        try
        {
            // One index object is built on the first call and reused for later records. The
            // context and skip_calculate_fp are handed over in this branch alone, so changing that
            // flag afterwards does not reach an existing object through this call, whereas
            // defer_coding below is copied on every call.
            if (self.sulvo_index.get() == nullptr)
            {
                VorzoContext& context = self.context();
                self.sulvo_index.create();
                self.sulvo_index->init(context);
                self.sulvo_index->skip_calculate_fp = self.skip_calculate_fp;
            }
            self.prepared_sulvo_index = self.sulvo_index.get();
            // Cleared before the work starts and set again after prepare has returned, so a record
            // that is rejected or fails does not leave an earlier one standing as deferred.
            self.deferred_record = nullptr;
            self.prepared_sulvo_index->defer_coding = self.defer_coding;
            // One structure's work, under the context's time limit: a
            // timeout fails the call, it says nothing about the row.
            CallTimeLimit limit(self);
            self.prepared_sulvo_index->prepare(scanner, output, nullptr);
            if (self.defer_coding)
                self.deferred_record = self.prepared_sulvo_index;
            return 1;
        }
        catch (Exception& e)
        {
            // Separates an error about the molecule from a failure of the call: anything else is
            // rethrown to the frame and gives -1, while a rejected molecule can still end as 0
            // with a warning.
            if (!isMoleculeRecordError(e))
                throw;
            // Read only for a rejected row; an unset flag fails the call.
            if (self.context().reject_invalid_structures.get())
                throw;
            self.setWarning(e.message());
            return 0;
        }
    });
}

extern "C" int sulvoIndexReadPreparedMolecule(int* id, const char** cmf, int* cmf_length, const char** xyz,
                                              int* xyz_length, const char** gross, const char** counted_elements,
                                              const char** fp, int* fp_length, const char** fp_sim, float* mass,
                                              int* sim_bits_count)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        // Throws before any result is written when no record has been prepared.
        SulvoIndex& record = preparedRecord(self);
        int fp_size = self.context().fp_parameters.fingerprintSize();
        // A record whose fingerprint was skipped still hands out fp_size
        // readable bytes.
        record.makeReadable(fp_size);
        // The id comes from the session's record data and not from the prepared record; it is the
        // one result the caller may decline with a null pointer.
        if (id != nullptr)
            *id = self.index_record_data_id;
        *cmf = record.getCmf().ptr();
        *cmf_length = record.getCmf().size();
        *xyz = record.getXyz().ptr();
        *xyz_length = record.getXyz().size();
        *gross = record.getGrossString();
        *counted_elements = record.getCountedElementsString();
        *fp = (const char*)record.getFingerprint();
        *fp_length = fp_size;
        *fp_sim = record.getFingerprint_Sim_Str();
        *mass = record.getMolecularMass();
        *sim_bits_count = record.getFpSimilarityBitsCount();
        return 1;
    });
}

extern "C" int sulvoGetHash(bool for_index, int index, int* count, unsigned int* hash)
{
    return vorzoFrame(-2, [&](VorzoCore& self) {
        // Both sources hold the same element type, so the lookup below serves either one. The
        // pointer refers to the owner's array and copies nothing.
        const ReusableObjArray<SulvoExact::HashElement>* hashes;
        if (for_index)
            hashes = &preparedRecord(self).getHash();
        else
        {
            // The exact search object belongs to the context and exists whatever search is set up,
            // so the session's search type decides whether its query hashes may be read.
            if (self.sulvo_search_type != SULVO_SEARCH_EXACT)
                throw VorzoError("Hash is valid only for exact search type");
            hashes = &sulvoContext(self).exact.getQueryHash();
        }
        // Gives the number of distinct hashes, not of components. Components hashing to A, B, A
        // are stored as (A, 2) and (B, 1), so -1 reports 2 and index 0 reports count 2 with hash
        // A. The hash result is left untouched here.
        if (index == -1)
        {
            *count = hashes->size();
            return 1;
        }
        // The array's own index error: its objects past size() are built
        // and would not refuse the index themselves.
        if (index < 0 || index >= hashes->size())
            throw ArrayError("invalid index %d (size=%d)", index, hashes->size());
        // The stored hash is a signed int; the cast below keeps its bits, so -1 is handed out as
        // 4294967295.
        const SulvoExact::HashElement& element = (*hashes)[index];
        *count = element.count;
        *hash = (unsigned int)element.hash;
        return 1;
    });
}

extern "C" int sulvoGetAtomCount(const char* structure, int length)
{
    // The structure is read afresh by each counting call; asking for atoms and then bonds parses
    // the text twice.
    return countOf(structure, length, [](Molecule& mol) { return mol.vertexCount(); });
}

extern "C" int sulvoGetBondCount(const char* structure, int length)
{
    return countOf(structure, length, [](Molecule& mol) { return mol.edgeCount(); });
}
