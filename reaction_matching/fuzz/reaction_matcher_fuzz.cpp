// Reads the first line of the input as a reaction SMARTS query (and as a
// reaction SMILES for the exact matcher), the second line as a reaction
// SMILES target, and the bytes after it as 32-bit reacting-centre marks:
// first on the query's bonds, then on the target's, then as exact-change
// flags of query atoms. Both are aromatized as the search core prepares
// them; the substructure matcher runs with and without the neighbourhood
// counters and map classes, the exact matcher with all flags and with
// ELE, MAS and STE, each under a 1 s timeout. A toolkit error (a refused
// text, the timeout) is allowed; a crash, a sanitizer report, another
// exception type, a hang, a large allocation or answers that differ with
// and without the counters are faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cancellation_handler.h"
#include "base/exception.h"
#include "io/scanner.h"
#include "molecule/molecule_arom.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_exact_matcher.h"
#include "reaction_matching/reaction_neighborhood_counters.h"
#include "reaction_matching/reaction_substructure_matcher.h"

using namespace tarvic;

namespace
{

// Hands out the trailing bytes four at a time.
struct MarkSource
{
    const uint8_t* data;
    size_t left;

    bool next(int& value)
    {
        if (left < 4)
            return false;
        uint32_t word;
        memcpy(&word, data, 4);
        data += 4;
        left -= 4;
        value = (int)word;
        return true;
    }
};

void applyBondMarks(BaseReaction& rxn, MarkSource& marks)
{
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
            if (!marks.next(rxn.getReactingCenterArray(i)[e]))
                return;
    }
}

void applyExactChange(QueryReaction& rxn, MarkSource& marks)
{
    for (int i = rxn.begin(); i != rxn.end(); i = rxn.next(i))
    {
        BaseMolecule& mol = rxn.getBaseMolecule(i);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            int value;
            if (!marks.next(value))
                return;
            rxn.getExactChangeArray(i)[v] = value & 1;
        }
    }
}

template <typename R> bool load(const std::string& text, R& rxn, bool smarts)
{
    try
    {
        BufferScanner scanner(text.c_str(), (int)text.size());
        RSmilesLoader loader(scanner);
        loader.smarts_mode = smarts;
        if (rxn.isQueryReaction())
            loader.loadQueryReaction(rxn.asQueryReaction());
        else
            loader.loadReaction(rxn.asReaction());
        rxn.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// 1 match, 0 none, -1 stopped by an error.
int substructure(QueryReaction& query, Reaction& target, bool counters, bool map_classes)
{
    try
    {
        ReactionAtomNeighbourhoodCounters query_counters, target_counters;
        ReactionSubstructureMatcher matcher(target);
        matcher.setQuery(query);
        matcher.use_map_classes = map_classes;
        matcher.highlight_target = true;
        if (counters)
        {
            query_counters.calculate(query);
            target_counters.calculate(target);
            matcher.setNeiCounters(&query_counters, &target_counters);
        }
        return matcher.find() ? 1 : 0;
    }
    catch (Exception&)
    {
        return -1;
    }
}

void exact(Reaction& query, Reaction& target, int flags)
{
    try
    {
        ReactionExactMatcher matcher(query, target);
        matcher.flags = flags;
        matcher.find();
    }
    catch (Exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* first_end = (const uint8_t*)memchr(data, '\n', size);
    if (first_end == nullptr)
        return 0;
    size_t rest = size - (first_end + 1 - data);
    const uint8_t* second_end = (const uint8_t*)memchr(first_end + 1, '\n', rest);
    if (second_end == nullptr)
        second_end = data + size;
    std::string query_text((const char*)data, first_end - data);
    std::string target_text((const char*)first_end + 1, second_end - (first_end + 1));
    MarkSource marks = {second_end < data + size ? second_end + 1 : data + size,
                        second_end < data + size ? (size_t)(data + size - second_end - 1) : 0};

    AutoCancellationHandler timeout(new TimeoutCancellationHandler(1000));

    Reaction target;
    if (!load(target_text, target, false))
        return 0;

    QueryReaction query;
    if (load(query_text, query, true))
    {
        MarkSource query_marks = marks;
        applyBondMarks(query, query_marks);
        applyBondMarks(target, query_marks);
        applyExactChange(query, query_marks);

        for (int map_classes = 0; map_classes < 2; map_classes++)
        {
            int plain = substructure(query, target, false, map_classes != 0);
            int pruned = substructure(query, target, true, map_classes != 0);
            // The counters only prune pairs that cannot fit.
            if (plain >= 0 && pruned >= 0 && plain != pruned)
                abort();
        }
    }

    Reaction plain_query;
    if (load(query_text, plain_query, false))
    {
        MarkSource exact_marks = marks;
        applyBondMarks(plain_query, exact_marks);
        exact(plain_query, target, -1);
        exact(plain_query, target, 7);
    }
    return 0;
}
