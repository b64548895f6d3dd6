// Layer dump of the rule tautomer method, for comparing two builds of the
// enumerator: per structure of a SMILES file (by default the first 1,000
// of the 5,000 NCI structures of Debian's rdkit-data), one line with its
// input SMILES, then per layer in layer order the canonical SMILES of the
// layer as built and of its aromatized form, then the positions handed out
// as distinct aromatized tautomers. The enumeration stops once a layer cap
// (default 200) is reached instead of at a time limit, so the lines do not
// depend on the machine's speed. Not a test: two dumps are compared with
// cmp or diff.
//
//   tautomer_layers_dump [SMILES_FILE|-] [LAYER_CAP]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction_matching/molecule_tautomer_enumerator.h"

using namespace tarvic;

namespace
{

const char* const NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const size_t COUNT = 1000;

std::string canonical(Molecule& mol)
{
    try
    {
        Array<char> text;
        ArrayOutput output(text);
        CanonicalSmilesSaver saver(output);
        saver.saveMolecule(mol);
        return std::string(text.ptr(), text.size());
    }
    catch (Exception& e)
    {
        return std::string("!") + e.message();
    }
}

std::string dumpOne(Molecule& mol, int cap)
{
    std::string line;
    TautomerEnumerator tautomers(mol, RSMARTS);
    std::string positions;
    for (int n = tautomers.beginAromatized(); tautomers.isValid(n); n = tautomers.next(n))
    {
        positions += " " + std::to_string(n);
        if (tautomers.layerCount() >= cap)
        {
            positions += " cap";
            break;
        }
    }
    for (int layer = 0; layer < tautomers.layerCount(); layer++)
    {
        Molecule form;
        tautomers.constructMolecule(form, layer, false);
        line += " " + canonical(form);
        Molecule aromatized;
        tautomers.constructMolecule(aromatized, layer, true);
        line += " " + canonical(aromatized);
    }
    return line + " |" + positions;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 && strcmp(argv[1], "-") != 0 ? argv[1] : NCI;
    int cap = argc > 2 ? atoi(argv[2]) : 200;
    std::vector<std::string> lines;
    bench::readLinesOrSamples(path, lines);

    size_t done = 0;
    for (const std::string& text : lines)
    {
        if (done >= COUNT)
            break;
        std::string smiles = bench::firstWord(text);
        Molecule mol;
        try
        {
            BufferScanner scanner(smiles.c_str());
            SmilesLoader loader(scanner);
            loader.loadMolecule(mol);
        }
        catch (Exception&)
        {
            continue;
        }
        done++;
        std::string line;
        try
        {
            line = dumpOne(mol, cap);
        }
        catch (Exception& e)
        {
            line = std::string(" error ") + e.message();
        }
        printf("%s%s\n", smiles.c_str(), line.c_str());
    }
    return 0;
}
