// Feeds arbitrary bytes to the CMF record reader and its coordinate block
// reader, on a dictionary trained by a set of fixture records as an index's
// would be. Input: one selector byte (bit 0: the record is LZW-coded, else
// plain; bits 1-3: skip cis-trans, stereocentres, valences), two bytes of
// record length (little-endian), the record, then the coordinate block. A
// record may be refused with a toolkit error; anything else (a crash, a
// sanitizer report, another exception type, a hang) is a fault.
#include <cstddef>
#include <cstdint>

#include "base/exception.h"
#include "io/lzw_dict.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/cmf_loader.h"
#include "formats/cmf_saver.h"
#include "molecule/molecule.h"
#include "formats/smiles_loader.h"

using namespace tarvic;

namespace
{

const char* const FIXTURES[] = {
    "CCO",
    "N[C@@H](C)C(=O)O",
    "[H][C@](F)(Cl)Br",
    "N[C@H](F)C[C@@H](Cl)C[C@H](Br)C[C@@H](I)O |&1:1,&2:4,o1:7,o4:10|",
    "F/C=C/C=C\\Cl",
    "C1CCCCCCC=C1 |t:7|",
    "[13CH3][2H].[15NH3]",
    "CC[CH2]C |^1:0,^3:2|",
    "CCC |$;Pol;$|",
    "[*:1]CC(N)[*:3]",
    "[2*:1]C",
    "c1ccccc1C#N.[O-][N+](=O)C",
    "c1cc[nH]c1",
    "CC(=O)Oc1ccccc1C(=O)O",
    "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O |r|",
};

// Built on first use: the dictionary grown by every fixture record.
LzwDict& trainedDictionary()
{
    static LzwDict* dict = nullptr;
    if (dict == nullptr)
    {
        dict = new LzwDict();
        for (const char* text : FIXTURES)
        {
            BufferScanner scanner(text);
            SmilesLoader loader(scanner);
            Molecule mol;
            loader.loadMolecule(mol);
            Array<char> record;
            ArrayOutput out(record);
            CmfSaver saver(*dict, out);
            saver.save_mapping = true;
            saver.saveMolecule(mol);
        }
    }
    return *dict;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1 << 16))
        return 0;
    LzwDict& dict = trainedDictionary();
    int selector = data[0];
    int length = data[1] | (data[2] << 8);
    if (length > (int)size - 3)
        length = (int)size - 3;
    BufferScanner record((const char*)data + 3, length);
    BufferScanner xyz((const char*)data + 3 + length, (int)size - 3 - length);

    Molecule mol;
    try
    {
        if (selector & 1)
        {
            CmfLoader loader(dict, record);
            loader.skip_cistrans = (selector & 2) != 0;
            loader.skip_stereocenters = (selector & 4) != 0;
            loader.skip_valence = (selector & 8) != 0;
            loader.loadMolecule(mol);
            loader.loadXyz(xyz);
        }
        else
        {
            CmfLoader loader(record);
            loader.skip_cistrans = (selector & 2) != 0;
            loader.skip_stereocenters = (selector & 4) != 0;
            loader.skip_valence = (selector & 8) != 0;
            loader.loadMolecule(mol);
            loader.loadXyz(xyz);
        }
    }
    catch (Exception&)
    {
    }
    return 0;
}
