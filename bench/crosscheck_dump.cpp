// Cross-check dump: what the toolkit computes for each structure of a
// SMILES file, one tab-separated line per structure, for comparison with
// another toolkit's figures (bench/crosscheck_compare.py). Not a test: it
// prints figures and the rates of each step at the end (on stderr).
//
//   crosscheck_dump dump SMILES_FILE [SDF_OUT [V3000_SDF_OUT]]
//     Per structure: id, load status, atoms, bonds, heavy atoms, aromatic
//     atoms after aromatization, Hill formula, molecular weight,
//     monoisotopic mass, canonical SMILES, whether it reads back to itself,
//     whether a copy in reversed atom order gives the same text, the
//     stereocentre and cis-trans counts, InChI, InChIKey, and the round
//     trips through V2000 and V3000 molfiles (written as the molfile
//     conversion writes them: laid out first when there is stereo), CMF and
//     Zcm (the canonical SMILES of what is read back against the
//     original's). SDF_OUT gets a V2000 record per structure, laid out and
//     marked as the highlighting outputs draw, so that the InChI library and
//     another toolkit can be run on our own molfiles; V3000_SDF_OUT a V3000
//     record per structure as the molfile conversion writes it.
//
//   crosscheck_dump canonical SMILES_FILE
//     Per structure: id and canonical SMILES (or ERR:message), for the same
//     structures spelled by another program.
//
//   crosscheck_dump match QUERY_FILE SMILES_FILE
//     Each query line is "smarts TEXT" or "query TEXT"; every query runs
//     over all targets as the search core runs it (aromatized target,
//     neighbourhood counters, setQuery, find). Prints the hits per query and
//     the hit target ids ("hits<TAB>query<TAB>count<TAB>id,id,...").
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "bench/smiles_dump.h"
#include "descriptors/molecule_gross_formula.h"
#include "descriptors/molecule_mass.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"
#include "interchange/inchi_wrapper.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molfile_layout.h"
#include "matching/molecule_neighbourhood_counters.h"
#include "matching/molecule_substructure_matcher.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const int HYDROGEN = 1;     // atomic number
const int ATOM_AROMATIC = 1; // getAtomAromaticity of an aromatic atom

// Seconds and calls of one step, for the rates at the end.
struct StepTime
{
    double seconds = 0;
    long calls = 0;
    long failures = 0;
};

std::map<std::string, StepTime> step_times;
std::vector<std::string> step_order;

// Runs the step, timing it; an error gives "ERR:<message>" as its value.
std::string timed(const char* name, const std::function<std::string()>& step)
{
    if (step_times.find(name) == step_times.end())
        step_order.push_back(name);
    StepTime& time = step_times[name];
    Clock::time_point start = Clock::now();
    std::string value;
    try
    {
        value = step();
    }
    catch (Exception& e)
    {
        value = std::string("ERR:") + e.message();
        time.failures++;
    }
    time.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    time.calls++;
    return value;
}

// Tabs and line breaks in messages would break the columns.
std::string clean(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The buffer's text up to its terminating zero, if it has one.
std::string text(const Array<char>& buffer)
{
    std::string value(buffer.ptr(), buffer.size());
    return value.substr(0, value.find('\0'));
}

void loadSmiles(const std::string& smiles, Molecule& mol)
{
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader loader(scanner);
    loader.loadMolecule(mol);
}


std::string canonicalOfSmiles(const std::string& smiles)
{
    Molecule mol;
    loadSmiles(smiles, mol);
    return bench::coreCanonical(mol);
}

std::string reversedCanonical(Molecule& mol)
{
    Array<int> atoms;
    for (int v = mol.vertexEnd() - 1; v >= 0; v--)
        if (mol.hasVertex(v))
            atoms.push(v);
    Molecule copy;
    copy.makeSubmolecule(mol, atoms, nullptr, 0);
    return bench::coreCanonical(copy);
}


std::string number(double value)
{
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "%.4f", value);
    return buffer;
}

