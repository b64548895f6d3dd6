// Whether one structure finds itself whatever its spelling: each line of
// the input holds an id, the structure written with aromatic bonds and the
// same structure written Kekule (bench/spelling_pairs.py writes such a file
// with RDKit). For every pair the search core is asked, both ways round:
//   sub text     substructure, query and target as texts (row by row);
//   sub record   substructure against the stored record the index keeps,
//                after the index's fingerprint screening;
//   exact        exact search, text and stored record;
//   tau          substructure with tautomers ("TAU"), text target;
//   exact tau    exact search with tautomers, text target;
//   sim          similarity score of the two spellings (1 expected).
// Once per pair:
//   canonical    one canonical SMILES for both spellings;
//   fingerprint  one fingerprint of every type for both spellings.
// And for each spelling that passes the structure check the index makes
// (a structure the searches refuse is no question):
//   gross can    the canonical SMILES has the structure's gross formula;
//   can fixed    the canonical SMILES of the canonical SMILES is itself;
//   gross mol    the molfile has the structure's gross formula.
// With a SMILES file (one structure a line, a name may follow) the last
// three are asked of each of its structures as well ("file ..."). Prints
// each check's share of pairs found and then every remaining case (check,
// direction, id, the query and the target).
//
//   spelling_check PAIRS_TSV [cases shown per check, default 20] [SMILES_FILE]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/spelling_matches.h"
#include "search_core/sulvo_convert_c.h"

namespace
{

using spelling::Record;

struct Pair
{
    std::string id;
    std::string aromatic;
    std::string kekule;
};

struct Case
{
    std::string id;
    std::string query;
    std::string target;
    std::string note;
};

struct Check
{
    explicit Check(const char* name_) : name(name_)
    {
    }

    const char* name;
    long asked = 0;
    long found = 0;
    std::vector<Case> missed;

    void count(bool hit, const Pair& pair, bool from_aromatic, const char* note = "")
    {
        asked++;
        if (hit)
        {
            found++;
            return;
        }
        const std::string& query = from_aromatic ? pair.aromatic : pair.kekule;
        const std::string& target = from_aromatic ? pair.kekule : pair.aromatic;
        missed.push_back(Case{pair.id, query, target, note});
    }
};

std::vector<Pair> readPairs(const char* path)
{
    std::vector<Pair> pairs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        Pair pair;
        if (std::getline(fields, pair.id, '\t') && std::getline(fields, pair.aromatic, '\t') &&
            std::getline(fields, pair.kekule, '\t'))
            pairs.push_back(pair);
    }
    return pairs;
}

const char* textMatch(const char* type, const std::string& query, const char* options, const std::string& target,
                      bool& hit)
{
    hit = false;
    if (sulvoSetupMatch(type, query.c_str(), options) != 1)
        return "query refused";
    int result = sulvoMatchTarget(target.data(), (int)target.size());
    hit = result == 1;
    return result < 0 ? "target refused" : "";
}

const char* recordMatch(const char* type, const std::string& query, const Record& record, bool& hit)
{
    hit = false;
    if (!record.ok)
        return "record refused";
    if (sulvoSetupMatch(type, query.c_str(), "") != 1)
        return "query refused";
    if (std::string(type) != "EXACT" && !spelling::passesScreening(record))
        return "screened out";
    int result = spelling::matchRecord(record);
    hit = result == 1;
    return result < 0 ? "record not read" : "";
}

// A conversion's text, or "" where it fails.
std::string textOf(const char* result)
{
    return result != nullptr ? std::string(result) : std::string();
}

std::string grossOf(const std::string& text)
{
    return textOf(sulvoGross(text.data(), (int)text.size()));
}

std::string canonicalOf(const std::string& text)
{
    return textOf(sulvoSMILES(text.data(), (int)text.size(), 1));
}

bool sameFingerprints(const std::string& a, const std::string& b)
{
    for (const char* type : {"sim", "sub", "sub-res", "sub-tau", "full"})
    {
        int length = 0;
        const char* fp = sulvoFingerprint(a.data(), (int)a.size(), type, &length);
        if (fp == nullptr)
            return false;
        std::string first(fp, length);
        fp = sulvoFingerprint(b.data(), (int)b.size(), type, &length);
        if (fp == nullptr || first != std::string(fp, length))
            return false;
    }
    return true;
}

struct RoundTrips
{
    explicit RoundTrips(const char* prefix)
        : gross_can(prefix == nullptr ? "gross can" : "file gross can"),
          can_fixed(prefix == nullptr ? "can fixed" : "file can fixed"),
          gross_mol(prefix == nullptr ? "gross mol" : "file gross mol")
    {
    }

    Check gross_can, can_fixed, gross_mol;

    // The text is the pair's aromatic spelling when from_aromatic is set,
    // else its Kekule one; a text that fails the check asks nothing.
    void ask(const Pair& pair, bool from_aromatic)
    {
        const std::string& text = from_aromatic ? pair.aromatic : pair.kekule;
        if (sulvoCheckMolecule(text.data(), (int)text.size()) != nullptr)
            return;
        std::string gross = grossOf(text);
        if (gross.empty())
            return;
        std::string canonical = canonicalOf(text);
        gross_can.count(!canonical.empty() && grossOf(canonical) == gross, pair, from_aromatic,
                        canonical.empty() ? "canonical refused" : "");
        can_fixed.count(!canonical.empty() && canonicalOf(canonical) == canonical, pair, from_aromatic,
                        canonical.empty() ? "canonical refused" : "");
        std::string molfile = textOf(sulvoMolfile(text.data(), (int)text.size()));
        gross_mol.count(!molfile.empty() && grossOf(molfile) == gross, pair, from_aromatic,
                        molfile.empty() ? "molfile refused" : "");
    }
};

