// What the benchmarks that dump one result per structure share: reading a
// SMILES text, the canonical SMILES the search core writes, and the dump of
// a file's structures line by line, for comparing the results of two
// builds.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/exception.h"
#include "bench/sample_smiles.h"
#include "formats/canonical_smiles_saver.h"
#include "formats/smiles_loader.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"

namespace bench
{

// Reads the SMILES text into mol; false when the reader refuses it.
inline bool loadSmiles(const std::string& smiles, tarvic::Molecule& mol)
{
    try
    {
        tarvic::BufferScanner scanner(smiles.c_str(), (int)smiles.size());
        tarvic::SmilesLoader loader(scanner);
        loader.loadMolecule(mol);
        return true;
    }
    catch (tarvic::Exception&)
    {
        return false;
    }
}

// Canonical SMILES as the search core writes it: the copy's written
// aromatic bonds kekulized and aromatized by the model, then the canonical
// writer.
inline std::string coreCanonical(tarvic::Molecule& source)
{
    tarvic::Molecule mol;
    mol.clone(source, nullptr, nullptr, 0);
    tarvic::MoleculeAromatizer::aromatizeBondsFromKekule(mol,
                                                         tarvic::AromaticityOptions(tarvic::AromaticityOptions::PLAIN));
    tarvic::Array<char> out;
    tarvic::ArrayOutput output(out);
    tarvic::CanonicalSmilesSaver(output).saveMolecule(mol);
    std::string text(out.ptr(), out.size());
    return text.substr(0, text.find('\0'));
}

// Prints "line number, tab, text_of(molecule)" for each structure of the
// file, "ERR:cannot read" for one the reader refuses. 1 when the file can
// not be opened.
template <typename TextOf> int dumpLines(const char* path, TextOf text_of)
{
    std::vector<std::string> lines;
    if (!readLines(path, lines))
        return 1;
    for (size_t i = 0; i < lines.size(); i++)
    {
        tarvic::Molecule mol;
        if (!loadSmiles(firstWord(lines[i]), mol))
            printf("%zu\tERR:cannot read\n", i + 1);
        else
            printf("%zu\t%s\n", i + 1, text_of(mol).c_str());
    }
    return 0;
}

} // namespace bench