// "same" when the structure read back has the original's canonical SMILES,
// else what it came back as.
std::string verdict(const std::string& expected, const std::string& got)
{
    return got == expected ? "same" : "DIFF:" + got;
}

// The molfile of a copy, drawn first when it has stereo and no coordinates.
std::string molfileText(Molecule& source, int mode, const std::string& name)
{
    Molecule mol;
    mol.clone(source, nullptr, nullptr, 0);
    MolfileLayout::drawStereo(mol);
    mol.name.readString(name.c_str(), true);
    Array<char> out;
    ArrayOutput output(out);
    MolfileSaver saver(output);
    saver.mode = mode;
    saver.saveMolecule(mol);
    return text(out);
}

std::string molfileRoundTrip(Molecule& mol, int mode, const std::string& expected)
{
    std::string written = molfileText(mol, mode, "");
    Molecule back;
    BufferScanner scanner(written.c_str(), (int)written.size());
    MolfileLoader loader(scanner);
    loader.loadMolecule(back);
    return verdict(expected, bench::coreCanonical(back));
}

// The compact record as the index writes it: of the aromatized molecule.
std::string cmfRoundTrip(Molecule& source, const std::string& expected)
{
    Molecule mol;
    mol.clone(source, nullptr, nullptr, 0);
    MoleculeAromatizer::aromatizeBonds(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    Array<char> out;
    {
        ArrayOutput output(out);
        CmfSaver saver(output);
        saver.saveMolecule(mol);
    }
    Molecule back;
    BufferScanner scanner(out.ptr(), out.size());
    CmfLoader loader(scanner);
    loader.loadMolecule(back);
    return verdict(expected, bench::coreCanonical(back));
}

std::string zcmRoundTrip(Molecule& mol, const std::string& expected)
{
    Array<char> out;
    {
        ArrayOutput output(out);
        ZcmSaver saver(output);
        saver.saveMolecule(mol);
    }
    Molecule back;
    BufferScanner scanner(out.ptr(), out.size());
    ZcmLoader loader(scanner);
    loader.loadMolecule(back);
    return verdict(expected, bench::coreCanonical(back));
}

int heavyAtoms(Molecule& mol)
{
    int count = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getAtomNumber(v) != HYDROGEN)
            count++;
    return count;
}

int aromaticAtoms(Molecule& mol)
{
    int count = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        if (mol.getAtomAromaticity(v) == ATOM_AROMATIC)
            count++;
    return count;
}

const char* const EMPTY_RECORD = "%s\n  crosscheck\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n";

// A V2000 record laid out in 2D and marked, named by id.
void writeSdfRecord(Molecule& source, const std::string& id, FILE* sdf)
{
    std::string record = timed("layout+molfile", [&]() {
        Molecule mol;
        mol.clone(source, nullptr, nullptr, 0);
        MolfileLayout::draw(mol);
        mol.name.readString(id.c_str(), true);
        Array<char> out;
        ArrayOutput output(out);
        MolfileSaver saver(output);
        saver.mode = MolfileSaver::MODE_2000;
        saver.saveMolecule(mol);
        return text(out);
    });
    if (record.compare(0, 4, "ERR:") == 0)
    {
        // An empty record keeps the ids of the file in step.
        fprintf(sdf, EMPTY_RECORD, id.c_str());
        return;
    }
    fprintf(sdf, "%s$$$$\n", record.c_str());
}

// A V3000 record as the molfile conversion writes it, named by id.
void writeV3000Record(Molecule& source, const std::string& id, FILE* sdf)
{
    std::string record = timed("v3000 record", [&]() { return molfileText(source, MolfileSaver::MODE_3000, id); });
    if (record.compare(0, 4, "ERR:") == 0)
        fprintf(sdf, EMPTY_RECORD, id.c_str());
    else
        fprintf(sdf, "%s$$$$\n", record.c_str());
}

