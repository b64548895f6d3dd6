// Row-by-row calls of the core over the structures of a SMILES file, as the
// SQL functions make them without an index: the aromatization of a target
// as matching does it, a substructure, SMARTS, exact and similarity match,
// the canonical SMILES and the similarity fingerprint. Per call, the
// processor time per row (microseconds) of the rows with an exocyclic
// double bond on an atom written aromatic (c(=O), c=N, n(=O)...), of the
// other rows and of all of them, as lines "call class rows us-per-row".
// Aromatic spellings exercise the aromatization's Kekule step: for the NCI
// set of Debian's rdkit-data, write them first with bench/spelling_pairs.py
// (its second column).
//
//   row_functions_bench SMILES_FILE [CALL [ROUNDS [CLASS]]]
//   row_functions_bench SMILES_FILE dump
//   row_functions_bench SMILES_FILE shuffle [ORDERS]
//
// CALL is one of the names above ("arom", "sub", "smarts", "exact", "sim",
// "cansmiles", "fingerprint") or "all" (the default); each row runs ROUNDS
// times (default 3). CLASS "exo" or "other" runs only those rows. Under
// callgrind, count only the timed calls: --toggle-collect='*timedCalls*'.
// bench/row_functions_compare.py runs two builds of this program side by
// side.
//
// dump prints what the calls answer, "kind<TAB>row<TAB>answer" per line, to
// compare two builds: the bond orders and hydrogens of the aromatized row,
// its canonical SMILES, fingerprints, index record (compact record,
// fingerprint, formula, mass, component hashes), the matches of the timed
// queries and, with each row that has an exocyclic double bond taken as the
// query, its substructure, exact and tautomer matches over all rows.
// shuffle prints each structure with its atoms in ORDERS (default 3) seeded
// random orders, its written aromatic bonds kept, one line each.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "formats/smiles_saver.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

