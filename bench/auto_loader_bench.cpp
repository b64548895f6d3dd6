// Cost of format detection: column values of every molecule and reaction
// notation, made from the built-in drug-like structures (or the SMILES file
// named on the command line), are loaded with a fresh format detector per value, as the search
// core loads them, and with a fresh reader of their own notation per value.
// Prints loads per second of both and the share detection adds. Targets: at
// most 10% for SMILES, InChI, Zcm, CML, reaction SMILES, rxnfile and Zcr
// values, 25% for molfiles (the SD step copies the record once).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"
#include "interchange/cml_loader.h"
#include "interchange/inchi_wrapper.h"
#include "interchange/molecule_auto_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/element.h"
#include "molecule/molecule.h"
#include "reaction/reaction.h"
#include "reaction/reaction_auto_loader.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/rxnfile_loader.h"
#include "reaction/rxnfile_saver.h"
#include "reaction/zcr_loader.h"
#include "reaction/zcr_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One notation: its values and a load through its own reader.
template <typename T> struct Notation
{
    const char* name;
    std::vector<std::string> values;
    std::function<void(Scanner&, T&)> direct;
};

// Loads per second over all values, repeated until 0.2 s have passed; the
// failures of the first pass go to `failed`.
template <typename T>
double rate(const std::vector<std::string>& values, const std::function<void(Scanner&, T&)>& load, int& failed)
{
    T mol;
    failed = 0;
    long long loads = 0;
    Clock::time_point start = Clock::now();
    double elapsed = 0;
    for (int pass = 0; pass == 0 || elapsed < 0.2; pass++)
    {
        for (const std::string& value : values)
        {
            BufferScanner scanner(value.data(), (int)value.size());
            try
            {
                load(scanner, mol);
            }
            catch (Exception&)
            {
                if (pass == 0)
                    failed++;
            }
            loads++;
        }
        elapsed = secondsSince(start);
    }
    return loads / elapsed;
}

// A plain CML document: elements, charges and bonds, as a column value
// in CML would hold them.
std::string cmlOf(Molecule& mol)
{
    std::string text = "<?xml version=\"1.0\"?>\n<cml>\n<molecule>\n<atomArray>\n";
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
    {
        text += "<atom id=\"a" + std::to_string(i) + "\" elementType=\"" + Element::toString(mol.getAtomNumber(i)) + "\"";
        if (mol.getAtomCharge(i) != 0)
            text += " formalCharge=\"" + std::to_string(mol.getAtomCharge(i)) + "\"";
        text += "/>\n";
    }
    text += "</atomArray>\n<bondArray>\n";
    for (int i = mol.edgeBegin(); i != mol.edgeEnd(); i = mol.edgeNext(i))
    {
        const Edge& edge = mol.getEdge(i);
        int order = mol.getBondOrder(i);
        text += "<bond atomRefs2=\"a" + std::to_string(edge.beg) + " a" + std::to_string(edge.end) + "\" order=\"" +
                (order == 4 ? std::string("A") : std::to_string(order)) + "\"/>\n";
    }
    return text + "</bondArray>\n</molecule>\n</cml>\n";
}

void addMolecule(Molecule& mol, std::vector<Notation<Molecule>>& notations)
{
    notations[4].values.push_back(cmlOf(mol));
    Array<char> out;
    {
        ArrayOutput output(out);
        ZcmSaver saver(output);
        saver.saveMolecule(mol);
        notations[2].values.emplace_back(out.ptr(), out.size());
    }
    {
        ArrayOutput output(out);
        MolfileSaver saver(output);
        saver.saveMolecule(mol);
        notations[3].values.emplace_back(out.ptr(), out.size());
    }
    InchiWrapper wrapper;
    wrapper.saveMoleculeIntoInchi(mol, out);
    notations[1].values.push_back(out.ptr());
}

void addReaction(Reaction& rxn, std::vector<Notation<Reaction>>& notations)
{
    Array<char> out;
    {
        ArrayOutput output(out);
        RxnfileSaver saver(output);
        saver.saveReaction(rxn);
        notations[1].values.emplace_back(out.ptr(), out.size());
    }
    {
        ArrayOutput output(out);
        ZcrSaver saver(output);
        saver.saveReaction(rxn);
        notations[2].values.emplace_back(out.ptr(), out.size());
    }
}