struct Entry
{
    std::string id;
    std::string smiles;
};

void readEntries(const char* path, std::vector<Entry>& entries)
{
    std::vector<std::string> lines;
    if (!bench::readLines(path, lines))
        return;
    for (size_t i = 0; i < lines.size(); i++)
    {
        const std::string& line = lines[i];
        size_t end = line.find_first_of(" \t");
        Entry entry;
        entry.smiles = line.substr(0, end);
        if (end != std::string::npos)
        {
            size_t start = line.find_first_not_of(" \t", end);
            if (start != std::string::npos)
                entry.id = line.substr(start, line.find_first_of(" \t", start) - start);
        }
        if (entry.id.empty())
            entry.id = std::to_string(i + 1);
        entries.push_back(entry);
    }
}

const char* const COLUMNS[] = {"id",          "status",  "atoms",     "bonds",      "heavy",     "aromatic",
                               "formula",     "weight",  "mono",      "cansmiles",  "reread",    "reversed",
                               "stereo",      "cistrans", "inchi",    "inchikey",   "v2000",     "v3000",
                               "cmf",         "zcm",     "smiles"};

void dumpOne(const Entry& entry, FILE* sdf, FILE* sdf3000)
{
    std::vector<std::string> row;
    row.push_back(entry.id);
    Molecule mol;
    std::string status = timed("load", [&]() {
        loadSmiles(entry.smiles, mol);
        return std::string("ok");
    });
    row.push_back(clean(status));
    if (status != "ok")
    {
        for (size_t i = row.size(); i < sizeof(COLUMNS) / sizeof(COLUMNS[0]) - 1; i++)
            row.push_back("");
        row.push_back(entry.smiles);
        std::string line;
        for (size_t i = 0; i < row.size(); i++)
            line += (i > 0 ? "\t" : "") + row[i];
        printf("%s\n", line.c_str());
        for (FILE* file : {sdf, sdf3000})
            if (file != nullptr)
                fprintf(file, EMPTY_RECORD, entry.id.c_str());
        return;
    }

    row.push_back(std::to_string(mol.vertexCount()));
    row.push_back(std::to_string(mol.edgeCount()));
    row.push_back(std::to_string(heavyAtoms(mol)));
    row.push_back(timed("aromatize", [&]() {
        Molecule copy;
        copy.clone(mol, nullptr, nullptr, 0);
        copy.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
        return std::to_string(aromaticAtoms(copy));
    }));
    row.push_back(timed("formula", [&]() {
        Array<char> gross;
        std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(mol);
        MoleculeGrossFormula::toString_Hill(*units, gross, false);
        return text(gross);
    }));
    row.push_back(timed("weight", [&]() { return number(MoleculeMass().molecularWeight(mol)); }));
    row.push_back(timed("mono", [&]() { return number(MoleculeMass().monoisotopicMass(mol)); }));

    std::string cansmiles = timed("cansmiles", [&]() { return bench::coreCanonical(mol); });
    row.push_back(cansmiles);
    bool have_canonical = cansmiles.compare(0, 4, "ERR:") != 0;
    row.push_back(have_canonical ? timed("reread", [&]() { return verdict(cansmiles, canonicalOfSmiles(cansmiles)); })
                                 : "");
    row.push_back(have_canonical ? timed("reversed", [&]() { return verdict(cansmiles, reversedCanonical(mol)); })
                                 : "");
    row.push_back(std::to_string(mol.stereocenters.size()));
    row.push_back(std::to_string(mol.cis_trans.count()));

    std::string inchi = timed("inchi", [&]() {
        InchiWrapper wrapper;
        Array<char> out;
        wrapper.saveMoleculeIntoInchi(mol, out);
        return std::string(out.ptr());
    });
    row.push_back(clean(inchi));
    row.push_back(inchi.compare(0, 4, "ERR:") == 0 ? "" : timed("inchikey", [&]() {
        Array<char> key;
        InchiWrapper::InChIKey(inchi.c_str(), key);
        return std::string(key.ptr());
    }));

    std::string expected = have_canonical ? cansmiles : "";
    row.push_back(clean(timed("v2000", [&]() { return molfileRoundTrip(mol, MolfileSaver::MODE_2000, expected); })));
    row.push_back(clean(timed("v3000", [&]() { return molfileRoundTrip(mol, MolfileSaver::MODE_3000, expected); })));
    row.push_back(clean(timed("cmf", [&]() { return cmfRoundTrip(mol, expected); })));
    row.push_back(clean(timed("zcm", [&]() { return zcmRoundTrip(mol, expected); })));
    row.push_back(entry.smiles);

    std::string line;
    for (size_t i = 0; i < row.size(); i++)
        line += (i > 0 ? "\t" : "") + row[i];
    printf("%s\n", line.c_str());
    if (sdf != nullptr)
        writeSdfRecord(mol, entry.id, sdf);
    if (sdf3000 != nullptr)
        writeV3000Record(mol, entry.id, sdf3000);
}

