// Inputs shared by the SMILES-based benchmarks: a built-in set of drug-like
// structures and a reader of one-structure-per-line files (a name may follow
// each structure; empty lines are skipped).
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench
{

const char* const SAMPLE_SMILES[] = {
    "CC(=O)Oc1ccccc1C(=O)O aspirin",
    "CN1C=NC2=C1C(=O)N(C(=O)N2C)C caffeine",
    "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O ibuprofen",
    "C[C@H](N)C(=O)O alanine",
    "O=C(O)c1ccccc1O",
    "c1ccc2c(c1)ccc3ccccc32",
    "CCN(CC)C(=O)[C@H]1CN([C@@H]2Cc3c[nH]c4cccc(c34)C2=C1)C",
    "F/C=C/C(=O)[O-].[Na+]",
    "CC1=C(C(=O)c2ccccc2C1=O)C/C=C(\\C)CCC",
    "OC[C@H]1OC(O)[C@H](O)[C@@H](O)[C@@H]1O |r|",
};

// Appends the non-empty lines of the file; false (with a message) when it
// cannot be opened.
inline bool readLines(const char* path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in)
    {
        fprintf(stderr, "cannot open %s\n", path);
        return false;
    }
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return true;
}

// The lines of the file when it can be opened (a reference set that may
// be missing on this machine), the built-in set otherwise.
inline void readLinesOrSamples(const char* path, std::vector<std::string>& lines)
{
    FILE* probe = fopen(path, "r");
    if (probe != nullptr)
    {
        fclose(probe);
        readLines(path, lines);
    }
    else
        for (const char* sample : SAMPLE_SMILES)
            lines.push_back(sample);
}

// The structure of a line: its text up to the first blank or tab.
inline std::string firstWord(const std::string& line)
{
    size_t end = line.find_first_of(" \t");
    return end == std::string::npos ? line : line.substr(0, end);
}

// The lines of the file, or the given texts repeated `repeat` times when no
// file is named.
template <size_t N>
bool readLinesOr(const char* path, const char* const (&texts)[N], int repeat, std::vector<std::string>& lines)
{
    if (path != nullptr)
        return readLines(path, lines);
    for (int r = 0; r < repeat; r++)
        for (const char* text : texts)
            lines.push_back(text);
    return true;
}

} // namespace bench