namespace
{

struct Call
{
    const char* name;
    const char* type; // search type for sulvoSetupMatch, or null
    const char* query;
    const char* options;
};

const Call CALLS[] = {
    {"arom", nullptr, nullptr, nullptr},
    {"sub", "SUB", "c1ccccc1", ""},
    {"smarts", "SMARTS", "[#7;R]", ""},
    {"exact", "EXACT", "O=C1C=CC=CN1", ""},
    {"sim", "SIM", "Oc1ccc2ccccc2c1", "tanimoto"},
    {"cansmiles", nullptr, nullptr, nullptr},
    {"fingerprint", nullptr, nullptr, nullptr},
};

double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

bool load(const std::string& smiles, Molecule& mol)
{
    try
    {
        BufferScanner scanner(smiles.c_str());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// Whether an atom with a written aromatic bond also has a double bond off
// its rings. Rows that cannot be read count as without.
bool hasExocyclicDouble(const std::string& smiles)
{
    Molecule mol;
    if (!load(smiles, mol))
        return false;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
    {
        if (mol.getBondOrder(e) != 2 || mol.getBondTopology(e) == 1)
            continue;
        const Edge& edge = mol.getEdge(e);
        for (int end : {edge.beg, edge.end})
        {
            const Vertex& vertex = mol.getVertex(end);
            for (int i = vertex.neiBegin(); i != vertex.neiEnd(); i = vertex.neiNext(i))
                if (mol.getBondOrder(vertex.neiEdge(i)) == 4)
                    return true;
        }
    }
    return false;
}

// The aromatized row's bond orders and implicit hydrogens, in index order.
std::string aromatized(const std::string& smiles)
{
    Molecule mol;
    if (!load(smiles, mol))
        return "ERR:cannot read";
    try
    {
        vorzo_core::aromatizeForMatching(mol);
    }
    catch (Exception& e)
    {
        return std::string("ERR:") + e.message();
    }
    std::string text;
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        text += (char)('0' + mol.getBondOrder(e));
    text += ' ';
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        text += std::to_string(mol.getImplicitH_NoThrow(v, -1)) + ",";
    return text;
}

void runRow(const Call& call, const std::string& row)
{
    int length = 0;
    if (strcmp(call.name, "arom") == 0)
    {
        Molecule mol;
        if (load(row, mol))
        {
            try
            {
                vorzo_core::aromatizeForMatching(mol);
            }
            catch (Exception&)
            {
            }
        }
    }
    else if (strcmp(call.name, "cansmiles") == 0)
        sulvoSMILES(row.data(), (int)row.size(), 1);
    else if (strcmp(call.name, "fingerprint") == 0)
        sulvoFingerprint(row.data(), (int)row.size(), "sim", &length);
    else
        sulvoMatchTarget(row.data(), (int)row.size());
}

// The timed part: every row of one class, rounds times each; its
// processor time is added to seconds.
__attribute__((noinline)) void timedCalls(const Call& call, const std::vector<std::string>& rows, int rounds,
                                          double& seconds)
{
    double start = cpuSeconds();
    for (const std::string& row : rows)
        for (int r = 0; r < rounds; r++)
            runRow(call, row);
    seconds += cpuSeconds() - start;
}

bool setUp(const Call& call)
{
    if (call.type == nullptr || sulvoSetupMatch(call.type, call.query, call.options) == 1)
        return true;
    fprintf(stderr, "%s: the query is refused: %s\n", call.name, vorzoGetError());
    return false;
}

void runCall(const Call& call, const std::vector<std::string> (&rows)[2], int rounds, const char* only_class)
{
    if (!setUp(call))
        return;
    // A few rows first, so that the pools and caches are warm.
    for (size_t i = 0; i < rows[0].size() && i < 20; i++)
        runRow(call, rows[0][i]);
    const char* names[2] = {"exo", "other"};
    double seconds = 0;
    size_t calls = 0;
    for (int c = 0; c < 2; c++)
    {
        if (only_class != nullptr && strcmp(only_class, names[c]) != 0)
            continue;
        double class_seconds = 0;
        timedCalls(call, rows[c], rounds, class_seconds);
        size_t class_calls = rows[c].size() * rounds;
        printf("%s %s %zu %.3f\n", call.name, names[c], rows[c].size(),
               class_calls ? class_seconds / class_calls * 1e6 : 0.0);
        seconds += class_seconds;
        calls += class_calls;
    }
    if (only_class == nullptr)
        printf("%s all %zu %.3f\n", call.name, calls / rounds, calls ? seconds / calls * 1e6 : 0.0);
    fflush(stdout);
}

std::string hex(const char* data, int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < length; i++)
    {
        text += digits[(data[i] >> 4) & 15];
        text += digits[data[i] & 15];
    }
    return text;
}

std::string orNull(const char* text)
{
    return text != nullptr ? text : "NULL";
}

// The index record the core prepares of the row.
std::string indexRecord(const std::string& row)
{
    vorzoSetIndexRecordData(0, row.data(), (int)row.size());
    int prepared = sulvoIndexProcessSingleRecord();
    if (prepared != 1)
        return "not prepared " + std::to_string(prepared);
    const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
    int id, cmf_length, xyz_length, fp_length, sim_bits;
    float mass;
    sulvoIndexReadPreparedMolecule(&id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp, &fp_length,
                                   &fp_sim, &mass, &sim_bits);
    std::string text = hex(cmf, cmf_length) + " " + hex(fp, fp_length) + " " + gross + " " + counted + " " +
                       std::to_string(mass) + " " + std::to_string(sim_bits);
    int count = 0;
    unsigned int hash = 0;
    sulvoGetHash(true, -1, &count, &hash);
    for (int i = 0; i < count; i++)
    {
        int hash_count = 0;
        sulvoGetHash(true, i, &hash_count, &hash);
        text += " " + std::to_string(hash_count) + ":" + std::to_string(hash);
    }
    return text;
}

// The rows the prepared search matches, with -1 and -2 answers named.
std::string matches(const std::vector<std::string>& rows, bool with_score)
{
    std::string text;
    for (size_t i = 0; i < rows.size(); i++)
    {
        int result = sulvoMatchTarget(rows[i].data(), (int)rows[i].size());
        if (result == 0)
            continue;
        text += std::to_string(i + 1);
        if (result != 1)
            text += "(" + std::to_string(result) + ")";
        float score = 0;
        if (with_score && result == 1 && sulvoSimilarityGetScore(&score) == 1)
            text += "=" + std::to_string(score);
        text += ",";
    }
    return text;
}

void dumpMatches(const char* kind, const char* type, const std::string& query, const char* options, size_t label,
                 const std::vector<std::string>& rows)
{
    std::string answer = sulvoSetupMatch(type, query.c_str(), options) == 1 ? matches(rows, strcmp(type, "SIM") == 0)
                                                                             : "refused";
    printf("%s\t%zu\t%s\n", kind, label, answer.c_str());
}

void dump(const std::vector<std::string>& rows)
{
    for (size_t i = 0; i < rows.size(); i++)
    {
        const std::string& row = rows[i];
        int length = 0;
        printf("arom\t%zu\t%s\n", i + 1, aromatized(row).c_str());
        printf("cansmiles\t%zu\t%s\n", i + 1, orNull(sulvoSMILES(row.data(), (int)row.size(), 1)).c_str());
        for (const char* type : {"sim", "sub", "sub-tau", "full"})
        {
            const char* fp = sulvoFingerprint(row.data(), (int)row.size(), type, &length);
            printf("fingerprint %s\t%zu\t%s\n", type, i + 1, fp != nullptr ? hex(fp, length).c_str() : "NULL");
        }
        printf("record\t%zu\t%s\n", i + 1, indexRecord(row).c_str());
    }
    for (const Call& call : CALLS)
        if (call.type != nullptr)
            dumpMatches(call.name, call.type, call.query, call.options, 0, rows);
    for (size_t i = 0; i < rows.size(); i++)
    {
        if (!hasExocyclicDouble(rows[i]))
            continue;
        dumpMatches("query sub", "SUB", rows[i], "", i + 1, rows);
        dumpMatches("query exact", "EXACT", rows[i], "", i + 1, rows);
        dumpMatches("query tautomer", "EXACT", rows[i], "TAU", i + 1, rows);
        dumpMatches("query sim", "SIM", rows[i], "tanimoto", i + 1, rows);
    }
}

// The structure with its atoms in a random order, written as read (its
// aromatic bonds aromatic); empty where it cannot be read or written.
std::string shuffled(const std::string& smiles, std::mt19937& random)
{
    Molecule mol;
    if (!load(smiles, mol))
        return "";
    Array<int> atoms;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        atoms.push(v);
    for (int i = atoms.size() - 1; i > 0; i--)
        std::swap(atoms[i], atoms[(int)(random() % (unsigned)(i + 1))]);
    try
    {
        Molecule copy;
        copy.makeSubmolecule(mol, atoms, nullptr, 0);
        Array<char> out;
        ArrayOutput output(out);
        SmilesSaver(output).saveMolecule(copy);
        return std::string(out.ptr(), out.size());
    }
    catch (Exception&)
    {
        return "";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s SMILES_FILE [CALL [ROUNDS [CLASS]]] | dump | shuffle [ORDERS]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> lines;
    if (!bench::readLines(argv[1], lines))
        return 1;
    const char* only = argc > 2 ? argv[2] : "all";
    std::vector<std::string> all;
    for (const std::string& line : lines)
        all.push_back(bench::firstWord(line));
    if (strcmp(only, "shuffle") == 0)
    {
        int orders = argc > 3 ? atoi(argv[3]) : 3;
        std::mt19937 random(12345);
        for (const std::string& row : all)
            for (int k = 0; k < orders; k++)
                printf("%s\n", shuffled(row, random).c_str());
        return 0;
    }
    int rounds = argc > 3 ? atoi(argv[3]) : 3;
    if (rounds < 1)
        rounds = 1;
    const char* only_class = argc > 4 ? argv[4] : nullptr;

    vorzo_session_id session = vorzoAllocateSessionID();
    vorzoSetSessionID(session);
    vorzoSetContext(0);
    setDatabaseDefaults();
    if (strcmp(only, "dump") == 0)
    {
        vorzoIndexBegin();
        dump(all);
        vorzoIndexEnd();
        vorzoReleaseSessionID(session);
        return 0;
    }

    std::vector<std::string> rows[2];
    for (const std::string& row : all)
        rows[hasExocyclicDouble(row) ? 0 : 1].push_back(row);
    bool found = false;
    for (const Call& call : CALLS)
        if (strcmp(only, "all") == 0 || strcmp(only, call.name) == 0)
        {
            runCall(call, rows, rounds, only_class);
            found = true;
        }
    vorzoReleaseSessionID(session);
    if (!found)
    {
        fprintf(stderr, "unknown call %s\n", only);
        return 2;
    }
    return 0;
}