void printRates()
{
    fprintf(stderr, "%-16s %10s %10s %12s %10s\n", "step", "calls", "failures", "per second", "us each");
    for (const std::string& name : step_order)
    {
        const StepTime& time = step_times[name];
        fprintf(stderr, "%-16s %10ld %10ld %12.0f %10.1f\n", name.c_str(), time.calls, time.failures,
                time.calls / time.seconds, time.seconds / time.calls * 1e6);
    }
}

FILE* openOutput(const char* path, bool& failed)
{
    if (path == nullptr)
        return nullptr;
    FILE* file = fopen(path, "w");
    if (file == nullptr)
    {
        fprintf(stderr, "cannot write %s\n", path);
        failed = true;
    }
    return file;
}

int dump(const char* path, const char* sdf_path, const char* sdf3000_path)
{
    std::vector<Entry> entries;
    readEntries(path, entries);
    if (entries.empty())
        return 1;
    bool failed = false;
    FILE* sdf = openOutput(sdf_path, failed);
    FILE* sdf3000 = openOutput(sdf3000_path, failed);
    if (failed)
    {
        for (FILE* file : {sdf, sdf3000})
            if (file != nullptr)
                fclose(file);
        return 1;
    }
    std::string header;
    for (size_t i = 0; i < sizeof(COLUMNS) / sizeof(COLUMNS[0]); i++)
        header += std::string(i > 0 ? "\t" : "") + COLUMNS[i];
    printf("%s\n", header.c_str());
    for (const Entry& entry : entries)
        dumpOne(entry, sdf, sdf3000);
    for (FILE* file : {sdf, sdf3000})
        if (file != nullptr)
            fclose(file);
    printRates();
    return 0;
}

int canonicalOnly(const char* path)
{
    std::vector<Entry> entries;
    readEntries(path, entries);
    if (entries.empty())
        return 1;
    for (const Entry& entry : entries)
    {
        std::string value = timed("cansmiles", [&]() { return canonicalOfSmiles(entry.smiles); });
        printf("%s\t%s\n", entry.id.c_str(), clean(value).c_str());
    }
    printRates();
    return 0;
}

// Queries as the search core prepares them: read, aromatized, atoms put in
// search order, with their neighbourhood counters.
struct PreparedQuery
{
    std::string text;
    QueryMolecule query;
    MoleculeAtomNeighbourhoodCounters counters;
};

void prepare(const std::string& kind, const std::string& text, PreparedQuery& prepared)
{
    QueryMolecule read;
    BufferScanner scanner(text.c_str(), (int)text.size());
    SmilesLoader loader(scanner);
    if (kind == "smarts")
        loader.loadSMARTS(read);
    else
        loader.loadQueryMolecule(read);
    read.aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
    Array<int> order;
    if (kind == "smarts")
        MoleculeSubstructureMatcher::makeTransposition(read, order);
    else
    {
        MoleculeAtomNeighbourhoodCounters counters;
        counters.calculate(read);
        counters.makeTranspositionForSubstructure(read, order);
    }
    prepared.text = text;
    prepared.query.makeSubmolecule(read, order, nullptr, 0);
    prepared.counters.calculate(prepared.query);
}

