// Rates of the compact reaction records as the reaction index uses them:
// reactions made of the built-in structures (each one the reactant and the
// next the product), or of the reaction SMILES file named on the command
// line, coded through one shared (256, 16) LZW dictionary with a fresh
// CrfSaver per record, then decoded with a fresh CrfLoader per record; Zcr
// round trips and full reaction fingerprints; and for comparison the CMF
// records and molecule fingerprints of the same molecules. The decode time
// per record is printed for the first 10,000 and the first 100,000 records
// of one dictionary.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "base/ptr_array.h"
#include "bench/sample_smiles.h"
#include "descriptors/molecule_fingerprint.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "reaction/crf_loader.h"
#include "reaction/crf_saver.h"
#include "reaction/reaction.h"
#include "reaction/reaction_fingerprint.h"
#include "reaction/rsmiles_loader.h"
#include "reaction/zcr_loader.h"
#include "reaction/zcr_saver.h"

using namespace tarvic;

namespace
{

// A steady clock never runs backwards, so a change of the system time during a run cannot give a
// negative interval.
typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    // The tick difference becomes fractional seconds, so 250 ms gives 0.25 and short runs are not
    // rounded to whole units.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Decodes records 0 to n - 1 in the order they were coded and returns the seconds taken. The
// caller must pass n no larger than records.size() and the dictionary the records were coded with,
// since their codes mean nothing against another one. One Reaction is loaded over and over, so
// building it stays outside the timed loop, while the scanner and loader of each record are inside
// it.
double decodeReactions(LzwDict& dict, const std::vector<Array<char>*>& records, int n)
{
    Reaction rxn;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < n; i++)
    {
        BufferScanner scanner(*records[i]);
        CrfLoader(dict, scanner).loadReaction(rxn);
    }
    return secondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> lines;
    if (argc > 1)
    {
        if (!bench::readLines(argv[1], lines))
            return 1;
    }
    else
    {
        const int n = (int)(sizeof(bench::SAMPLE_SMILES) / sizeof(bench::SAMPLE_SMILES[0]));
        // The count is tested only between whole passes over the samples, so the list may end
        // above 100,000: 300 samples would take 334 passes and give 100,200 lines.
        for (int r = 0; lines.size() < 100000; r++)
            for (int i = 0; i < n; i++)
                lines.push_back(std::string(bench::SAMPLE_SMILES[i]) + ">>" + bench::SAMPLE_SMILES[(i + 1) % n]);
    }

