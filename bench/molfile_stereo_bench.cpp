// Stereo of the molfiles the molecule conversion writes, as another toolkit
// reads them, and the time of the drawing step. Not a test: it prints
// figures.
//
//   molfile_stereo_bench [file.smi [structures [isomers.tsv [rounds]]]]
//
// The stereoisomers of the first structures of file.smi (2,000 of Debian's
// NCI file by default; every stereocentre and double bond enumerated by
// RDKit's EnumerateStereoisomers, at most 32 per structure, by
// bench/molfile_stereo_reference.py) are written to isomers.tsv when that
// file does not exist yet; those this toolkit's SMILES reader refuses are
// counted and left out. Each isomer is converted by the core's molfile
// call (what the SQL function molfile runs: V2000 here) and written as
// V3000 after the drawing step that call uses; RDKit reads both files and
// RDKit's own drawings of the isomers, and the program prints how many of
// each it reads as another isomer, of all and of the bridged structures,
// and how many this toolkit's reader reads as another. Then the marking
// with its check is timed beside the marking alone on drawings made once,
// and the whole drawing step beside the drawing without its check (the
// standard layout and the wedges of the first bond the marking takes), the
// two taking turns, with the machine's load.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/reference_rounds.h"
#include "bench/sample_smiles.h"
#include "bench/smiles_dump.h"
#include "formats/molfile_loader.h"
#include "formats/molfile_saver.h"
#include "io/output.h"
#include "io/scanner.h"
#include "layout/molecule_layout.h"
#include "layout/molfile_layout.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_convert_c.h"
#include "search_core/tests/default_settings.h"
#include "search_core/vorzo_core_c.h"

using namespace tarvic;

