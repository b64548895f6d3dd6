// Rates of the exact matcher (all conditions, each structure against a copy
// with its atoms in reverse order), of the gross formula in Hill order and
// of the molecular weight, beside the SMILES reader's rate on the same
// texts; then chains of 100 and 1,000 atoms against their reversed copies.
// Reads the SMILES file named on the command line (Debian's rdkit-data
// ships /usr/share/RDKit/Data/NCI/first_5K.smi) or the built-in set.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "descriptors/molecule_gross_formula.h"
#include "descriptors/molecule_mass.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "matching/molecule_exact_matcher.h"
#include "molecule/molecule.h"

using namespace tarvic;

namespace
{

// Parses the input texts into heap molecules, pairs each one with a copy whose atoms run
// backwards, and then times matching, formula and weight in separate loops over those same
// objects. The order of the loops counts, because the first formula pass leaves restored hydrogens
// in the molecules for the passes after it. Copies are made between timed sections, so their cost
// enters no rate. Each rate is printed beside the mean parsing time of the first loop, scaled to
// the number of molecules that could be read.
typedef std::chrono::steady_clock Clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Walks the vertex indices downwards and skips unused ones, since vertexEnd() is only an upper
// bound. With vertices 0, 1 and 3 the list handed to makeSubmolecule is 3, 1, 0.
void reversedCopy(Molecule& mol, Molecule& copy)
{
    Array<int> atoms;
    for (int v = mol.vertexEnd() - 1; v >= 0; v--)
        if (mol.hasVertex(v))
            atoms.push(v);
    copy.makeSubmolecule(mol, atoms, nullptr, 0);
}

// Turns a library Exception into false, so one unreadable record does not end the run. On false
// the caller in main discards mol, which may be partly filled.
bool load(const std::string& smiles, Molecule& mol)
{
    try
    {
        BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        return true;
    }
    catch (Exception&)
    {
        return false;
    }
}

// load_seconds must cover the same number of records as seconds, or the ratio means nothing. For
// example 1,000 records in 0.5 s against 0.25 s of loading print 2000 per second, 500.00 us and
// 2.00 x.
void report(const char* what, int count, double seconds, double load_seconds)
{
    printf("%-28s %8.0f per second %8.2f us per record  (%.2f x loading)\n", what, count / seconds, seconds / count * 1e6,
           seconds / load_seconds);
}

double chainMatch(int atoms)
{
    Molecule chain, copy;
    load(std::string(atoms, 'C'), chain);
    reversedCopy(chain, copy);
    // Both molecules exist by now, so only the matcher's construction and find() are timed.
    Clock::time_point start = Clock::now();
    MoleculeExactMatcher matcher(chain, copy);
    matcher.flags = MoleculeExactMatcher::CONDITION_ALL;
    bool found = matcher.find();
    double seconds = since(start);
    printf("%5d-atom chain against its reversed copy: %s in %.3f ms\n", atoms, found ? "match" : "NO MATCH",
           seconds * 1e3);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> texts;
    std::vector<std::string> lines;
    if (argc > 1)
    {
        if (!bench::readLines(argv[1], lines))
            return 1;
    }
    else
        for (int r = 0; r < 500; r++)
            for (const char* smiles : bench::SAMPLE_SMILES)
                lines.push_back(smiles);
    // Keeps the text before the first blank or tab, so "CCO ethanol" becomes "CCO". Without a
    // separator find_first_of gives npos and substr keeps the whole line.
    for (const std::string& line : lines)
        texts.push_back(line.substr(0, line.find_first_of(" \t")));

    // Loading: a fresh reader and molecule per record.
    std::vector<Molecule*> molecules;
    Clock::time_point start = Clock::now();
    for (const std::string& text : texts)
    {
        Molecule* mol = new Molecule();
        if (load(text, *mol))
            molecules.push_back(mol);
        else
            delete mol;
    }
    double load_seconds = since(start);
    int n = (int)molecules.size();
    printf("%d records (%zu unreadable)\n", n, texts.size() - n);
    report("SMILES loading", (int)texts.size(), load_seconds, load_seconds);
    // Averaged over all texts, unreadable ones included. If 5,000 texts take 0.5 s this is 100 us,
    // and 4,990 molecules are then compared with 0.499 s.
    double per_load = load_seconds / texts.size();

    std::vector<Molecule*> reversed;
    for (Molecule* mol : molecules)
    {
        Molecule* copy = new Molecule();
        reversedCopy(*mol, *copy);
        reversed.push_back(copy);
    }

    int matched = 0, failed = 0;
    start = Clock::now();
    // The index pairs a molecule with its own copy, so both vectors must keep the same order. A
    // throwing pair counts only as failed, and a pair that is neither matched nor failed was a
    // plain mismatch.
    for (int i = 0; i < n; i++)
    {
        try
        {
            MoleculeExactMatcher matcher(*molecules[i], *reversed[i]);
            matcher.flags = MoleculeExactMatcher::CONDITION_ALL;
            matched += matcher.find() ? 1 : 0;
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    double exact_seconds = since(start);
    report("exact match (ALL)", n, exact_seconds, per_load * n);
    printf("  %d of %d matched their reversed copy, %d errors\n", matched, n, failed);

    Array<char> text;
    // Restarts the count for the formula pass. The weight loop adds to it without a reset, so the
    // total printed at the end covers both; the repeated formula pass counts nothing, which keeps
    // its errors from being added twice.
    failed = 0;
    start = Clock::now();
    for (Molecule* mol : molecules)
    {
        try
        {
            std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(*mol);
            MoleculeGrossFormula::toString_Hill(*units, text, false);
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    double formula_seconds = since(start);
    report("gross formula (Hill)", n, formula_seconds, per_load * n);

    // Most of the first pass is the restoration of aromatic hydrogens, which
    // the molecules now keep.
    start = Clock::now();
    for (Molecule* mol : molecules)
    {
        try
        {
            std::unique_ptr<ObjArray<GrossFormulaUnit>> units = MoleculeGrossFormula::collect(*mol);
            MoleculeGrossFormula::toString_Hill(*units, text, false);
        }
        catch (Exception&)
        {
        }
    }
    report("  again, hydrogens restored", n, since(start), per_load * n);

    MoleculeMass mass;
    double sum = 0;
    start = Clock::now();
    for (Molecule* mol : molecules)
    {
        try
        {
            sum += mass.molecularWeight(*mol);
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    double mass_seconds = since(start);
    report("molecular weight", n, mass_seconds, per_load * n);
    // Uses the first formula pass, so the cost of restoring hydrogens is part of the combined
    // figure.
    report("formula and weight together", n, formula_seconds + mass_seconds, per_load * n);
    printf("  (%d errors, weights sum to %.1f)\n", failed, sum);

    double t100 = chainMatch(100);
    double t1000 = chainMatch(1000);
    // With ten times the atoms, a ratio near 10 means linear growth and one near 100 quadratic
    // growth.
    printf("1000-atom chain / 100-atom chain: %.1f x\n", t1000 / t100);

    for (Molecule* mol : molecules)
        delete mol;
    for (Molecule* mol : reversed)
        delete mol;
    return 0;
}
