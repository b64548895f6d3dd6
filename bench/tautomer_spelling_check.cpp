// Whether the tautomer searches answer alike whatever the spelling of the
// query and of the target. Each line of the input (bench/tautomer_spellings.py
// writes it with RDKit) holds an id, the expected answer, a name and the
// spellings of two structures A and B (aromatic, Kekule, and the same from
// other atom orders, so other Kekule forms). Every spelling of A is asked
// against every spelling of B and, where A and B differ, every spelling of
// B against every spelling of A:
//   sub tau text       substructure with tautomers ("TAU"), text target;
//   sub tau record     the same against the stored record the index keeps,
//                      after the index's "sub-tau" fingerprint screening;
//   exact tau text     exact search with tautomers, text target;
//   exact tau record   the same against the stored record, after the
//                      index's gross formula preselection.
// Prints per check the answers as expected, those not, the refusals and
// the records the screening dropped that the match accepts; then the cases
// whose answer hangs on the spelling (some spellings give the expected
// answer, others not), and the first failures of each check.
//
//   tautomer_spelling_check SPELLINGS_TSV [failures shown per check, default 20]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/spelling_matches.h"

namespace
{

using spelling::Record;

struct Case
{
    std::string id;
    int expected = 1;
    std::string name;
    std::vector<std::string> a;
    std::vector<std::string> b;
};

struct Failure
{
    std::string id;
    std::string query;
    std::string target;
    std::string note;
};

struct Check
{
    Check(const char* name_, const char* type_, bool record_) : name(name_), type(type_), record(record_)
    {
    }

    const char* name;
    const char* type;
    bool record;
    long asked = 0;
    long as_expected = 0;
    long refused = 0;
    long screened_wrongly = 0;
    long spelling_dependent = 0;
    std::vector<Failure> failures;
    // The case ids and directions whose answer hangs on the spelling.
    std::vector<std::string> dependent;
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

std::vector<Case> readCases(const char* path)
{
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        Case c;
        std::string expected, a, b;
        if (std::getline(fields, c.id, '\t') && std::getline(fields, expected, '\t') &&
            std::getline(fields, c.name, '\t') && std::getline(fields, a, '\t') && std::getline(fields, b, '\t'))
        {
            c.expected = atoi(expected.c_str());
            c.a = words(a);
            c.b = words(b);
            cases.push_back(c);
        }
    }
    return cases;
}

// One answer: 1 found, 0 not, negative refused; screened is set where the
// index would not have asked the record.
int answer(const Check& check, const std::string& target, const Record& record, bool& screened)
{
    screened = false;
    if (!check.record)
        return spelling::matchText(target);
    if (!record.ok)
        return -1;
    bool exact = std::string(check.type) == "EXACT";
    screened = exact ? !spelling::passesTautomerGross(record) : !spelling::passesScreening(record);
    return spelling::matchRecord(record);
}

// Every spelling of the query structure against every spelling of the
// target structure; a direction whose answers are partly as expected hangs
// on the spelling.
void askAll(Check& check, const Case& c, const char* direction, const std::vector<std::string>& queries,
            const std::vector<std::string>& targets, const std::vector<Record>& records)
{
    size_t failures_before = check.failures.size();
    long asked_before = check.asked;
    for (const std::string& query : queries)
    {
        bool set_up = sulvoSetupMatch(check.type, query.c_str(), "TAU") == 1;
        for (size_t t = 0; t < targets.size(); t++)
        {
            check.asked++;
            bool screened = false;
            int result = set_up ? answer(check, targets[t], records[t], screened) : -2;
            std::string note = !set_up ? std::string("query refused: ") + vorzoGetError()
                               : result < 0 ? std::string("target refused: ") + vorzoGetWarning()
                                            : "";
            if (result < 0)
                check.refused++;
            if (screened && result == 1)
            {
                check.screened_wrongly++;
                note = "screened out, matched";
            }
            bool hit = result == 1 && !screened;
            if ((hit ? 1 : 0) == c.expected && result >= 0)
            {
                check.as_expected++;
                continue;
            }
            check.failures.push_back(Failure{c.id, query, targets[t], note});
        }
    }
    long failed = (long)(check.failures.size() - failures_before);
    if (failed > 0 && failed < check.asked - asked_before)
    {
        check.spelling_dependent++;
        check.dependent.push_back(c.id + " " + direction);
    }
}

std::vector<Record> prepareAll(const std::vector<std::string>& texts)
{
    std::vector<Record> records;
    for (const std::string& text : texts)
        records.push_back(spelling::prepareRecord(text));
    return records;
}

void report(const Check& check)
{
    printf("%-17s %7ld of %7ld as expected, %6zu not (refused %ld, screened out wrongly %ld), directions hanging on "
           "the spelling %ld\n",
           check.name, check.as_expected, check.asked, check.failures.size(), check.refused, check.screened_wrongly,
           check.spelling_dependent);
}

void listFailures(const Check& check, size_t shown)
{
    for (size_t i = 0; i < check.dependent.size() && i < shown; i++)
        printf("  %s  hangs on the spelling: id %s\n", check.name, check.dependent[i].c_str());
    for (size_t i = 0; i < check.failures.size() && i < shown; i++)
    {
        const Failure& f = check.failures[i];
        printf("  %s  id %s  query %s  target %s%s%s\n", check.name, f.id.c_str(), f.query.c_str(), f.target.c_str(),
               f.note.empty() ? "" : "  ", f.note.c_str());
    }
    if (check.failures.size() > shown)
        printf("  %s  ... %zu more\n", check.name, check.failures.size() - shown);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s SPELLINGS_TSV [failures shown per check]\n", argv[0]);
        return 2;
    }
    size_t shown = argc > 2 ? (size_t)atoi(argv[2]) : 20;
    std::vector<Case> cases = readCases(argv[1]);
    if (cases.empty())
    {
        fprintf(stderr, "no cases in %s\n", argv[1]);
        return 1;
    }

    vorzo_session_id session = spelling::openSession();
    Check checks[] = {{"sub tau text", "SUB", false},
                      {"sub tau record", "SUB", true},
                      {"exact tau text", "EXACT", false},
                      {"exact tau record", "EXACT", true}};
    long spellings = 0;
    vorzoIndexBegin();
    for (const Case& c : cases)
    {
        bool same = c.a == c.b;
        spellings += (long)(c.a.size() + (same ? 0 : c.b.size()));
        std::vector<Record> records_a = prepareAll(c.a);
        std::vector<Record> records_b = same ? records_a : prepareAll(c.b);
        for (Check& check : checks)
        {
            askAll(check, c, "A in B", c.a, c.b, records_b);
            if (!same)
                askAll(check, c, "B in A", c.b, c.a, records_a);
        }
    }
    vorzoIndexEnd();

    printf("%zu cases, %ld spellings\n", cases.size(), spellings);
    for (const Check& check : checks)
        report(check);
    for (const Check& check : checks)
        listFailures(check, shown);
    vorzoReleaseSessionID(session);
    return 0;
}
