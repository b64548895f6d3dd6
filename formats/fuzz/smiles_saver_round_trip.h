// Round trips of the SMILES writers for the SMILES reader's fuzz target:
// every molecule the reader accepts is written as SMILES and as canonical
// SMILES, and every query as SMARTS, and each text is read back. A writer
// may refuse a structure with its error, and the reader may refuse a text;
// a crash, a sanitizer report, a hang or a canonical SMILES that reads back
// to another canonical SMILES is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/exception.h"
#include "io/output.h"
#include "io/scanner.h"
#include "formats/canonical_smiles_saver.h"
#include "molecule/molecule.h"
#include "molecule/molecule_arom.h"
#include "molecule/query_molecule.h"
#include "formats/smiles_loader.h"
#include "formats/smiles_saver.h"

namespace smiles_saver_round_trip
{

using namespace tarvic;

inline void rereadMolecule(const Array<char>& text)
{
    BufferScanner scanner(text.ptr(), text.size());
    SmilesLoader loader(scanner);
    Molecule mol;
    try
    {
        loader.loadMolecule(mol);
    }
    catch (Exception&)
    {
    }
}

// The canonical writer first restores aromatic hydrogens, and the
// dearomatizer under that restoration enumerates Kekule forms in time
// exponential in the size of an aromatic system whose hydrogens are unknown
// (a ring of 40 such atoms takes a second). That cost is the dearomatizer's,
// not the writers', so larger aromatic parts skip the canonical write here.
const int MAX_AROMATIC_ATOMS_FOR_CANONICAL = 24;

// The symmetry search under the canonical writer refines its partitions in
// time that grows with the cube of the atom count (a 2000-atom chain takes a
// minute), so only molecules the size of drugs get the canonical write here.
const int MAX_ATOMS_FOR_CANONICAL = 200;

// The hydrogens of an aromatic heteroatom that the text leaves open (a
// plain "n" of two ring bonds) are found by trying every state of the
// heteroatoms of its group, which doubles with each of them: 19 such atoms
// in one ring take a second, and a minute under the sanitizers.
const int MAX_OPEN_AROMATIC_HETEROATOMS_FOR_CANONICAL = 14;

inline int aromaticAtoms(Molecule& mol)
{
    int count = 0;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.getAtomAromaticity(i) == 1)
            count++;
    return count;
}

inline int openAromaticHeteroatoms(Molecule& mol)
{
    int count = 0;
    for (int i = mol.vertexBegin(); i != mol.vertexEnd(); i = mol.vertexNext(i))
        if (mol.getAtomAromaticity(i) == 1 && !mol.isPseudoAtom(i) && !mol.isRSite(i) && !mol.isTemplateAtom(i) &&
            mol.getAtomNumber(i) != 6 && mol.getImplicitH_NoThrow(i, -1) < 0)
            count++;
    return count;
}

// Writes the canonical SMILES of the molecule; false when the writer
// refuses it.
inline bool writeCanonical(Molecule& mol, Array<char>& text)
{
    ArrayOutput out(text);
    CanonicalSmilesSaver saver(out);
    try
    {
        saver.saveMolecule(mol);
    }
    catch (Exception&)
    {
        return false;
    }
    return true;
}

// The molecule's bonds as the search core sets them before its canonical
// writer: written aromatic bonds without a reading refused, the others
// kekulized and aromatized by the model. False when that is refused.
inline bool prepareAsTheCore(Molecule& mol)
{
    try
    {
        CanonicalSmilesSaver::refuseUnreadableAromaticBonds(mol);
        MoleculeAromatizer::aromatizeBondsFromKekule(mol, AromaticityOptions(AromaticityOptions::PLAIN));
    }
    catch (Exception&)
    {
        return false;
    }
    return true;
}

// A canonical SMILES read back and written again gives the same text: one
// structure has one canonical form. With as_the_core, both molecules are
// prepared as the search core prepares them.
inline void checkCanonical(Molecule& mol, bool as_the_core)
{
    Array<char> first;
    if (as_the_core && !prepareAsTheCore(mol))
        return;
    if (!writeCanonical(mol, first))
        return;

    Molecule back;
    {
        BufferScanner scanner(first.ptr(), first.size());
        SmilesLoader loader(scanner);
        try
        {
            loader.loadMolecule(back);
        }
        catch (Exception&)
        {
            return;
        }
    }
    Array<char> second;
    if (as_the_core && !prepareAsTheCore(back))
        return;
    if (!writeCanonical(back, second))
        return;
    if (first.size() != second.size() || (first.size() > 0 && memcmp(first.ptr(), second.ptr(), first.size()) != 0))
    {
        fprintf(stderr, "canonical SMILES changed on reading back:\n%.*s\n%.*s\n", first.size(), first.ptr(), second.size(),
                second.ptr());
        abort();
    }
}

inline void writeMolecule(Molecule& mol)
{
    Array<char> text;
    {
        ArrayOutput out(text);
        SmilesSaver saver(out);
        try
        {
            saver.saveMolecule(mol);
            rereadMolecule(text);
        }
        catch (Exception&)
        {
        }
    }
    if (mol.vertexCount() <= MAX_ATOMS_FOR_CANONICAL && aromaticAtoms(mol) <= MAX_AROMATIC_ATOMS_FOR_CANONICAL &&
        openAromaticHeteroatoms(mol) <= MAX_OPEN_AROMATIC_HETEROATOMS_FOR_CANONICAL)
    {
        checkCanonical(mol, false);
        checkCanonical(mol, true);
    }
}

// A query is written as SMARTS and read back as SMARTS, and written as
// SMILES and read back as a query.
inline void writeQuery(QueryMolecule& query)
{
    for (int smarts = 0; smarts < 2; smarts++)
    {
        Array<char> text;
        ArrayOutput out(text);
        SmilesSaver saver(out);
        saver.smarts_mode = smarts != 0;
        try
        {
            saver.saveQueryMolecule(query);
        }
        catch (Exception&)
        {
            continue;
        }
        BufferScanner scanner(text.ptr(), text.size());
        SmilesLoader loader(scanner);
        QueryMolecule back;
        try
        {
            if (smarts)
                loader.loadSMARTS(back);
            else
                loader.loadQueryMolecule(back);
        }
        catch (Exception&)
        {
        }
    }
}

// Reads the input as a molecule, as a query and as SMARTS, and writes what
// was read.
inline void run(const uint8_t* data, size_t size)
{
    {
        BufferScanner scanner(data, (int)size);
        SmilesLoader loader(scanner);
        Molecule mol;
        bool loaded = true;
        try
        {
            loader.loadMolecule(mol);
        }
        catch (Exception&)
        {
            loaded = false;
        }
        if (loaded)
            writeMolecule(mol);
    }
    for (int smarts = 0; smarts < 2; smarts++)
    {
        BufferScanner scanner(data, (int)size);
        SmilesLoader loader(scanner);
        QueryMolecule query;
        try
        {
            if (smarts)
                loader.loadSMARTS(query);
            else
                loader.loadQueryMolecule(query);
        }
        catch (Exception&)
        {
            continue;
        }
        writeQuery(query);
    }
}

} // namespace smiles_saver_round_trip