bool matchPair(PreparedQuery& prepared, Molecule& target)
{
    MoleculeAtomNeighbourhoodCounters target_counters;
    MoleculeSubstructureMatcher::FragmentMatchCache cache;
    MoleculeSubstructureMatcher matcher(target);
    matcher.highlightMatches = false;
    matcher.fragmentCache = &cache;
    target_counters.calculate(target);
    matcher.setNeiCounters(&prepared.counters, &target_counters);
    matcher.setQuery(prepared.query);
    return matcher.find();
}

int match(const char* query_path, const char* target_path)
{
    std::vector<std::string> query_lines;
    std::vector<Entry> entries;
    if (!bench::readLines(query_path, query_lines))
        return 1;
    readEntries(target_path, entries);

    std::vector<Molecule*> targets;
    std::vector<std::string> ids;
    for (const Entry& entry : entries)
    {
        Molecule* mol = new Molecule();
        try
        {
            loadSmiles(entry.smiles, *mol);
            mol->aromatize(AromaticityOptions(AromaticityOptions::PLAIN));
            targets.push_back(mol);
            ids.push_back(entry.id);
        }
        catch (Exception&)
        {
            delete mol;
        }
    }
    fprintf(stderr, "%zu targets (%zu unreadable)\n", targets.size(), entries.size() - targets.size());

    double seconds = 0;
    long pairs = 0;
    for (const std::string& line : query_lines)
    {
        if (line[0] == '#')
            continue;
        size_t space = line.find(' ');
        std::string kind = line.substr(0, space);
        std::string text = space == std::string::npos ? "" : line.substr(space + 1);
        PreparedQuery prepared;
        try
        {
            prepare(kind, text, prepared);
        }
        catch (Exception& e)
        {
            printf("hits\t%s\tERR:%s\t\n", text.c_str(), clean(e.message()).c_str());
            continue;
        }
        int hits = 0, errors = 0;
        std::string hit_ids;
        Clock::time_point start = Clock::now();
        for (size_t i = 0; i < targets.size(); i++)
        {
            bool hit = false;
            try
            {
                hit = matchPair(prepared, *targets[i]);
            }
            catch (Exception& e)
            {
                errors++;
                fprintf(stderr, "query %s target %s: %s\n", text.c_str(), ids[i].c_str(), e.message());
            }
            if (hit)
            {
                hits++;
                hit_ids += (hit_ids.empty() ? "" : ",") + ids[i];
            }
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        pairs += (long)targets.size();
        printf("hits\t%s\t%d\t%s\n", text.c_str(), hits, hit_ids.c_str());
        if (errors > 0)
            fprintf(stderr, "query %s: %d errors\n", text.c_str(), errors);
    }
    fprintf(stderr, "%ld pairs, %.0f pairs per second\n", pairs, pairs / seconds);
    for (Molecule* mol : targets)
        delete mol;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "dump") == 0)
        return dump(argv[2], argc > 3 ? argv[3] : nullptr, argc > 4 ? argv[4] : nullptr);
    if (argc >= 3 && strcmp(argv[1], "canonical") == 0)
        return canonicalOnly(argv[2]);
    if (argc >= 4 && strcmp(argv[1], "match") == 0)
        return match(argv[2], argv[3]);
    fprintf(stderr,
            "usage: %s dump SMILES_FILE [SDF_OUT [V3000_SDF_OUT]]\n       %s canonical SMILES_FILE\n"
            "       %s match QUERY_FILE SMILES_FILE\n",
            argv[0], argv[0], argv[0]);
    return 2;
}