// Prints both rates of every notation: the best of several alternating runs,
// so that other load on the machine weighs on both sides alike.
template <typename T>
void compare(const std::vector<Notation<T>>& notations, const std::function<void(Scanner&, T&)>& detected)
{
    for (const Notation<T>& n : notations)
    {
        int failed_direct = 0, failed_detected = 0;
        double direct = 0, through = 0;
        for (int round = 0; round < 7; round++)
        {
            direct = std::max(direct, rate(n.values, n.direct, failed_direct));
            through = std::max(through, rate(n.values, detected, failed_detected));
        }
        printf("%-16s %14.0f %14.0f %9.1f%% %4d/%-4d\n", n.name, direct, through, (direct / through - 1) * 100,
               failed_direct, failed_detected);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 50, lines))
        return 1;

    std::vector<Notation<Molecule>> notations;
    notations.push_back({"SMILES", {}, [](Scanner& s, Molecule& m) {
                             SmilesLoader loader(s);
                             loader.loadMolecule(m);
                         }});
    notations.push_back({"InChI", {}, [](Scanner& s, Molecule& m) {
                             Array<char> word;
                             s.readWord(word, " \t\r\n");
                             InchiWrapper wrapper;
                             wrapper.loadMoleculeFromInchi(word.ptr(), m);
                         }});
    notations.push_back({"Zcm", {}, [](Scanner& s, Molecule& m) {
                             ZcmLoader loader(s);
                             loader.loadMolecule(m);
                         }});
    notations.push_back({"molfile", {}, [](Scanner& s, Molecule& m) {
                             MolfileLoader loader(s);
                             loader.loadMolecule(m);
                         }});
    notations.push_back({"CML", {}, [](Scanner& s, Molecule& m) {
                             CmlLoader loader(s);
                             loader.loadMolecule(m);
                         }});

    int skipped = 0;
    for (const std::string& line : lines)
    {
        std::string smiles = bench::firstWord(line);
        try
        {
            BufferScanner scanner(smiles.c_str());
            SmilesLoader loader(scanner);
            Molecule mol;
            loader.loadMolecule(mol);
            addMolecule(mol, notations);
            notations[0].values.push_back(smiles);
        }
        catch (Exception&)
        {
            skipped++;
        }
    }
    // Reactions of consecutive structures, as reaction SMILES, rxnfiles and
    // Zcr containers.
    std::vector<Notation<Reaction>> reactions;
    reactions.push_back({"reaction SMILES", {}, [](Scanner& s, Reaction& r) {
                             RSmilesLoader loader(s);
                             loader.loadReaction(r);
                         }});
    reactions.push_back({"rxnfile", {}, [](Scanner& s, Reaction& r) {
                             RxnfileLoader loader(s);
                             loader.loadReaction(r);
                         }});
    reactions.push_back({"Zcr", {}, [](Scanner& s, Reaction& r) {
                             ZcrLoader loader(s);
                             loader.loadReaction(r);
                         }});
    const std::vector<std::string>& smiles = notations[0].values;
    for (size_t i = 0; i + 1 < smiles.size(); i += 2)
    {
        std::string text = smiles[i] + ">>" + smiles[i + 1];
        try
        {
            BufferScanner scanner(text.c_str());
            RSmilesLoader loader(scanner);
            Reaction rxn;
            loader.loadReaction(rxn);
            addReaction(rxn, reactions);
            reactions[0].values.push_back(text);
        }
        catch (Exception&)
        {
        }
    }

    printf("%zu structures (%d skipped), %zu reactions\n", notations[0].values.size(), skipped,
           reactions[0].values.size());
    printf("%-16s %14s %14s %10s %8s\n", "notation", "direct/s", "detected/s", "added", "failed");
    compare<Molecule>(notations, [](Scanner& s, Molecule& m) {
        MoleculeAutoLoader loader(s);
        loader.loadMolecule(m);
    });
    compare<Reaction>(reactions, [](Scanner& s, Reaction& r) {
        ReactionAutoLoader loader(s);
        loader.loadReaction(r);
    });
    return 0;
}
