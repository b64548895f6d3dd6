// Rate of the CMF record coder as the index uses it: every structure coded
// through one shared (256, 16) LZW dictionary with a fresh CmfSaver per
// record, then every record decoded with a fresh CmfLoader, plainly and with
// the matcher's skip options, and Zcm containers written and read back.
// Reads the SMILES file named on the command line (one structure per line, a
// name may follow), or a built-in set of drug-like structures repeated
// 20,000 times.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "base/ptr_array.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "molecule/molecule.h"
#include "formats/smiles_loader.h"
#include "formats/zcm_loader.h"
#include "formats/zcm_saver.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Decodes every record with a fresh loader; returns the seconds taken.
double decodeAll(LzwDict& dict, const std::vector<Array<char>*>& records, bool skip, long long& atoms)
{
    atoms = 0;
    Molecule mol;
    Clock::time_point start = Clock::now();
    for (const Array<char>* record : records)
    {
        BufferScanner scanner(*record);
        CmfLoader loader(dict, scanner);
        loader.skip_cistrans = skip;
        loader.skip_stereocenters = skip;
        loader.skip_valence = skip;
        loader.loadMolecule(mol);
        atoms += mol.vertexCount();
    }
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 20000, lines))
        return 1;

    try
    {
        PtrArray<Molecule> molecules;
        int failed = 0;
        for (const std::string& line : lines)
        {
            BufferScanner scanner(line.c_str(), (int)line.size());
            SmilesLoader loader(scanner);
            Molecule& mol = *molecules.add(new Molecule());
            try
            {
                loader.loadMolecule(mol);
            }
            catch (Exception&)
            {
                molecules.removeLast();
                failed++;
            }
        }
        int n = molecules.size();
        if (n == 0)
        {
            fprintf(stderr, "no structure could be read\n");
            return 1;
        }

        LzwDict dict;
        std::vector<Array<char>*> records;
        long long bytes = 0;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < n; i++)
        {
            Array<char>* record = new Array<char>();
            ArrayOutput out(*record);
            CmfSaver saver(dict, out);
            saver.saveMolecule(*molecules[i]);
            bytes += record->size();
            records.push_back(record);
        }
        double encode = secondsSince(start);
        printf("CMF encodes: %d in %.3f s, %.0f per second (%d SMILES failed)\n", n, encode, n / encode, failed);
        printf("CMF mean record: %.1f bytes (dictionary %d entries)\n", (double)bytes / n, dict.getSize());

        long long atoms = 0;
        double decode = decodeAll(dict, records, false, atoms);
        printf("CMF decodes: %d in %.3f s, %.0f per second (%lld atoms)\n", n, decode, n / decode, atoms);
        decode = decodeAll(dict, records, true, atoms);
        printf("CMF decodes, skipping cis-trans, stereocentres and valences: %.0f per second\n", n / decode);

        Array<char> zcm;
        Molecule back;
        start = Clock::now();
        for (int i = 0; i < n; i++)
        {
            ArrayOutput out(zcm);
            ZcmSaver(out).saveMolecule(*molecules[i]);
            BufferScanner scanner(zcm);
            ZcmLoader(scanner).loadMolecule(back);
        }
        double zcm_time = secondsSince(start);
        printf("Zcm round trips: %d in %.3f s, %.0f per second\n", n, zcm_time, n / zcm_time);

        for (Array<char>* record : records)
            delete record;
    }
    catch (Exception& e)
    {
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
