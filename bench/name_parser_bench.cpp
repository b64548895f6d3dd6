// Rates of the name parser as the molecule auto-loader runs it: parser
// constructions (the dictionary is built once per process and shared), lexed
// names (valid names, then SMILES lines the SMILES reader refused, which the
// auto-loader tries as names), and names parsed into molecules through the
// SMILES reader.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "molecule/molecule.h"
#include "names/molecule_name_parser.h"
#include "names/name_lexer.h"

using namespace tarvic;

namespace
{

// Three timings run one after another on the calling thread, each reading the steady clock around
// its own loop. benchLexer serves both the name list and the SMILES lines, which are read before
// its clock starts. The last timing goes through the whole parser with the same name list. The
// lexeme and failure totals are printed beside the rates, so a change in what the parser accepts
// shows up along with its speed.
typedef std::chrono::steady_clock Clock;

const char* const NAMES[] = {
    "methane", "2-methylpropane", "2,3-dimethylbutane", "cyclohexane", "cyclohexene", "but-2-ene",
    "1,3-hexadiene", "2-methylbut-2-ene", "2-(methyl)butane", "2-oxabutane", "1-selenapropane",
    "sodium", "henicosane", "tetracontane", "benzene", "acetic acid", "glycine", "threonine",
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void benchLexer(const char* what, const std::vector<std::string>& texts, int repeat)
{
    long long lexemes = 0;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < repeat; r++)
        for (const std::string& text : texts)
        {
            MoleculeNameParser::Parse parse(text);
            parse.scan();
            lexemes += (long long)parse.lexemes.size();
        }
    double seconds = secondsSince(start);
    // The cast comes first, so the product is formed in 64 bits: 18 names repeated 20000 times
    // count as 360000 texts.
    long long count = (long long)texts.size() * repeat;
    printf("lexed %s: %lld in %.3f s, %.0f per second (%lld lexemes)\n", what, count, seconds, count / seconds, lexemes);
}

} // namespace

int main(int argc, char** argv)
{
    const int constructions = 200000;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < constructions; i++)
    {
        MoleculeNameParser parser;
        (void)parser;
    }
    double seconds = secondsSince(start);
    printf("parser constructions: %d in %.3f s, %.0f per second\n", constructions, seconds, constructions / seconds);

    std::vector<std::string> names(std::begin(NAMES), std::end(NAMES));
    benchLexer("names", names, 20000);

    std::vector<std::string> smiles;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, smiles))
        return 1;
    // The repeat count shrinks as the sample grows, so about 20000 lines are lexed either way: 300
    // lines give 66 + 1 = 67 passes, 20100 texts. The added 1 keeps one pass when there are more
    // than 20000 lines.
    benchLexer("SMILES lines", smiles, 20000 / (int)smiles.size() + 1);

    const int rounds = 5000;
    int failed = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; r++)
        for (const char* name : NAMES)
        {
            Molecule mol;
            try
            {
                MoleculeNameParser parser;
                parser.parseMolecule(name, mol);
            }
            catch (Exception&)
            {
                // A name that throws stays in the count below, so the rate covers failed attempts
                // too.
                failed++;
            }
        }
    seconds = secondsSince(start);
    long long count = (long long)rounds * (sizeof(NAMES) / sizeof(NAMES[0]));
    printf("names parsed into molecules: %lld in %.3f s, %.0f per second (%d failed)\n", count, seconds,
           count / seconds, failed);
    return 0;
}
