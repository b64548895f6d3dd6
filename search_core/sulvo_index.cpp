// SulvoIndex: preparation of one molecule's index record.
#include "search_core/sulvo_index.h"

#include "base/os_sync.h"
#include "base/profiling.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "descriptors/molecule_gross_formula.h"
#include "descriptors/molecule_mass.h"
#include "formats/cmf_saver.h"
#include "interchange/molecule_auto_loader.h"
#include "io/lzw_dict.h"
#include "io/lzw_encoder.h"
#include "io/output.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/dearomatizations_storage.h"
#include "molecule/molecule_dearomatizer.h"
#include "search_core/match_aromatization.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const int ATOM_AROMATIC = 1;

// The formatting below is "%02X" and ", %d" written out by hand: printf
// costs more than the rest of a small molecule's texts.
const char HEX_DIGITS[] = "0123456789ABCDEF";

void appendCount(Array<char>& text, int value)
{
    char digits[12];
    int n = 0;
    unsigned int magnitude = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
    do
    {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    text.push(',');
    text.push(' ');
    if (value < 0)
        text.push('-');
    while (n > 0)
        text.push(digits[--n]);
}
} // namespace

const int SulvoIndex::counted_elements[6] = {6, 7, 8, 15, 16, 1};

SulvoIndex::SulvoIndex() : _molecular_mass(-1), _fp_sim_bits_count(-1)
{
}

SulvoIndex::~SulvoIndex()
{
}

void SulvoIndex::clear()
{
    _cmf.clear();
    _plain.clear();
    _xyz.clear();
    _hash.clear();
    _gross_str.clear();
    _fp.clear();
    _fp_sim_str.clear();
    _counted_elements_str.clear();
    _counted_elements.clear();
    _molecular_mass = -1;
    _fp_sim_bits_count = -1;
}

void SulvoIndex::makeReadable(int fp_size)
{
    if (_fp.size() < fp_size)
        _fp.expandFill(fp_size, 0);
    if (_fp_sim_str.size() == 0)
        _fp_sim_str.push(0);
}

void SulvoIndex::prepare(Scanner& scanner, Output& output, OsLock* lock)
{
    VorzoContext& context = *_context;
    POOLED_LOCAL(Molecule, mol);
    POOLED_LOCAL(Array<int>, counts);

    {
        MoleculeAutoLoader loader(scanner);
        context.setLoaderSettings(loader);
        loader.loadMolecule(mol);
    }
    mol.clearSGroups();
    checkStructure(context, mol);
    // Written aromatic bonds are kekulized before the model aromatizes: an
    // aromatic and a Kekule spelling of one structure give one record.
    aromatizeForMatching(mol);
    SulvoExact::calculateHash(mol, _hash);

    if (!skip_calculate_fp)
        _buildFingerprint(mol, output);

    _writePlainRecord(mol);
    if (!defer_coding)
    {
        codeRecord(lock);
        output.write(_cmf.ptr(), _cmf.size());
    }

    _countElements(mol, counts);

    MoleculeMass mass;
    mass.elementMassOverrides = &context.relative_atomic_mass_map;
    _molecular_mass = (float)mass.molecularWeight(mol);
}

void SulvoIndex::checkStructure(VorzoContext& context, Molecule& mol)
{
    if (context.allow_non_unique_dearomatization.get())
        MoleculeDearomatizer::restoreHydrogens(mol, false);

    if (context.zero_unknown_aromatic_hydrogens.get())
    {
        // Hydrogens that no unique Kekule form gives are exactly those the
        // flag asks to zero, ambiguous ones included: the flag exists so
        // that such rows do not fail.
        try
        {
            mol.restoreAromaticHydrogens(true);
        }
        catch (NonUniqueDearomatizationException&)
        {
        }
        for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
        {
            if (mol.isRSite(v) || mol.isPseudoAtom(v))
                continue;
            if (mol.getAtomAromaticity(v) == ATOM_AROMATIC && mol.getImplicitH_NoThrow(v, -1) == -1)
                mol.setImplicitH(v, 0);
        }
    }
    Molecule::checkForConsistency(mol);
}

void SulvoIndex::_buildFingerprint(Molecule& mol, Output& output)
{
    const MoleculeFingerprintParameters& parameters = _context->fp_parameters;
    checkFingerprintLayout(parameters);

    MoleculeFingerprintBuilder builder(mol, parameters);
    builder.parseFingerprintType("full", false);
    {
        profilingTimerStart(fingerprint_timer, "moleculeIndex.createFingerprint");
        builder.process();
    }

    _fp.copy(builder.get(), parameters.fingerprintSize());
    _fp_sim_bits_count = builder.countBits_Sim();
    output.writeBinaryWord((unsigned short)_fp_sim_bits_count);

    const unsigned char* sim = builder.getSim();
    int sim_size = parameters.fingerprintSizeSim();
    _fp_sim_str.clear();
    for (int i = 0; i < sim_size; i++)
    {
        _fp_sim_str.push(HEX_DIGITS[sim[i] >> 4]);
        _fp_sim_str.push(HEX_DIGITS[sim[i] & 15]);
    }
    _fp_sim_str.push(0);
}

void SulvoIndex::_writePlainRecord(Molecule& mol)
{
    // The record is written plain first and coded on the shared dictionary
    // afterwards: the coded bytes are those of a writer working through the
    // dictionary, but the dictionary, which every worker of a parallel run
    // extends, is locked only for the coding, and a record the writer
    // refuses never reaches it.
    _plain.clear();
    ArrayOutput plain_output(_plain);
    CmfSaver saver(plain_output);
    saver.saveMolecule(mol);
    _xyz.clear();
    if (mol.has_xyz)
    {
        ArrayOutput xyz_output(_xyz);
        saver.saveXyz(xyz_output);
    }
}

void SulvoIndex::codeRecord(OsLock* lock)
{
    OsLockerT<OsLock, true> locker(lock);
    LzwDict& dict = _context->cmf_dict;
    if (!dict.isInitialized())
        dict.init(256, 16);
    _cmf.clear();
    ArrayOutput cmf_output(_cmf);
    LzwEncoder encoder(dict, cmf_output);
    for (int i = 0; i < _plain.size(); i++)
        encoder.send((unsigned char)_plain[i]);
    encoder.finish();
}

void SulvoIndex::_countElements(Molecule& mol, Array<int>& counts)
{
    MoleculeGrossFormula::collect(mol, counts);
    MoleculeGrossFormula::toString(counts, _gross_str, false);

    _counted_elements_str.clear();
    _counted_elements.clear();
    for (int element : counted_elements)
    {
        int count = counts[element];
        _counted_elements.push(count);
        appendCount(_counted_elements_str, count);
    }
    _counted_elements_str.push(0);
}

} // namespace vorzo_core