namespace
{

typedef std::chrono::steady_clock Clock;

const char* referenceScript()
{
#ifdef MOLFILE_STEREO_REFERENCE
    return MOLFILE_STEREO_REFERENCE;
#else
    return "bench/molfile_stereo_reference.py";
#endif
}

struct Isomer
{
    std::string smiles;
    bool bridged = false;
    std::unique_ptr<Molecule> mol;
};

// RDKit's figures of one file, and the names it read as another isomer.
struct Reading
{
    bool ok = false;
    int read = 0, other = 0, unreadable = 0, bridged = 0, other_bridged = 0;
    std::vector<int> others, unreadables;
};

Reading readByReference(const std::vector<std::string>& args)
{
    Reading reading;
    std::vector<std::string> lines;
    if (!bench::runScript(referenceScript(), args, lines))
        return reading;
    for (const std::string& line : lines)
    {
        int name = 0;
        if (sscanf(line.c_str(), "read %d other %d unreadable %d bridged %d other_bridged %d", &reading.read,
                   &reading.other, &reading.unreadable, &reading.bridged, &reading.other_bridged) == 5)
            reading.ok = true;
        else if (sscanf(line.c_str(), "other %d", &name) == 1)
            reading.others.push_back(name);
        else if (sscanf(line.c_str(), "unreadable %d", &name) == 1)
            reading.unreadables.push_back(name);
    }
    return reading;
}

std::string text(const Array<char>& buffer)
{
    std::string value(buffer.ptr(), buffer.size());
    return value.substr(0, value.find('\0'));
}

// This toolkit's reading of the molfile, against the isomer's.
bool readsBack(const std::string& molfile, const std::string& expected)
{
    try
    {
        Molecule back;
        BufferScanner scanner(molfile.c_str(), (int)molfile.size());
        MolfileLoader loader(scanner);
        loader.loadMolecule(back);
        return bench::coreCanonical(back) == expected;
    }
    catch (Exception&)
    {
        return false;
    }
}

// The V3000 file the molfile call would write in that mode: the drawing
// step, then the writer.
std::string v3000(Molecule& source)
{
    Molecule mol;
    mol.clone(source, nullptr, nullptr, 0);
    MolfileLayout::drawStereo(mol);
    Array<char> out;
    ArrayOutput output(out);
    MolfileSaver saver(output);
    saver.mode = MolfileSaver::MODE_3000;
    saver.saveMolecule(mol);
    return text(out);
}

// A molfile as an SD record named by the isomer's index; an empty record
// for a failed conversion keeps the names in step.
void writeRecord(FILE* sdf, int index, const std::string& molfile)
{
    if (molfile.empty())
    {
        fprintf(sdf, "%d\n  bench\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n", index);
        return;
    }
    size_t first_line = molfile.find('\n');
    fprintf(sdf, "%d%s$$$$\n", index, molfile.substr(first_line).c_str());
}

void printReading(const char* what, const Reading& reading, int ours, const std::vector<Isomer>& isomers)
{
    if (!reading.ok)
    {
        printf("%-26s RDKit not run (python3-rdkit missing?); this toolkit reads %d as another isomer\n", what, ours);
        return;
    }
    printf("%-26s RDKit reads %d: %d as another isomer (%d of the %d bridged), %d unreadable; this toolkit reads %d "
           "as another isomer\n",
           what, reading.read, reading.other, reading.other_bridged, reading.bridged, reading.unreadable, ours);
    for (size_t i = 0; i < reading.others.size() && i < 5; i++)
        printf("    another isomer: %s\n", isomers[reading.others[i]].smiles.c_str());
    for (size_t i = 0; i < reading.unreadables.size() && i < 5; i++)
        printf("    unreadable: %s\n", isomers[reading.unreadables[i]].smiles.c_str());
}

// The drawing as the molfile conversion made it before its check: the
// standard layout and the wedges of the first bond the marking takes.
void plainDrawing(Molecule& mol)
{
    MoleculeLayout layout(mol, false);
    layout.make();
    mol.clearBondDirections();
    mol.stereocenters.markBonds();
    mol.allene_stereo.markBonds();
}

double timeDrawing(const std::vector<Isomer>& isomers, bool checked, int& failed)
{
    failed = 0;
    Clock::time_point start = Clock::now();
    for (const Isomer& isomer : isomers)
    {
        Molecule mol;
        mol.clone(*isomer.mol, nullptr, nullptr, 0);
        try
        {
            if (checked)
                MolfileLayout::draw(mol);
            else
                plainDrawing(mol);
        }
        catch (Exception&)
        {
            failed++;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The isomers drawn once by the standard layout; how many of the drawings
// the check finds at fault.
int standardDrawings(const std::vector<Isomer>& isomers, std::vector<std::unique_ptr<Molecule>>& drawings)
{
    int count = 0;
    for (const Isomer& isomer : isomers)
    {
        std::unique_ptr<Molecule> mol(new Molecule());
        mol->clone(*isomer.mol, nullptr, nullptr, 0);
        try
        {
            MoleculeLayout layout(*mol, false);
            layout.make();
            if (MolfileLayout::markDrawing(*mol) != 0)
                count++;
            drawings.push_back(std::move(mol));
        }
        catch (Exception&)
        {
            count++;
        }
    }
    return count;
}

// One round of marking the drawings: the wedges of the first bond the
// marking takes alone, or the drawing step's marks with their check.
double timeMarking(std::vector<std::unique_ptr<Molecule>>& drawings, bool checked)
{
    Clock::time_point start = Clock::now();
    for (std::unique_ptr<Molecule>& mol : drawings)
    {
        if (checked)
            MolfileLayout::markDrawing(*mol);
        else
        {
            mol->clearBondDirections();
            mol->stereocenters.markBonds();
            mol->allene_stereo.markBonds();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::string source = argc > 1 ? argv[1] : "/usr/share/RDKit/Data/NCI/first_5K.smi";
    std::string structures = argc > 2 ? argv[2] : "2000";
    std::string isomers_path = argc > 3 ? argv[3] : "/tmp/molfile_stereo_bench_isomers.tsv";
    int rounds = argc > 4 ? atoi(argv[4]) : 3;

    struct stat info;
    if (stat(isomers_path.c_str(), &info) != 0)
    {
        std::vector<std::string> lines;
        if (!bench::runScript(referenceScript(), {"isomers", source, structures, "32", isomers_path}, lines))
        {
            printf("cannot enumerate the stereoisomers of %s (python3-rdkit missing?)\n", source.c_str());
            return 1;
        }
        printf("stereoisomers of the first %s structures of %s written to %s\n", structures.c_str(), source.c_str(),
               isomers_path.c_str());
    }

    // The isomers this toolkit's SMILES reader takes, in a file of their
    // own that names the SD records for the reference script.
    std::vector<std::string> lines;
    if (!bench::readLines(isomers_path.c_str(), lines))
        return 1;
    std::string drawn_path = isomers_path + ".drawn.tsv";
    FILE* drawn = fopen(drawn_path.c_str(), "w");
    if (drawn == nullptr)
    {
        printf("cannot write %s\n", drawn_path.c_str());
        return 1;
    }
    std::vector<Isomer> isomers;
    int refused = 0, bridged = 0;
    for (const std::string& line : lines)
    {
        Isomer isomer;
        isomer.smiles = bench::firstWord(line);
        isomer.bridged = line.size() > 1 && line.compare(line.size() - 2, 2, "\t1") == 0;
        isomer.mol.reset(new Molecule());
        if (!bench::loadSmiles(isomer.smiles, *isomer.mol))
        {
            refused++;
            continue;
        }
        bridged += isomer.bridged ? 1 : 0;
        fprintf(drawn, "%s\n", line.c_str());
        isomers.push_back(std::move(isomer));
    }
    fclose(drawn);
    printf("%s: %zu stereoisomers, %d of bridged structures (%d more refused by this toolkit's SMILES reader)\n",
           isomers_path.c_str(), isomers.size(), bridged, refused);

    vorzo_session_id id = vorzoAllocateSessionID();
    vorzoSetSessionID(id);
    vorzoSetContext(0);
    setDatabaseDefaults();

    std::string v2000_path = isomers_path + ".v2000.sdf";
    std::string v3000_path = isomers_path + ".v3000.sdf";
    FILE* v2000_sdf = fopen(v2000_path.c_str(), "w");
    FILE* v3000_sdf = fopen(v3000_path.c_str(), "w");
    if (v2000_sdf == nullptr || v3000_sdf == nullptr)
    {
        printf("cannot write %s or %s\n", v2000_path.c_str(), v3000_path.c_str());
        return 1;
    }
    int ours_v2000 = 0, ours_v3000 = 0, failed = 0;
    for (size_t i = 0; i < isomers.size(); i++)
    {
        Isomer& isomer = isomers[i];
        const char* converted = sulvoMolfile(isomer.smiles.data(), (int)isomer.smiles.size());
        std::string molfile = converted != nullptr ? converted : "";
        std::string molfile3000;
        try
        {
            molfile3000 = v3000(*isomer.mol);
        }
        catch (Exception&)
        {
        }
        failed += molfile.empty() || molfile3000.empty() ? 1 : 0;
        std::string expected = bench::coreCanonical(*isomer.mol);
        ours_v2000 += readsBack(molfile, expected) ? 0 : 1;
        ours_v3000 += readsBack(molfile3000, expected) ? 0 : 1;
        writeRecord(v2000_sdf, (int)i, molfile);
        writeRecord(v3000_sdf, (int)i, molfile3000);
    }
    fclose(v2000_sdf);
    fclose(v3000_sdf);
    vorzoReleaseSessionID(id);
    printf("conversions failed: %d\n", failed);

    printReading("molfile call (V2000):", readByReference({"read", v2000_path, drawn_path}), ours_v2000, isomers);
    printReading("drawing step, V3000:", readByReference({"read", v3000_path, drawn_path}), ours_v3000, isomers);
    Reading own = readByReference({"own", drawn_path});
    if (own.ok)
        printf("%-26s RDKit reads %d: %d as another isomer (%d of the %d bridged)\n", "RDKit's own drawings:", own.read,
               own.other, own.other_bridged, own.bridged);

    std::vector<std::unique_ptr<Molecule>> drawings;
    printf("standard drawings the check finds at fault: %d of %zu\n", standardDrawings(isomers, drawings),
           isomers.size());
    if (rounds < 1)
        return 0;

    // The check on drawings made once, without the layout's time around it.
    double alone = 0, with_check = 0;
    for (int r = 0; r < 10 * rounds; r++)
    {
        alone += timeMarking(drawings, false);
        with_check += timeMarking(drawings, true);
    }
    printf("marking: %.2f us per drawing alone, %.2f us with the either marks and the check; load %s\n",
           1e6 * alone / (10 * rounds) / drawings.size(), 1e6 * with_check / (10 * rounds) / drawings.size(),
           bench::machineLoad().c_str());

    double plain = 0, checked = 0;
    int plain_failed = 0, checked_failed = 0;
    for (int r = 0; r < rounds; r++)
    {
        double p = timeDrawing(isomers, false, plain_failed);
        double c = timeDrawing(isomers, true, checked_failed);
        plain += p;
        checked += c;
        printf("  round %d: without the check %.1f us, with it %.1f us per isomer\n", r + 1, 1e6 * p / isomers.size(),
               1e6 * c / isomers.size());
        fflush(stdout);
    }
    printf("drawing step: %.1f us per isomer without the check (%d failed), %.1f us with it (%d failed): ratio %.3f; "
           "load %s\n",
           1e6 * plain / rounds / isomers.size(), plain_failed, 1e6 * checked / rounds / isomers.size(),
           checked_failed, checked / plain, bench::machineLoad().c_str());
    return 0;
}
