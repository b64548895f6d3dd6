// Rate of the SD-file record reader: splits an SD file into records and data
// items, as the import does, plain and gzip-compressed, then splits it again
// and loads every record with the molfile reader. Reads the SD file named on
// the command line, or a built-in record repeated 100,000 times.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/array.h"
#include "base/exception.h"
#include "io/gzip_output.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "formats/molfile_loader.h"
#include "formats/sdf_loader.h"

using namespace tarvic;

namespace
{

// A steady clock never runs backwards, so a change of the system time during a run can't distort
// an interval.
typedef std::chrono::steady_clock Clock;

// The counts line declares 6 atoms and 6 bonds, so a change to the rows below must change it too.
// Three data items follow, one with a value of two lines. The closing $$$$ line ends with a line
// break, which lets copies be joined directly into a longer SD file.
const char* const BUILT_IN = "\n"
                             "  bench   2D\n"
                             "\n"
                             "  6  6  0  0  0  0  0  0  0  0999 V2000\n"
                             "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "  1  2  2  0\n"
                             "  2  3  1  0\n"
                             "  3  4  2  0\n"
                             "  4  5  1  0\n"
                             "  5  6  2  0\n"
                             "  6  1  1  0\n"
                             "M  END\n"
                             "> <NAME>\n"
                             "benzene\n"
                             "\n"
                             ">  <MW> (BENCH-1)\n"
                             "78.11\n"
                             "\n"
                             "> <COMMENT>\n"
                             "a value of\n"
                             "two lines\n"
                             "\n"
                             "$$$$\n";

std::string gzip(const std::string& text)
{
    Array<char> packed;
    {
        // Nothing here finishes the stream explicitly, so the inner scope destroys out, and then
        // the target it writes to, before packed is read.
        ArrayOutput target(packed);
        GZipOutput out(target, 6);
        out.write(text.data(), (int)text.size());
    }
    return std::string(packed.ptr(), packed.size());
}

// text_size is the uncompressed length, which for gzip input differs from input.size(), so both
// runs give their megabytes per second over the same text.
void split(const char* what, const std::string& input, size_t text_size)
{
    Clock::time_point start = Clock::now();
    int records = 0;
    long long items = 0;
    try
    {
        BufferScanner scanner(input.data(), (int)input.size());
        SdfLoader loader(scanner);
        while (!loader.isEOF())
        {
            loader.readNext();
            // Counted after readNext returns, so a record that throws is left out.
            records++;
            // Walking the items puts the cost of iterating over them into the measured time.
            for (int i : loader.properties.elements())
            {
                (void)i;
                items++;
            }
        }
    }
    catch (Exception& e)
    {
        // An error ends the split, but the rate of the records read so far is still printed.
        fprintf(stderr, "%s: %s after %d records\n", what, e.message(), records);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    printf("SD split (%s): %d records, %lld items in %.3f s, %.0f records per second, %.1f MB of text per second\n",
           what, records, items, seconds, records / seconds, text_size / seconds / 1e6);
}

// One fresh molfile reader per record over its text, as the format detector
// reads a record.
void splitAndLoad(const std::string& input)
{
    Clock::time_point start = Clock::now();
    int records = 0;
    int molecules = 0;
    long long atoms = 0;
    try
    {
        BufferScanner scanner(input.data(), (int)input.size());
        SdfLoader loader(scanner);
        // One molecule serves all records, while the scanner and the molfile reader are built anew
        // in each pass.
        Molecule mol;
        while (!loader.isEOF())
        {
            loader.readNext();
            records++;
            BufferScanner record(loader.data);
            MolfileLoader molfile(record);
            // A record the molfile reader refuses is skipped and the loop goes on; an error from
            // readNext reaches the outer handler and ends the run.
            try
            {
                molfile.loadMolecule(mol);
                // Reached only after a successful load, so records minus molecules is the number
                // refused. The built-in record adds 6 atoms, or 600,000 over 100,000 copies.
                molecules++;
                atoms += mol.vertexCount();
            }
            catch (Exception&)
            {
            }
        }
    }
    catch (Exception& e)
    {
        fprintf(stderr, "split and load: %s after %d records\n", e.message(), records);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Both rates divide by the same time, which covers splitting and loading together.
    printf("SD split and load: %d records, %d molecules (%lld atoms) in %.3f s, %.0f records per second, %.0f "
           "molecules per second\n",
           records, molecules, atoms, seconds, records / seconds, molecules / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    std::string text;
    if (argc > 1)
    {
        // Binary mode keeps line ends as stored, so the size used for the rate is that of the
        // file.
        std::ifstream in(argv[1], std::ios::binary);
        if (!in)
        {
            fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    else
        for (int r = 0; r < 100000; r++)
            text += BUILT_IN;

    split("plain", text, text.size());
    // The argument is compressed before split starts its clock, so the time covers unpacking but
    // not packing.
    split("gzip", gzip(text), text.size());
    splitAndLoad(text);
    return 0;
}
