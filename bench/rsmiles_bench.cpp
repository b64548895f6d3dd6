// Rates of the reaction SMILES reader and writers: every line of the file
// named on the command line (or reactions made of the built-in structures,
// each one the reactant and the next one the product) is loaded with a fresh
// reader, as the search core does, then written as reaction SMILES and as
// canonical reaction SMILES. For comparison the same parts are loaded by the
// molecule SMILES reader alone. Last, the load time of one part of n
// one-atom components, whose split copies each component out of the part
// (near-linear: 10,000 components should read in well under 0.1 s).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/canonical_rsmiles_saver.h"
#include "reaction/reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rsmiles_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reactant, agent and product texts of a reaction line (the block and
// name left out).
void splitParts(const std::string& line, std::vector<std::string>& parts)
{
    size_t first = line.find('>');
    size_t second = first == std::string::npos ? std::string::npos : line.find('>', first + 1);
    if (second == std::string::npos)
        return;
    parts.push_back(line.substr(0, first));
    parts.push_back(line.substr(first + 1, second - first - 1));
    std::string products = line.substr(second + 1);
    size_t end = products.find_first_of(" |");
    parts.push_back(products.substr(0, end));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (argc > 1)
    {
        if (!bench::readLines(argv[1], lines))
            return 1;
    }
    else
    {
        const int n = (int)(sizeof(bench::SAMPLE_SMILES) / sizeof(bench::SAMPLE_SMILES[0]));
        for (int r = 0; r < 300; r++)
            for (int i = 0; i < n; i++)
                lines.push_back(std::string(bench::SAMPLE_SMILES[i]) + ">>" + bench::SAMPLE_SMILES[(i + 1) % n]);
    }

    try
    {
        PtrArray<Reaction> reactions;
        int failed = 0;
        Clock::time_point start = Clock::now();
        for (const std::string& line : lines)
        {
            BufferScanner scanner(line.c_str(), (int)line.size());
            RSmilesLoader loader(scanner);
            Reaction& rxn = *reactions.add(new Reaction());
            try
            {
                loader.loadReaction(rxn);
            }
            catch (Exception&)
            {
                reactions.removeLast();
                failed++;
            }
        }
        double load_time = secondsSince(start);
        int n = reactions.size();
        if (n == 0)
        {
            fprintf(stderr, "no reaction could be read\n");
            return 1;
        }
        printf("reaction loads: %d in %.3f s, %.0f per second (%d failed)\n", n, load_time, n / load_time, failed);

        std::vector<std::string> parts;
        for (const std::string& line : lines)
            splitParts(line, parts);
        Molecule mol;
        start = Clock::now();
        for (const std::string& part : parts)
        {
            BufferScanner scanner(part.c_str(), (int)part.size());
            SmilesLoader loader(scanner);
            loader.inside_reaction_smiles = true;
            try
            {
                loader.loadMolecule(mol);
            }
            catch (Exception&)
            {
            }
        }
        double parts_time = secondsSince(start);
        printf("the same parts by the molecule reader alone: %.3f s (reaction loads cost %.2fx)\n", parts_time,
               load_time / parts_time);

        Array<char> text;
        start = Clock::now();
        for (int i = 0; i < n; i++)
        {
            ArrayOutput out(text);
            RSmilesSaver(out).saveReaction(*reactions[i]);
        }
        double t = secondsSince(start);
        printf("reaction SMILES writes: %.0f per second\n", n / t);

        int canonical_failed = 0;
        start = Clock::now();
        for (int i = 0; i < n; i++)
        {
            ArrayOutput out(text);
            try
            {
                CanonicalRSmilesSaver(out).saveReaction(*reactions[i]);
            }
            catch (Exception&)
            {
                canonical_failed++;
            }
        }
        t = secondsSince(start);
        printf("canonical reaction SMILES writes: %.0f per second (%d failed)\n", n / t, canonical_failed);

        printf("\none part of n one-atom components:\n%8s %12s %14s\n", "n", "load ms", "us/component");
        for (int size : {100, 1000, 3000, 10000, 20000})
        {
            std::string line;
            for (int i = 0; i < size; i++)
                line += i == 0 ? "C" : ".C";
            line += ">>C";
            Reaction rxn;
            start = Clock::now();
            BufferScanner scanner(line.c_str(), (int)line.size());
            RSmilesLoader(scanner).loadReaction(rxn);
            t = secondsSince(start);
            printf("%8d %12.2f %14.2f\n", size, t * 1e3, t * 1e6 / size);
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