// Each structure of a SMILES file, as a pair of one spelling.
std::vector<Pair> readSmiles(const char* path)
{
    std::vector<Pair> structures;
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); number++)
    {
        std::istringstream fields(line);
        Pair pair;
        if (!(fields >> pair.aromatic))
            continue;
        pair.id = std::to_string(number);
        structures.push_back(pair);
    }
    return structures;
}

void report(const Check& check)
{
    double share = check.asked > 0 ? 100.0 * check.found / check.asked : 0;
    printf("%-14s %6ld of %6ld  %7.3f%%  missed %zu\n", check.name, check.found, check.asked, share,
           check.missed.size());
}

void listCases(const Check& check, size_t shown)
{
    for (size_t i = 0; i < check.missed.size() && i < shown; i++)
    {
        const Case& c = check.missed[i];
        printf("  %s  id %s  query %s  target %s%s%s\n", check.name, c.id.c_str(), c.query.c_str(), c.target.c_str(),
               c.note[0] != 0 ? "  " : "", c.note.c_str());
    }
    if (check.missed.size() > shown)
        printf("  %s  ... %zu more\n", check.name, check.missed.size() - shown);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s PAIRS_TSV [cases shown per check] [SMILES_FILE]\n", argv[0]);
        return 2;
    }
    size_t shown = argc > 2 ? (size_t)atoi(argv[2]) : 20;
    std::vector<Pair> pairs = readPairs(argv[1]);
    if (pairs.empty())
    {
        fprintf(stderr, "no pairs in %s\n", argv[1]);
        return 1;
    }

    vorzo_session_id session = spelling::openSession();

    Check sub_text{"sub text"}, sub_record{"sub record"}, exact_text{"exact text"}, exact_record{"exact record"},
        tau{"tau"}, exact_tau{"exact tau"}, sim{"sim"}, canonical{"canonical"}, fingerprint{"fingerprint"};
    RoundTrips round_trips(nullptr), file_round_trips("file");
    vorzoIndexBegin();
    for (const Pair& pair : pairs)
    {
        Record records[2] = {spelling::prepareRecord(pair.kekule), spelling::prepareRecord(pair.aromatic)};
        for (int from_aromatic = 1; from_aromatic >= 0; from_aromatic--)
        {
            const std::string& query = from_aromatic ? pair.aromatic : pair.kekule;
            const std::string& target = from_aromatic ? pair.kekule : pair.aromatic;
            const Record& record = records[from_aromatic ? 0 : 1];
            bool hit;
            const char* note = textMatch("SUB", query, "", target, hit);
            sub_text.count(hit, pair, from_aromatic, note);
            note = recordMatch("SUB", query, record, hit);
            sub_record.count(hit, pair, from_aromatic, note);
            note = textMatch("EXACT", query, "", target, hit);
            exact_text.count(hit, pair, from_aromatic, note);
            note = recordMatch("EXACT", query, record, hit);
            exact_record.count(hit, pair, from_aromatic, note);
            note = textMatch("SUB", query, "TAU", target, hit);
            tau.count(hit, pair, from_aromatic, note);
            note = textMatch("EXACT", query, "TAU", target, hit);
            exact_tau.count(hit, pair, from_aromatic, note);
            note = textMatch("SIM", query, "tanimoto", target, hit);
            float score = 0;
            if (hit)
                sulvoSimilarityGetScore(&score);
            sim.count(hit && score > 0.9999f, pair, from_aromatic, note[0] != 0 ? note : "score below 1");
            round_trips.ask(pair, from_aromatic);
        }
        std::string aromatic_canonical = canonicalOf(pair.aromatic);
        canonical.count(!aromatic_canonical.empty() && aromatic_canonical == canonicalOf(pair.kekule), pair, true,
                        aromatic_canonical.empty() ? "canonical refused" : "");
        fingerprint.count(sameFingerprints(pair.aromatic, pair.kekule), pair, true);
    }
    vorzoIndexEnd();

    size_t structures = 0;
    if (argc > 3)
    {
        std::vector<Pair> file = readSmiles(argv[3]);
        structures = file.size();
        for (const Pair& structure : file)
            file_round_trips.ask(structure, true);
    }

    const Check* checks[] = {&sub_text,
                             &sub_record,
                             &exact_text,
                             &exact_record,
                             &tau,
                             &exact_tau,
                             &sim,
                             &canonical,
                             &fingerprint,
                             &round_trips.gross_can,
                             &round_trips.can_fixed,
                             &round_trips.gross_mol,
                             &file_round_trips.gross_can,
                             &file_round_trips.can_fixed,
                             &file_round_trips.gross_mol};
    printf("%zu pairs, each asked both ways round; canonical and fingerprint once a pair\n", pairs.size());
    if (argc > 3)
        printf("%zu structures in %s (file ...: those that pass the check)\n", structures, argv[3]);
    for (const Check* check : checks)
        report(*check);
    for (const Check* check : checks)
        listCases(*check, shown);
    vorzoReleaseSessionID(session);
    return 0;
}
