// Rate of the CDX reader: the structures of a SMILES file (the file named on
// the command line, else a built-in drug-like set repeated to 5,000 records)
// are laid out in 2D, written in Kekule form as one CDX document by a small
// writer of this program (the toolkit's CDX writer refuses) and as V2000
// molfiles. Then, in alternating rounds, the document is cut by
// MultipleCdxLoader with each record loaded by MoleculeCdxLoader, and the
// molfiles are loaded by MolfileLoader; prints records per second of both,
// their ratio (target: CDX at least 1.5x), the machine's load and the peak
// memory. Every CDX record read back is compared with its source by
// canonical SMILES, stereo left out.
//
// The document goes to the second argument (default cdx_loader_bench.cdx)
// and the canonical SMILES of the sources, one per line, beside it with the
// suffix ".can", so that an independent reader can be run on the document:
//   cdx_loader_bench nci.smi doc.cdx
//   obabel -icdx doc.cdx -ocan -xk -O other.can
//   cdx_loader_bench --agree doc.cdx.can other.can
// The last form reads the other reader's SMILES (in Kekule form, so that the
// two aromaticity models do not differ) with the toolkit and prints the
// share of records whose canonical SMILES (without stereo) agree.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "formats/smiles_loader.h"
#include "interchange/molecule_cdx_loader.h"
#include "interchange/multiple_cdx_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/molecule_dearomatizer.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Little-endian items of a CDX document.
struct CdxWriter
{
    std::string bytes;
    int next_id = 1;

    void le(long long value, int width)
    {
        for (int i = 0; i < width; i++)
            bytes += (char)((value >> (8 * i)) & 0xFF);
    }
    int object(int tag)
    {
        le(tag, 2);
        le(next_id, 4);
        return next_id++;
    }
    void end()
    {
        le(0, 2);
    }
    void prop(int tag, long long value, int width)
    {
        le(tag, 2);
        le(width, 2);
        le(value, width);
    }
    void text(int tag, const std::string& characters)
    {
        le(tag, 2);
        le(2 + (int)characters.size(), 2);
        le(0, 2);
        bytes += characters;
    }

    // One fragment with an object tag naming its record number; the
    // coordinates are those the reader's factor turns back into the layout's,
    // y negated, since the page's y grows downwards.
    void fragment(Molecule& mol, int number)
    {
        const double scale = 1.0 / MoleculeCdxLoader::COORDINATE_FACTOR;
        object(0x8003);
        std::vector<int> ids(mol.vertexEnd(), 0);
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            ids[v] = object(0x8004);
            const Vec3f& xyz = mol.getAtomXyz(v);
            le(0x0200, 2);
            le(8, 2);
            le((long long)(-xyz.y * scale), 4);
            le((long long)(xyz.x * scale), 4);
            if (mol.getAtomNumber(v) != 6)
                prop(0x0402, mol.getAtomNumber(v), 2);
            // Four-byte charges and the hydrogen count (which the toolkit
            // reads and derives itself) are what other readers look for.
            if (mol.getAtomCharge(v) != 0)
                prop(0x0421, mol.getAtomCharge(v), 4);
            prop(0x042B, mol.getImplicitH_NoThrow(v, 0), 2);
            if (mol.getAtomIsotope(v) != 0)
                prop(0x0420, mol.getAtomIsotope(v), 2);
            int radical = mol.getAtomRadical_NoThrow(v, 0);
            if (radical != 0)
                prop(0x0422, radical, 1);
            end();
        }
        for (int e = mol.edgeBegin(); e != mol.edgeEnd(); e = mol.edgeNext(e))
        {
            object(0x8005);
            prop(0x0604, ids[mol.getEdge(e).beg], 4);
            prop(0x0605, ids[mol.getEdge(e).end], 4);
            int order = mol.getBondOrder(e);
            if (order != 1)
                prop(0x0600, order == 2 ? 2 : order == 3 ? 4 : 0x80, 2);
            end();
        }
        // After the atoms and bonds: some readers stop a fragment at a tag.
        object(0x8011);
        text(0x1500, "record");
        text(0x1501, std::to_string(number));
        end();
        end();
    }
};

