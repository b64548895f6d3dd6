// Rates of the reaction model's whole-reaction operations: clones, transposed
// query copies and aromatize + dearomatize passes per second over reactions
// made of the built-in structures (each as reactant and product) or of the
// SMILES file named on the command line, then the time per atom of a clone
// (and of a transposed copy, up to 1,000 atoms: its sort is quadratic on runs
// of equal atoms) for reactions of one carbon chain of growing length.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "formats/smiles_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

using namespace tarvic;

namespace
{

// A monotonic clock, so adjusting the system time cannot distort the rates.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Repeats the call until at least a quarter second has passed; returns the
// seconds per call.
template <typename Call> double timePerCall(Call call)
{
    int runs = 0;
    Clock::time_point start = Clock::now();
    double elapsed = 0;
    // The body runs before the test, so runs is at least 1 at the division, even for a call longer
    // than the limit. A call of 0.1 s is made three times, the loop ends at about 0.3 s, and the
    // result is 0.1 s.
    do
    {
        call();
        runs++;
        // The clock is read after every call, so its small cost is part of the figure for very
        // short calls.
        elapsed = secondsSince(start);
    } while (elapsed < 0.25);
    return elapsed / runs;
}

// Fills the reaction with one unbranched carbon chain on each side, which gives 2 * atoms atoms in
// all. It accepts both reaction kinds through the base class and picks the matching molecule type
// at run time.
void buildChain(BaseReaction& rxn, int atoms)
{
    // Drops whatever the reaction held, so the atom count depends on the argument alone.
    rxn.clear();
    if (rxn.isQueryReaction())
    {
        QueryMolecule chain;
        for (int i = 0; i < atoms; i++)
        {
            // The atom and bond constraints are allocated here and handed to the query molecule;
            // this function keeps no pointer to them.
            chain.addAtom(new QueryMolecule::Atom(QueryMolecule::ATOM_NUMBER, 6));
            if (i > 0)
                chain.addBond(i - 1, i, new QueryMolecule::Bond(QueryMolecule::BOND_ORDER, 1));
        }
        rxn.addReactantCopy(chain, nullptr, nullptr);
        rxn.addProductCopy(chain, nullptr, nullptr);
        return;
    }
    Molecule chain;
    for (int i = 0; i < atoms; i++)
    {
        chain.addAtom(6);
        // A bond needs both its ends, so it is added once the later atom exists. Three atoms give
        // the bonds 0-1 and 1-2, and a single atom gives none.
        if (i > 0)
            chain.addBond(i - 1, i, 1);
    }
    rxn.addReactantCopy(chain, nullptr, nullptr);
    rxn.addProductCopy(chain, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    // Without an argument a null path is passed together with the built-in structures; a false
    // result ends the program before anything is timed.
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 100, lines))
        return 1;

    try
    {
        // The two arrays grow together, one entry each per accepted line, so the single count n is
        // valid as the bound for both.
        PtrArray<Reaction> reactions;
        PtrArray<QueryReaction> queries;
        long long atoms = 0;
        int failed = 0;
        for (const std::string& line : lines)
        {
            Molecule mol;
            QueryMolecule query;
            // Both forms of the structure must load before either reaction is added. A line that
            // loads as a molecule but fails as a query therefore counts as one failure and leaves
            // the arrays equally long.
            try
            {
                BufferScanner scanner(line.c_str(), (int)line.size());
                SmilesLoader(scanner).loadMolecule(mol);
                // The first loader has already read through its scanner, so the query form needs a
                // new one that starts at the beginning of the text.
                BufferScanner query_scanner(line.c_str(), (int)line.size());
                SmilesLoader(query_scanner).loadQueryMolecule(query);
            }
            catch (Exception&)
            {
                failed++;
                continue;
            }
            Reaction& rxn = *reactions.add(new Reaction());
            rxn.addReactantCopy(mol, nullptr, nullptr);
            rxn.addProductCopy(mol, nullptr, nullptr);
            QueryReaction& qrxn = *queries.add(new QueryReaction());
            qrxn.addReactantCopy(query, nullptr, nullptr);
            qrxn.addProductCopy(query, nullptr, nullptr);
            // The same molecule was added as reactant and as product, so its atoms count twice.
            atoms += 2 * mol.vertexCount();
        }
        int n = reactions.size();
        // Stops here when no line was accepted, since the rates below would say nothing about an
        // empty set.
        if (n == 0)
        {
            fprintf(stderr, "no structure could be read\n");
            return 1;
        }
        printf("%d reactions, %lld atoms (%d SMILES failed)\n", n, atoms, failed);

        // One target receives every clone, so constructing and destroying a Reaction stays outside
        // the timing. The chain measurements below use the same object again.
        Reaction copy;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < n; i++)
            copy.clone(*reactions[i], nullptr, nullptr, nullptr);
        double t = secondsSince(start);
        printf("clones: %.0f per second\n", n / t);

        QueryReaction transposed;
        start = Clock::now();
        // The transposed copies read the query reactions and write to one shared target, in the
        // same way as the clones.
        for (int i = 0; i < n; i++)
            transposed.makeTransposedForSubstructure(*queries[i]);
        t = secondsSince(start);
        printf("transposed copies: %.0f per second\n", n / t);

        AromaticityOptions options(AromaticityOptions::PLAIN);
        start = Clock::now();
        // This pass works on the stored reactions themselves, so it comes after the clone timing,
        // which thereby sees them as they were loaded. Each reaction goes through one aromatize
        // and one dearomatize call.
        for (int i = 0; i < n; i++)
        {
            reactions[i]->aromatize(options);
            reactions[i]->dearomatize(options);
        }
        t = secondsSince(start);
        printf("aromatize + dearomatize passes: %.0f per second\n", n / t);

        printf("\nchain reactions (one chain as reactant and product):\n");
        printf("%8s %16s %20s\n", "atoms", "clone ns/atom", "transposed ns/atom");
        for (int size : {10, 100, 1000, 10000})
        {
            Reaction chain;
            buildChain(chain, size);
            // The chain is built before the timer starts. The lambda captures by reference and is
            // called only within this statement, so both objects outlive it.
            double clone_time = timePerCall([&] { copy.clone(chain, nullptr, nullptr, nullptr); });
            // Both sides count: size 10 means 20 atoms, and a clone taking 2 microseconds is
            // printed as 2000 / 20 = 100 ns per atom.
            int chain_atoms = 2 * size;
            // The query chain is built and timed up to size 1000; at 10,000 neither happens and a
            // dash fills the column.
            if (size <= 1000)
            {
                QueryReaction query_chain;
                buildChain(query_chain, size);
                double transposed_time = timePerCall([&] { transposed.makeTransposedForSubstructure(query_chain); });
                printf("%8d %16.1f %20.1f\n", size, clone_time * 1e9 / chain_atoms,
                       transposed_time * 1e9 / chain_atoms);
            }
            else
                printf("%8d %16.1f %20s\n", size, clone_time * 1e9 / chain_atoms, "-");
        }
    }
    catch (Exception& e)
    {
        // Takes exceptions from the measured operations and from building the reactions; those
        // from reading a SMILES line were handled per line above.
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