    try
    {
        PtrArray<Reaction> reactions;
        int failed = 0;
        for (const std::string& line : lines)
        {
            BufferScanner scanner(line.c_str(), (int)line.size());
            Reaction& rxn = *reactions.add(new Reaction());
            // The inner try keeps one unreadable line from ending the run; it is only counted.
            try
            {
                RSmilesLoader(scanner).loadReaction(rxn);
            }
            catch (Exception&)
            {
                // The reaction was added before it was read, so on an error it is the last
                // element. Dropping it keeps indices 0 to n - 1 filled with loaded reactions only,
                // as the loops below expect.
                reactions.removeLast();
                failed++;
            }
        }
        int n = reactions.size();
        // Every rate and mean below divides by n or by a time that grows with it, so an empty set
        // ends here.
        if (n == 0)
        {
            fprintf(stderr, "no reaction could be read\n");
            return 1;
        }
        printf("%d reactions (%d failed)\n", n, failed);

        // CRF records on one shared dictionary; every rate is the best of
        // three runs, the encodes each on a fresh dictionary.
        const int RUNS = 3;
        LzwDict dict;
        std::vector<Array<char>*> records;
        long long coded_bytes = 0, plain_bytes = 0;
        double crf_encode = 0;
        for (int run = 0; run < RUNS; run++)
        {
            // Coding adds entries to the dictionary, so a run that inherited the last run's
            // entries would do different work. Starting empty makes the three times comparable.
            LzwDict run_dict;
            std::vector<Array<char>*> run_records;
            Clock::time_point start = Clock::now();
            for (int i = 0; i < n; i++)
            {
                Array<char>* record = new Array<char>();
                ArrayOutput out(*record);
                CrfSaver(run_dict, out).saveReaction(*reactions[i]);
                // The records are kept until the clock has been read, so freeing them is not part
                // of the encoding time.
                run_records.push_back(record);
            }
            double t = secondsSince(start);
            // The first run sets the value and later ones only lower it: times of 0.50, 0.40 and
            // 0.45 s leave 0.50, 0.40 and 0.40.
            crf_encode = run == 0 || t < crf_encode ? t : crf_encode;
            for (Array<char>* record : run_records)
                delete record;
        }
        // This untimed pass makes the records that are kept, all on the dictionary that the
        // decodes below use.
        for (int i = 0; i < n; i++)
        {
            Array<char>* record = new Array<char>();
            ArrayOutput out(*record);
            CrfSaver(dict, out).saveReaction(*reactions[i]);
            coded_bytes += record->size();
            records.push_back(record);
        }
        Array<char> plain;
        for (int i = 0; i < n; i++)
        {
            ArrayOutput out(plain);
            // Without a dictionary argument each record is written on its own, which gives the
            // plain size to set against the coded one.
            CrfSaver(out).saveReaction(*reactions[i]);
            plain_bytes += plain.size();
        }
        double crf_decode = 0;
        for (int run = 0; run < RUNS; run++)
        {
            double t = decodeReactions(dict, records, n);
            crf_decode = run == 0 || t < crf_decode ? t : crf_decode;
        }

        // The molecules' CMF records alone, on a dictionary of their own.
        LzwDict mol_dict;
        std::vector<Array<char>*> mol_records;
        double cmf_encode = 0;
        for (int run = 0; run < RUNS; run++)
        {
            LzwDict run_dict;
            std::vector<Array<char>*> run_records;
            Clock::time_point start = Clock::now();
            for (int i = 0; i < n; i++)
            {
                Reaction& rxn = *reactions[i];
                // The records of all reactions go into one flat list, so there can be more of them
                // than n. The rates still divide by n: 100,000 reactions of two molecules give
                // 200,000 records but count as 100,000, which keeps them comparable with the CRF
                // rates.
                for (int j = rxn.begin(); j != rxn.end(); j = rxn.next(j))
                {
                    Array<char>* record = new Array<char>();
                    ArrayOutput out(*record);
                    CmfSaver(run_dict, out).saveMolecule(rxn.getMolecule(j));
                    run_records.push_back(record);
                }
            }
            double t = secondsSince(start);
            cmf_encode = run == 0 || t < cmf_encode ? t : cmf_encode;
            for (Array<char>* record : run_records)
                delete record;
        }
        for (int i = 0; i < n; i++)
        {
            Reaction& rxn = *reactions[i];
            for (int j = rxn.begin(); j != rxn.end(); j = rxn.next(j))
            {
                Array<char>* record = new Array<char>();
                ArrayOutput out(*record);
                CmfSaver(mol_dict, out).saveMolecule(rxn.getMolecule(j));
                mol_records.push_back(record);
            }
        }
        // Two molecules per record, decoded in turn as a reaction's are.
        Molecule mols[2];
        double cmf_decode = 0;
        for (int run = 0; run < RUNS; run++)
        {
            Clock::time_point start = Clock::now();
            for (size_t k = 0; k < mol_records.size(); k++)
            {
                BufferScanner scanner(*mol_records[k]);
                CmfLoader(mol_dict, scanner).loadMolecule(mols[k % 2]);
            }
            double t = secondsSince(start);
            cmf_decode = run == 0 || t < cmf_decode ? t : cmf_decode;
        }

        // Both times cover the same reactions, so their quotient is the relative cost: 0.6 s
        // against 0.5 s prints 1.20x.
        printf("CRF encodes: %.0f per second; the molecules' CMF records alone: %.0f per second (CRF costs %.2fx)\n",
               n / crf_encode, n / cmf_encode, crf_encode / cmf_encode);
        printf("CRF decodes: %.0f per second; the molecules' CMF records alone: %.0f per second (CRF costs %.2fx)\n",
               n / crf_decode, n / cmf_decode, crf_decode / cmf_decode);
        // The coded mean counts the record bytes only; the dictionary they depend on is reported
        // by its entries and not spread over the records.
        printf("CRF mean record: %.1f bytes plain, %.1f bytes coded (dictionary %d entries)\n", (double)plain_bytes / n,
               (double)coded_bytes / n, dict.getSize());
        // The longer decode reads indices up to 99,999, so with fewer loaded reactions the
        // comparison is left out.
        if (n >= 100000)
        {
            // Both decodes start at record 0, so the second includes the first 10,000 again. A
            // quotient near 1 means that the later records, coded when the dictionary was larger,
            // take no longer. A total of 0.05 s over 10,000 records prints as 5.00 us.
            double first = decodeReactions(dict, records, 10000) / 10000;
            double all = decodeReactions(dict, records, 100000) / 100000;
            printf("CRF decode per record: %.2f us over the first 10,000, %.2f us over the first 100,000 (%.2fx)\n",
                   first * 1e6, all * 1e6, all / first);
        }

        Array<char> zcr;
        Reaction back;
        int zcr_count = n < 20000 ? n : 20000;
        Clock::time_point start = Clock::now();
        // One pass over at most 20,000 reactions; the time covers both saving and loading, and no
        // dictionary is shared between records.
        for (int i = 0; i < zcr_count; i++)
        {
            ArrayOutput out(zcr);
            ZcrSaver(out).saveReaction(*reactions[i]);
            BufferScanner scanner(zcr);
            ZcrLoader(scanner).loadReaction(back);
        }
        double t = secondsSince(start);
        printf("Zcr round trips: %.0f per second\n", zcr_count / t);

        // Both builders below get these same parameters, so the cost quotient does not come from
        // differing sizes.
        MoleculeFingerprintParameters parameters;
        parameters.extraPart = true;
        parameters.chemicalSimilarity = false;
        parameters.ordinaryWords = 25;
        parameters.anyWords = 15;
        parameters.tautomerWords = 10;
        parameters.similarityWords = 8;
        int fp_count = n < 5000 ? n : 5000;
        double rfp = 0, mfp = 0;
        for (int run = 0; run < RUNS; run++)
        {
            start = Clock::now();
            for (int i = 0; i < fp_count; i++)
            {
                ReactionFingerprintBuilder builder(*reactions[i], parameters);
                builder.parseFingerprintType("full", false);
                builder.process();
            }
            // This t belongs to the loop body and hides the one of the Zcr timing; start, however,
            // is the outer variable, set anew before each of the two measurements.
            double t = secondsSince(start);
            rfp = run == 0 || t < rfp ? t : rfp;
            start = Clock::now();
            for (int i = 0; i < fp_count; i++)
            {
                Reaction& rxn = *reactions[i];
                for (int j = rxn.begin(); j != rxn.end(); j = rxn.next(j))
                {
                    MoleculeFingerprintBuilder builder(rxn.getMolecule(j), parameters);
                    // These switches affect the molecule side only, so changing them shifts mfp
                    // and with it the printed quotient.
                    builder.skipTautomer = true;
                    builder.skipAnyAtoms = builder.skipAnyBonds = builder.skipAnyAtomsAndBonds = true;
                    builder.process();
                }
            }
            t = secondsSince(start);
            mfp = run == 0 || t < mfp ? t : mfp;
        }
        // mfp covers all molecules of fp_count reactions, so its rate too is in reactions and not
        // in molecules.
        printf("full reaction fingerprints: %.0f per second; the molecule fingerprints alone: %.0f reactions per "
               "second (reaction fingerprint costs %.2fx)\n",
               fp_count / rfp, fp_count / mfp, rfp / mfp);

        // The vectors hold plain pointers and would free only those, so the records are deleted by
        // hand, after the last decode that reads them.
        for (Array<char>* record : records)
            delete record;
        for (Array<char>* record : mol_records)
            delete record;
    }
    catch (Exception& e)
    {
        // Unreadable input lines were dealt with above; an error from any later coding, decoding
        // or fingerprint step stops the whole run with exit code 1.
        fprintf(stderr, "error: %s\n", e.message());
        return 1;
    }
    return 0;
}
