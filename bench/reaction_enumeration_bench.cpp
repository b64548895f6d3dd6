// Rate of reaction product enumeration and reaction transformation.
// Enumeration: an amide coupling over acids x primary amines through
// ReactionProductEnumerator, every product built and checked for
// duplicates by canonical SMILES (duplicates counted); the lists are
// built-in (100 of each, four distinct structures repeated) or two SMILES
// files given on the command line. Transformation: the nitro rule applied
// to every structure of a SMILES file (the third argument, by default the
// 5,000 NCI structures of Debian's rdkit-data, or the built-in set when
// that file is missing). Molecules are read outside the timing. Prints
// products per second, distinct products, transformations per second and
// the peak memory; "-" for a file argument keeps the built-in list.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/rsmiles_loader.h"
#include "reaction_matching/reaction_product_enumerator.h"
#include "reaction_matching/reaction_transformation.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const char* const COUPLING = "[C:1](=[O:2])[OX2H1].[N;H2:3]>>[C:1](=[O:2])[N:3]";
const char* const NITRO = "[N+:1](=[O:2])[O-:3]>>[N:1](=[O:2])=[O:3]";
const char* const NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi";

const char* const ACIDS[] = {"CC(=O)O", "OC(=O)c1ccccc1", "CCC(=O)O", "OC(=O)CCl"};
const char* const AMINES[] = {"CN", "CCN", "NCc1ccccc1", "Nc1ccccc1"};
const int BUILT_IN = 100;

bool loadMolecule(const std::string& smiles, Molecule& mol)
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

// The SMILES of a file, or the built-in list repeated to count entries.
std::vector<std::string> smilesList(const char* path, const char* const* built_in, int distinct, int count)
{
    std::vector<std::string> out;
    if (path != nullptr && strcmp(path, "-") != 0)
    {
        std::vector<std::string> lines;
        if (bench::readLines(path, lines))
            for (const std::string& line : lines)
                out.push_back(bench::firstWord(line));
        return out;
    }
    for (int i = 0; i < count; i++)
        out.push_back(built_in[i % distinct]);
    return out;
}

void loadRule(const char* text, QueryReaction& rule)
{
    BufferScanner scanner(text);
    RSmilesLoader loader(scanner);
    loader.smarts_mode = true;
    loader.loadQueryReaction(rule);
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void enumerate(const std::vector<std::string>& acids, const std::vector<std::string>& amines)
{
    QueryReaction rule;
    loadRule(COUPLING, rule);
    ReactionProductEnumerator enumerator(rule);
    enumerator.max_products = 1 << 30;
    int first = rule.reactantBegin();
    int second = rule.reactantNext(first);
    int loaded[2] = {0, 0};
    for (int side = 0; side < 2; side++)
        for (const std::string& smiles : side == 0 ? acids : amines)
        {
            Molecule mol;
            if (!loadMolecule(smiles, mol))
                continue;
            enumerator.addMonomer(side == 0 ? first : second, mol);
            loaded[side]++;
        }

    Clock::time_point start = Clock::now();
    enumerator.buildProducts();
    double took = seconds(start);

    const RedBlackStringMap<int, true>& smiles = enumerator.getProductSmiles();
    long long built = 0;
    for (int node = smiles.begin(); node != smiles.end(); node = smiles.next(node))
        built += smiles.value(node);
    printf("enumeration: %d acids x %d amines, %lld products built, %d distinct, %lld duplicates\n", loaded[0],
           loaded[1], built, enumerator.getProductCount(), built - enumerator.getProductCount());
    printf("enumeration: %.3f s, %.0f products/s\n", took, built / took);
}

void transform(const std::vector<std::string>& structures)
{
    QueryReaction rule;
    loadRule(NITRO, rule);
    std::vector<std::unique_ptr<Molecule>> molecules;
    for (const std::string& smiles : structures)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        if (loadMolecule(smiles, *mol))
            molecules.push_back(std::move(mol));
    }

    ReactionTransformation transformation;
    int changed = 0, failed = 0;
    Clock::time_point start = Clock::now();
    for (std::unique_ptr<Molecule>& mol : molecules)
    {
        try
        {
            if (transformation.transform(*mol, rule))
                changed++;
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    double took = seconds(start);
    printf("transformation: %zu structures, %d transformed, %d failed\n", molecules.size(), changed, failed);
    printf("transformation: %.3f s, %.0f transformations/s\n", took, molecules.size() / took);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> acids = smilesList(argc > 1 ? argv[1] : nullptr, ACIDS, 4, BUILT_IN);
    std::vector<std::string> amines = smilesList(argc > 2 ? argv[2] : nullptr, AMINES, 4, BUILT_IN);
    const char* structures_path = argc > 3 ? argv[3] : NCI;
    std::vector<std::string> structures;
    {
        std::vector<std::string> lines;
        bench::readLinesOrSamples(structures_path, lines);
        for (const std::string& line : lines)
            structures.push_back(bench::firstWord(line));
    }

    try
    {
        enumerate(acids, amines);
        transform(structures);
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak memory: %ld KB\n", usage.ru_maxrss);
    return 0;
}
