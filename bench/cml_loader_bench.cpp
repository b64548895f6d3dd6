// Rates of the CML reader: the built-in drug-like structures (or the SMILES
// file named on the command line) written as CML in the element and the
// array atom form by a small generator of this program, loaded per second
// in each form next to the SMILES reader on the same structures; then carbon
// chains of 100 to 10,000 atoms in both forms with the time per atom (it
// should stay within 2x over the sizes), and the nesting pass that runs
// before every parse as a share of a load.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "interchange/cml_loader.h"
#include "interchange/xml_nesting.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* orderText(int order)
{
    static const char* const texts[] = {"1", "1", "2", "3", "A"};
    return order >= 1 && order <= 4 ? texts[order] : "1";
}

std::string symbol(Molecule& mol, int v)
{
    int number = mol.getAtomNumber(v);
    return number >= 1 && number <= 118 ? Element::toString(number) : "C";
}

// The molecule's atoms, charges, hydrogen counts and bonds as CML.
std::string writeCml(Molecule& mol, bool array_form)
{
    std::string text = "<molecule><atomArray";
    if (array_form)
    {
        std::string ids, types, charges, hydrogens;
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            std::string sep = ids.empty() ? "" : " ";
            ids += sep + "a" + std::to_string(v);
            types += sep + symbol(mol, v);
            charges += sep + std::to_string(mol.getAtomCharge(v));
            hydrogens += sep + std::to_string(mol.getImplicitH_NoThrow(v, 0));
        }
        text += " atomID=\"" + ids + "\" elementType=\"" + types + "\" formalCharge=\"" + charges + "\" hydrogenCount=\"" +
                hydrogens + "\"/>";
    }
    else
    {
        text += ">";
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
            text += "<atom id=\"a" + std::to_string(v) + "\" elementType=\"" + symbol(mol, v) + "\" formalCharge=\"" +
                    std::to_string(mol.getAtomCharge(v)) + "\" hydrogenCount=\"" +
                    std::to_string(mol.getImplicitH_NoThrow(v, 0)) + "\"/>";
        text += "</atomArray>";
    }
    text += "<bondArray>";
    for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        text += "<bond atomRefs2=\"a" + std::to_string(mol.getEdge(e).beg) + " a" + std::to_string(mol.getEdge(e).end) +
                "\" order=\"" + orderText(mol.getBondOrder(e)) + "\"/>";
    return text + "</bondArray></molecule>";
}

// A chain of n carbons, as CML.
std::string chain(int n, bool array_form)
{
    Molecule mol;
    for (int i = 0; i < n; i++)
    {
        mol.addAtom(6);
        if (i > 0)
            mol.addBond(i - 1, i, 1);
    }
    return writeCml(mol, array_form);
}

// Loads per second of the texts, each on a fresh reader, `rounds` times over.
double cmlRate(const std::vector<std::string>& texts, int rounds, int& failed)
{
    Molecule mol;
    failed = 0;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; r++)
        for (const std::string& text : texts)
        {
            BufferScanner scanner(text.c_str(), (int)text.size());
            CmlLoader loader(scanner);
            try
            {
                loader.loadMolecule(mol);
            }
            catch (Exception&)
            {
                failed++;
            }
        }
    return (double)rounds * texts.size() / secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, lines))
        return 1;

    std::vector<std::string> smiles, elements, arrays;
    for (const std::string& line : lines)
    {
        try
        {
            Molecule mol;
            BufferScanner scanner(line.c_str());
            SmilesLoader loader(scanner);
            loader.loadMolecule(mol);
            smiles.push_back(line);
            elements.push_back(writeCml(mol, false));
            arrays.push_back(writeCml(mol, true));
        }
        catch (Exception& e)
        {
            printf("skipped %s: %s\n", line.c_str(), e.message());
        }
    }
    if (smiles.empty())
        return 1;
    int rounds = (int)(20000 / smiles.size()) + 1;

    int failed;
    double element_rate = cmlRate(elements, rounds, failed);
    printf("CML element form %10.0f loads/s (%d failed)\n", element_rate, failed);
    double array_rate = cmlRate(arrays, rounds, failed);
    printf("CML array form   %10.0f loads/s (%d failed)\n", array_rate, failed);

    Molecule mol;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; r++)
        for (const std::string& text : smiles)
        {
            BufferScanner scanner(text.c_str());
            SmilesLoader loader(scanner);
            loader.loadMolecule(mol);
        }
    printf("SMILES           %10.0f loads/s\n", (double)rounds * smiles.size() / secondsSince(start));

    // The nesting pass alone over the element-form texts.
    int deepest = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; r++)
        for (const std::string& text : elements)
            deepest += XmlNesting::measure(text.c_str(), (int)text.size());
    double pass_seconds = secondsSince(start) / ((double)rounds * elements.size());
    printf("nesting pass     %10.3f us per text, %.2f%% of an element-form load (depth sum %d)\n", pass_seconds * 1e6,
           100.0 * pass_seconds * element_rate, deepest);

    printf("\nchain atoms   element form us/atom   array form us/atom\n");
    const int sizes[] = {100, 1000, 10000};
    for (int n : sizes)
    {
        std::vector<std::string> element_text = {chain(n, false)};
        std::vector<std::string> array_text = {chain(n, true)};
        int chain_rounds = 200000 / n;
        double e = cmlRate(element_text, chain_rounds, failed);
        double a = cmlRate(array_text, chain_rounds, failed);
        printf("%11d   %20.3f   %18.3f\n", n, 1e6 / (e * n), 1e6 / (a * n));
    }
    return 0;
}
