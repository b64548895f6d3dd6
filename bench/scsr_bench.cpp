// Time of the conversion of peptides drawn in full into monomer-template
// form and back. The input (bench/scsr_peptides.smi, written by
// bench/scsr_peptides.py with RDKit's sequence reader) holds the 20 free
// L amino acids, which become the templates (class "AA", "Al" at the amine
// with an H leaving group, "Br" at the carboxyl carbon with its OH), and
// peptides of 10, 100 and 1,000 residues of random sequence. Prints per
// peptide the milliseconds of each direction, residues per second, the
// template atoms made and whether the round trip gives the starting
// canonical SMILES, then the ratio of the 1,000- to the 100-residue time
// (the target is 15 at most) beside the machine's load.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/obj_array.h"
#include "molecule/molecule.h"
#include "monomers/molecule_scsr.h"
#include "monomers/tests/scsr_fixtures.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* threeLetters(char letter)
{
    static const char* const codes[] = {"Ala", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile", "Lys", "Leu",
                                        "Met", "Asn", "Pro", "Gln", "Arg", "Ser", "Thr", "Val", "Trp", "Tyr"};
    static const char letters[] = "ACDEFGHIKLMNPQRSTVWY";
    for (int i = 0; i < 20; i++)
        if (letters[i] == letter)
            return codes[i];
    return "Xaa";
}

struct Result
{
    double to_scsr_ms;
    double back_ms;
    int template_atoms;
    bool round_trip;
};

// The round trip is compared only when start is given (its canonical
// SMILES costs more than the conversions).
Result convert(const std::string& smiles, ObjArray<TGroup>& templates, const std::string* start)
{
    Molecule mol;
    scsr_test::loadSmiles(smiles.c_str(), mol);
    Result r;
    Clock::time_point t0 = Clock::now();
    transformFullCTABtoSCSR(mol, templates);
    r.to_scsr_ms = msSince(t0);
    r.template_atoms = 0;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        r.template_atoms += mol.isTemplateAtom(v) ? 1 : 0;
    Clock::time_point t1 = Clock::now();
    transformSCSRtoFullCTAB(mol);
    r.back_ms = msSince(t1);
    r.round_trip = start == nullptr || (!start->empty() && scsr_test::canonicalHeavy(mol) == *start);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Optional: another input file, and one peptide length to run alone.
    const char* path = argc > 1 ? argv[1] : SCSR_PEPTIDES;
    int only = argc > 2 ? atoi(argv[2]) : 0;
    std::ifstream in(path);
    if (!in)
    {
        fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }

    ObjArray<TGroup> templates;
    std::vector<std::string> peptides, names;
    std::string line;
    try
    {
        while (std::getline(in, line))
        {
            size_t tab = line.find('\t');
            std::string smiles = line.substr(0, tab), name = tab == std::string::npos ? "" : line.substr(tab + 1);
            if (name.rfind("residue ", 0) == 0)
                scsr_test::aminoAcidFromSmiles(smiles, threeLetters(name[8]), name[8], templates.push());
            else if (name.rfind("peptide ", 0) == 0)
            {
                peptides.push_back(smiles);
                names.push_back(name.substr(8, name.find(' ', 8) - 8));
            }
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }

    printf("%d templates\n", templates.size());
    printf("%-9s %12s %12s %12s %10s %s\n", "residues", "to SCSR ms", "back ms", "residues/s", "templates", "round trip");
    double time_100 = 0, time_1000 = 0;
    try
    {
        std::vector<size_t> chosen;
        std::vector<Result> best;
        for (size_t i = 0; i < peptides.size(); i++)
        {
            int residues = atoi(names[i].c_str());
            if (only != 0 && residues != only)
                continue;
            // The first round checks the round trip.
            Molecule start_mol;
            scsr_test::loadSmiles(peptides[i].c_str(), start_mol);
            std::string start = scsr_test::canonicalHeavy(start_mol);
            chosen.push_back(i);
            best.push_back(convert(peptides[i], templates, &start));
        }
        // Then rounds over all lengths in turn, so that a change of the
        // machine's load falls on every length alike; the best time counts.
        for (int round = 1; round < 10; round++)
            for (size_t k = 0; k < chosen.size(); k++)
            {
                int residues = atoi(names[chosen[k]].c_str());
                if (residues > 100 && round >= 5)
                    continue;
                Result r = convert(peptides[chosen[k]], templates, nullptr);
                best[k].to_scsr_ms = std::min(best[k].to_scsr_ms, r.to_scsr_ms);
                best[k].back_ms = std::min(best[k].back_ms, r.back_ms);
            }
        for (size_t k = 0; k < chosen.size(); k++)
        {
            int residues = atoi(names[chosen[k]].c_str());
            printf("%-9d %12.2f %12.2f %12.0f %10d %s\n", residues, best[k].to_scsr_ms, best[k].back_ms,
                   residues * 1000.0 / best[k].to_scsr_ms, best[k].template_atoms,
                   best[k].round_trip ? "same" : "DIFFERS");
            if (residues == 100)
                time_100 = best[k].to_scsr_ms;
            if (residues == 1000)
                time_1000 = best[k].to_scsr_ms;
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "%s\n", e.message());
        return 1;
    }
    if (time_100 > 0 && time_1000 > 0)
        printf("1000/100 residues: %.1fx the time (target: at most 15x)\n", time_1000 / time_100);
    double load[3];
    if (getloadavg(load, 3) == 3)
        printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
