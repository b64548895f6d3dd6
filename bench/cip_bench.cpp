// The CIP descriptors that the molfile writer adds (R, S, r, s, E, Z), on
// stereoisomers of real structures: whether they agree with RDKit's
// rdCIPLabeler and between the aromatic and the Kekule spelling of each
// isomer, and their time.
//
//   cip_bench [file.smi [isomers.tsv [rounds [structures]]]]
//   cip_bench --dump isomers.tsv
//
// The isomers are enumerated by RDKit's EnumerateStereoisomers (up to 4 per
// structure of file.smi, by bench/hot_path_reference.py, with their Kekule
// spellings and rdCIPLabeler's labels) into isomers.tsv when that file does
// not exist yet; file.smi defaults to the NCI file of Debian's rdkit-data.
// The labels of the isomers of the first `structures` structures (2,000
// unless given) are compared, and every isomer whose labels differ is
// printed. Then each round labels all isomers, our round and a round of
// rdCIPLabeler taking turns; the ratio is RDKit's time over ours. --dump
// prints "line<TAB>labels" per structure, each label as text@atoms, for
// comparing two builds.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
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

// Splits a line at its tabs.
std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// The labels as the reference writes them: atoms renumbered through `atoms`
// (when given), a bond's atoms in ascending order, sorted by atoms.
std::string normalised(const std::string& text, const std::vector<int>* atoms)
{
    if (text.compare(0, 4, "ERR:") == 0)
        return text;
    std::vector<std::tuple<int, int, std::string>> items;
    std::stringstream in(text);
    for (std::string item; in >> item;)
    {
        size_t at = item.find('@');
        std::string code = item.substr(0, at);
        int a = -1, b = -1;
        if (sscanf(item.c_str() + at + 1, "%d,%d", &a, &b) < 1)
            return "ERR:label " + item;
        if (atoms != nullptr)
        {
            a = (a >= 0 && a < (int)atoms->size()) ? (*atoms)[a] : -2;
            b = (b >= 0 && b < (int)atoms->size()) ? (*atoms)[b] : b;
        }
        if (b >= 0 && b < a)
            std::swap(a, b);
        items.emplace_back(a, b, code);
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const auto& item : items)
    {
        if (!out.empty())
            out += " ";
        out += std::get<2>(item) + "@" + std::to_string(std::get<0>(item));
        if (std::get<1>(item) >= 0)
            out += "," + std::to_string(std::get<1>(item));
    }
    return out;
}

// One isomer line: both spellings, the structure it comes from, the
// reference labels and the Kekule atoms' numbers in the first spelling.
struct Isomer
{
    std::string aromatic, kekule, reference;
    int structure = 0;
    std::vector<int> kekule_atoms;
};

bool parseIsomer(const std::string& line, Isomer& isomer)
{
    std::vector<std::string> fields = tabFields(line);
    if (fields.size() < 5)
        return false;
    isomer.aromatic = fields[0];
    isomer.kekule = fields[1];
    isomer.structure = atoi(fields[2].c_str());
    isomer.reference = fields[3];
    std::stringstream in(fields[4]);
    for (std::string atom; std::getline(in, atom, ',');)
        isomer.kekule_atoms.push_back(atoi(atom.c_str()));
    return true;
}

std::string labelsOf(const std::string& smiles, const std::vector<int>* atoms)
{
    Molecule mol;
    if (!bench::loadSmiles(smiles, mol))
        return "ERR:cannot read";
    return normalised(labels(mol), atoms);
}

// The agreement of our labels with rdCIPLabeler's and of the two
// spellings, over the isomers of the first `structures` structures; each
// isomer that differs is printed.
void compareLabels(const std::vector<std::string>& lines, int structures)
{
    int isomers = 0, same_spellings = 0, aromatic_equal = 0, kekule_equal = 0;
    for (const std::string& line : lines)
    {
        Isomer isomer;
        if (!parseIsomer(line, isomer) || isomer.structure > structures)
            continue;
        isomers++;
        std::string aromatic = labelsOf(isomer.aromatic, nullptr);
        std::string kekule = labelsOf(isomer.kekule, &isomer.kekule_atoms);
        bool spellings = aromatic == kekule && aromatic.compare(0, 4, "ERR:") != 0;
        same_spellings += spellings;
        aromatic_equal += aromatic == isomer.reference;
        kekule_equal += kekule == isomer.reference;
        if (spellings && aromatic == isomer.reference)
            continue;
        printf("  differs: %s\n    ours %s", isomer.aromatic.c_str(), aromatic.c_str());
        if (!spellings)
            printf(", Kekule spelling %s (%s)", kekule.c_str(), isomer.kekule.c_str());
        printf(", rdCIPLabeler %s\n", isomer.reference.c_str());
    }
    if (isomers == 0)
    {
        printf("no isomer lines with labels (enumerated by an older script? remove the file)\n");
        return;
    }
    printf("CIP labels of %d isomers of the first %d structures: aromatic and Kekule spellings agree for %d "
           "(%.2f%%); equal to rdCIPLabeler's for %d aromatic (%.2f%%), %d Kekule (%.2f%%); target 100%% and "
           "at least 99.5%%\n",
           isomers, structures, same_spellings, 100.0 * same_spellings / isomers, aromatic_equal,
           100.0 * aromatic_equal / isomers, kekule_equal, 100.0 * kekule_equal / isomers);
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--dump")
        return bench::dumpLines(argv[2], [](Molecule& mol) { return labels(mol); });

    std::string source = argc > 1 ? argv[1] : "/usr/share/RDKit/Data/NCI/first_5K.smi";
    std::string isomers = argc > 2 ? argv[2] : "/tmp/cip_bench_isomers.tsv";
    int rounds = argc > 3 ? atoi(argv[3]) : 3;
    int structures = argc > 4 ? atoi(argv[4]) : 2000;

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
    compareLabels(lines, structures);
    if (rounds < 1)
        return 0;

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
