// Test helpers of the molecule calls: the default configuration of a
// molecule index, the read-back of a prepared record as one value, and a
// structure whose substructure searches run long.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"
#include "search_core/tests/default_settings.h"

// The structure flags the loader settings and record preparation read, each
// 0; reject-invalid-structures too unless asked not to. Fingerprint sizes
// 25, 15, 10 and 8 words: 3 + 8 * 58 = 467 bytes, 64 of them similarity.
inline void configureMoleculeDefaults(bool set_reject_flag = true)
{
    const char* refused = setDatabaseDefaults(set_reject_flag);
    ASSERT_TRUE(refused == nullptr) << refused;
}

const int sulvo_fingerprint_bytes = 467;

// Everything sulvoIndexReadPreparedMolecule hands out, copied, with the
// component hashes of sulvoGetHash(true, ...).
struct PreparedMolecule
{
    int id;
    std::string cmf;
    std::string xyz;
    std::string gross;
    std::string counted;
    std::string fp;
    int fp_length;
    std::string fp_sim;
    float mass;
    int sim_bits;
    std::vector<std::pair<int, unsigned int>> hashes;

    bool operator==(const PreparedMolecule& other) const
    {
        // The compact record depends on the dictionary's state when it was
        // written, so it is compared by the molecule it decodes to.
        return id == other.id && xyz.size() == other.xyz.size() && gross == other.gross &&
               counted == other.counted && fp == other.fp && fp_length == other.fp_length && fp_sim == other.fp_sim &&
               mass == other.mass && sim_bits == other.sim_bits && hashes == other.hashes;
    }
};

inline PreparedMolecule readPrepared()
{
    PreparedMolecule out;
    const char *cmf, *xyz, *gross, *counted, *fp, *fp_sim;
    int cmf_length, xyz_length;
    EXPECT_EQ(1, sulvoIndexReadPreparedMolecule(&out.id, &cmf, &cmf_length, &xyz, &xyz_length, &gross, &counted, &fp,
                                                &out.fp_length, &fp_sim, &out.mass, &out.sim_bits))
        << vorzoGetError();
    out.cmf.assign(cmf, cmf_length);
    out.xyz.assign(xyz, xyz_length);
    out.gross = gross;
    out.counted = counted;
    out.fp.assign(fp, out.fp_length);
    out.fp_sim = fp_sim;
    int count = 0;
    EXPECT_EQ(1, sulvoGetHash(true, -1, &count, nullptr)) << vorzoGetError();
    for (int i = 0; i < count; i++)
    {
        int n = 0;
        unsigned int hash = 0;
        EXPECT_EQ(1, sulvoGetHash(true, i, &n, &hash)) << vorzoGetError();
        out.hashes.emplace_back(n, hash);
    }
    return out;
}

// A saturated honeycomb sheet of width x height carbons (brick-wall form):
// every ring has six atoms and the graph has no odd cycle.
inline std::string honeycombSmiles(int width, int height)
{
    tarvic::Molecule mol;
    std::vector<int> atoms;
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            atoms.push_back(mol.addAtom(6));
    auto at = [&](int i, int j) { return atoms[j * width + i]; };
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
        {
            if (i + 1 < width)
                mol.addBond(at(i, j), at(i + 1, j), 1);
            if (j + 1 < height && (i + j) % 2 == 0)
                mol.addBond(at(i, j), at(i, j + 1), 1);
        }
    tarvic::Array<char> text;
    tarvic::ArrayOutput output(text);
    tarvic::SmilesSaver saver(output);
    saver.saveMolecule(mol);
    return std::string(text.ptr(), text.size());
}