// The canonical SMILES without stereo: the bench writes no wedges, and a
// reader derives cis-trans bonds from the drawing where the source said none.
std::string canonicalSmiles(Molecule& mol)
{
    mol.stereocenters.clear();
    mol.cis_trans.clear();
    mol.allene_stereo.clear();
    Array<char> out;
    ArrayOutput output(out);
    MoleculeAromatizer::aromatizeBonds(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    CanonicalSmilesSaver(output).saveMolecule(mol);
    return std::string(out.ptr(), out.size());
}

// Another reader's aromatic rings may not be the toolkit's: its SMILES is
// put in Kekule form first, as the sources were.
std::string canonicalOfSmiles(const std::string& smiles)
{
    Molecule mol;
    BufferScanner scanner(smiles.c_str(), (int)smiles.size());
    SmilesLoader(scanner).loadMolecule(mol);
    MoleculeDearomatizer::dearomatizeMolecule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    return canonicalSmiles(mol);
}

std::string loadAverage()
{
    FILE* f = fopen("/proc/loadavg", "r");
    char text[128] = "?";
    if (f != nullptr)
    {
        if (fgets(text, sizeof(text), f) == nullptr)
            text[0] = 0;
        fclose(f);
    }
    std::string s = text;
    return s.substr(0, s.find('\n'));
}

// Reads the other reader's SMILES with the toolkit and compares them with
// the reference line by line.
int agree(const char* reference_path, const char* other_path)
{
    std::vector<std::string> reference, other;
    if (!bench::readLines(reference_path, reference) || !bench::readLines(other_path, other))
        return 1;
    int same = 0, unreadable = 0;
    for (size_t i = 0; i < reference.size() && i < other.size(); i++)
    {
        std::string smiles = other[i].substr(0, other[i].find_first_of(" \t"));
        try
        {
            if (canonicalOfSmiles(smiles) == reference[i])
                same++;
            else if (getenv("CDX_BENCH_VERBOSE") != nullptr)
                printf("record %zu: %s / %s\n", i, reference[i].c_str(), smiles.c_str());
        }
        catch (Exception&)
        {
            unreadable++;
        }
    }
    printf("%zu reference records, %zu from the other reader; %d agree (%.2f%%), %d unreadable\n", reference.size(),
           other.size(), same, 100.0 * same / (reference.empty() ? 1 : reference.size()), unreadable);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--agree")
        return agree(argv[2], argv[3]);

    std::vector<std::string> lines;
    if (!bench::readLinesOr(argc > 1 ? argv[1] : nullptr, bench::SAMPLE_SMILES, 1, lines))
        return 1;
    if (argc <= 1)
    {
        std::vector<std::string> sample = lines;
        while (lines.size() < 5000)
            lines.push_back(sample[lines.size() % sample.size()]);
    }
    const char* cdx_path = argc > 2 ? argv[2] : "cdx_loader_bench.cdx";

    // Sources: laid out, in Kekule form; each becomes one fragment and one
    // molfile.
    CdxWriter document;
    document.bytes = std::string("VjCD0100") + std::string(20, '\0');
    document.object(0x8000);
    document.object(0x8001);
    std::vector<std::string> molfiles, reference;
    int skipped = 0;
    for (const std::string& line : lines)
    {
        std::string smiles = line.substr(0, line.find_first_of(" \t"));
        try
        {
            Molecule mol;
            BufferScanner scanner(smiles.c_str(), (int)smiles.size());
            SmilesLoader(scanner).loadMolecule(mol);
            MoleculeDearomatizer::dearomatizeMolecule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
            MoleculeLayout layout(mol, false);
            layout.make();
            Array<char> molfile;
            ArrayOutput output(molfile);
            MolfileSaver saver(output);
            saver.mode = MolfileSaver::MODE_2000;
            saver.saveMolecule(mol);
            std::string text(molfile.ptr(), molfile.size());
            Molecule copy;
            copy.clone(mol, nullptr, nullptr, 0);
            std::string canonical = canonicalSmiles(copy);
            document.fragment(mol, (int)reference.size() + 1);
            molfiles.push_back(text);
            reference.push_back(canonical);
        }
        catch (Exception&)
        {
            skipped++;
        }
    }
    document.end();
    document.end();
    printf("%zu records (%d sources skipped), CDX document of %zu bytes\n", reference.size(), skipped,
           document.bytes.size());

    std::ofstream(cdx_path, std::ios::binary).write(document.bytes.data(), (std::streamsize)document.bytes.size());
    std::ofstream can(std::string(cdx_path) + ".can");
    for (const std::string& r : reference)
        can << r << "\n";
    printf("wrote %s and %s.can\n", cdx_path, cdx_path);

    // Read back once: every record against its source.
    {
        BufferScanner scanner(document.bytes.data(), (int)document.bytes.size());
        MultipleCdxLoader splitter(scanner);
        size_t same = 0, records = 0, failed = 0;
        while (!splitter.isEOF())
        {
            splitter.readNext();
            BufferScanner record(splitter.data);
            Molecule mol;
            try
            {
                MoleculeCdxLoader(record).loadMolecule(mol);
                if (records < reference.size() && canonicalSmiles(mol) == reference[records])
                    same++;
            }
            catch (Exception& e)
            {
                if (failed++ < 5)
                    printf("record %zu: %s\n", records, e.message());
            }
            records++;
        }
        printf("read back: %zu records, %zu agree with their source, %zu failed\n", records, same, failed);
    }

    const int rounds = 5;
    double cdx_seconds = 0, mol_seconds = 0;
    long long cdx_records = 0, mol_records = 0;
    Molecule mol;
    for (int r = 0; r < rounds; r++)
    {
        Clock::time_point start = Clock::now();
        BufferScanner scanner(document.bytes.data(), (int)document.bytes.size());
        MultipleCdxLoader splitter(scanner);
        while (!splitter.isEOF())
        {
            splitter.readNext();
            BufferScanner record(splitter.data);
            MoleculeCdxLoader loader(record);
            loader.loadMolecule(mol);
            cdx_records++;
        }
        cdx_seconds += secondsSince(start);

        start = Clock::now();
        for (const std::string& text : molfiles)
        {
            BufferScanner record(text.c_str(), (int)text.size());
            MolfileLoader loader(record);
            loader.loadMolecule(mol);
            mol_records++;
        }
        mol_seconds += secondsSince(start);
    }
    // The two halves apart: cutting the records, and reading cut records.
    std::vector<std::string> records;
    Clock::time_point start = Clock::now();
    for (int r = 0; r < rounds; r++)
    {
        records.clear();
        BufferScanner scanner(document.bytes.data(), (int)document.bytes.size());
        MultipleCdxLoader splitter(scanner);
        while (!splitter.isEOF())
        {
            splitter.readNext();
            records.emplace_back(splitter.data.ptr(), splitter.data.size());
        }
    }
    double split_rate = rounds * records.size() / secondsSince(start);
    start = Clock::now();
    for (int r = 0; r < rounds; r++)
        for (const std::string& text : records)
        {
            BufferScanner record(text.data(), (int)text.size());
            MoleculeCdxLoader loader(record);
            loader.loadMolecule(mol);
        }
    double read_rate = rounds * records.size() / secondsSince(start);

    double cdx_rate = cdx_records / cdx_seconds;
    double mol_rate = mol_records / mol_seconds;
    printf("CDX (splitter + reader) %10.0f records/s\n", cdx_rate);
    printf("  splitter alone        %10.0f records/s\n", split_rate);
    printf("  reader alone          %10.0f records/s\n", read_rate);
    printf("V2000 molfile reader    %10.0f records/s\n", mol_rate);
    printf("ratio CDX / molfile     %10.2f (target 1.5), load average %s\n", cdx_rate / mol_rate, loadAverage().c_str());

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
