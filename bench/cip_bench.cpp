// Time of the CIP descriptors that the molfile writer adds (R, S, r, s, E,
// Z), on stereoisomers of real structures.
//
//   cip_bench [file.smi [isomers.smi [rounds]]]
//   cip_bench --dump isomers.smi
//
// The isomers are enumerated by RDKit's EnumerateStereoisomers (up to 4 per
// structure of file.smi, by bench/hot_path_reference.py) into isomers.smi
// when that file does not exist yet; file.smi defaults to the NCI file of
// Debian's rdkit-data. The isomers are read once, then each round labels all
// of them, our round and a round of RDKit's rdCIPLabeler taking turns; the
// ratio is RDKit's time over ours. --dump prints "line<TAB>labels" per
// structure, each label as text@atoms, for comparing two builds.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/reference_rounds.h"
#include "bench/sample_smiles.h"
#include "bench/smiles_dump.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_sgroups.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The writer's descriptor pass alone, without writing a molfile.
class CipLabeller : public MolfileSaver
{
public:
    explicit CipLabeller(Output& output) : MolfileSaver(output)
    {
    }
    void label(BaseMolecule& mol)
    {
        _addCIPStereoDescriptors(mol);
    }
};

// Labels a copy of the molecule; the labels as "text@atoms" separated by
// spaces, or ERR:message.
std::string labels(const Molecule& source)
{
    Molecule mol;
    mol.clone(const_cast<Molecule&>(source), nullptr, nullptr, 0);
    NullOutput out;
    CipLabeller labeller(out);
    try
    {
        labeller.label(mol);
    }
    catch (Exception& e)
    {
        return std::string("ERR:") + e.message();
    }
    std::string text;
    MoleculeSGroups& sgroups = mol.sgroups;
    for (int i = sgroups.begin(); i != sgroups.end(); i = sgroups.next(i))
    {
        SGroup& sgroup = sgroups.getSGroup(i);
        if (sgroup.type != SGroup::SG_TYPE_DAT)
            continue;
        DataSGroup& dsg = static_cast<DataSGroup&>(sgroup);
        if (!text.empty())
            text += " ";
        text += std::string(dsg.data.ptr()) + "@";
        for (int k = 0; k < dsg.atoms.size(); k++)
            text += (k > 0 ? "," : "") + std::to_string(dsg.atoms[k]);
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--dump")
        return bench::dumpLines(argv[2], [](Molecule& mol) { return labels(mol); });

    std::string source = argc > 1 ? argv[1] : "/usr/share/RDKit/Data/NCI/first_5K.smi";
    std::string isomers = argc > 2 ? argv[2] : "/tmp/cip_bench_isomers.smi";
    int rounds = argc > 3 ? atoi(argv[3]) : 3;

    struct stat info;
    if (stat(isomers.c_str(), &info) != 0)
    {
        bench::ReferenceRound made = bench::runReference("isomers", source, isomers);
        if (!made.ok)
        {
            printf("cannot enumerate the stereoisomers of %s (python3-rdkit missing?)\n", source.c_str());
            return 1;
        }
        printf("%d stereoisomers of %s written to %s\n", made.molecules, source.c_str(), isomers.c_str());
    }

    std::vector<std::string> lines;
    if (!bench::readLines(isomers.c_str(), lines))
        return 1;
    std::vector<std::unique_ptr<Molecule>> mols;
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        if (bench::loadSmiles(bench::firstWord(line), *mol))
        {
            mols.push_back(std::move(mol));
            texts.push_back(bench::firstWord(line));
        }
    }
    printf("%s: %zu lines, %zu molecules read\n", isomers.c_str(), lines.size(), mols.size());
    if (mols.empty())
        return 1;

    double ours = 0, theirs = 0, slowest = 0, their_slowest = 0;
    int slowest_line = -1, their_rounds = 0, failed = 0;
    for (int r = 0; r < rounds; r++)
    {
        double took = 0;
        for (size_t i = 0; i < mols.size(); i++)
        {
            Clock::time_point one = Clock::now();
            if (labels(*mols[i]).compare(0, 4, "ERR:") == 0 && r == 0)
                failed++;
            double seconds = secondsSince(one);
            took += seconds;
            if (seconds > slowest)
            {
                slowest = seconds;
                slowest_line = (int)i;
            }
        }
        ours += took;
        bench::ReferenceRound ref = bench::runReference("cip", isomers);
        if (ref.ok)
        {
            theirs += ref.seconds;
            their_slowest = std::max(their_slowest, ref.slowest);
            their_rounds++;
        }
        printf("  round %d: ours %.1f us per molecule, RDKit %s\n", r + 1, 1e6 * took / mols.size(),
               ref.ok ? (std::to_string(1e6 * ref.seconds / ref.molecules).substr(0, 6) + " us").c_str() : "not run");
        fflush(stdout);
    }
    printf("CIP labels: ours %.1f us per molecule (%d failed), slowest %.1f ms (%s; target at most 50 ms)",
           1e6 * ours / rounds / mols.size(), failed, 1e3 * slowest, texts[slowest_line].c_str());
    if (their_rounds == rounds)
        printf(", rdCIPLabeler %.1f us (slowest %.1f ms): ratio %.2f (RDKit's time / ours; target at least 1.0)",
               1e6 * theirs / rounds / mols.size(), 1e3 * their_slowest, theirs / ours);
    else
        printf(", RDKit not run (python3-rdkit missing?)");
    printf("; load %s\n", bench::machineLoad().c_str());
    return 0;
}
