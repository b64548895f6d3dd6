// Canonical isomeric SMILES that RDKit (Debian's python3-rdkit, an
// independent toolkit) gives for molfiles and SMILES, so that tests can check
// what the toolkit writes against another reader: a molfile read by RDKit as
// the isomer it was written for gives the SMILES's own text. (Debian's RDKit
// is built without InChI.) Tests skip that part where RDKit is not installed.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace rdkit_test
{

const char* const PYTHON = "/usr/bin/python3";

// One SMILES per record, an empty line where RDKit reads none. Molfile records are
// separated by lines "$$$$", SMILES come one per line.
const char* const SCRIPT = R"(import sys
from rdkit import Chem, RDLogger
RDLogger.DisableLog("rdApp.*")
kind, path = sys.argv[1], sys.argv[2]
text = open(path).read()
if kind == "mol":
    records = [r for r in text.split("$$$$\n") if r.strip()]
else:
    records = text.splitlines()
for record in records:
    mol = Chem.MolFromMolBlock(record) if kind == "mol" else Chem.MolFromSmiles(record)
    print(Chem.MolToSmiles(mol) if mol is not None else "")
)";

inline bool available()
{
    static const bool found = std::system((std::string(PYTHON) + " -c 'import rdkit' >/dev/null 2>&1").c_str()) == 0;
    return found;
}

inline std::string writeTemporary(const std::string& text)
{
    char path[] = "/tmp/rdkit_smiles_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "";
    close(fd);
    std::ofstream(path) << text;
    return path;
}

// The SMILES of the records, in order; empty when RDKit could not be run.
inline std::vector<std::string> canonicalSmiles(const std::vector<std::string>& records, bool molfiles)
{
    std::string joined;
    for (const std::string& r : records)
        joined += molfiles ? r + (r.empty() || r.back() == '\n' ? "" : "\n") + "$$$$\n" : r + "\n";
    std::string script = writeTemporary(SCRIPT);
    std::string input = writeTemporary(joined);
    std::vector<std::string> smiles;
    if (!script.empty() && !input.empty())
    {
        std::string command = std::string(PYTHON) + " " + script + (molfiles ? " mol " : " smi ") + input + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe != nullptr)
        {
            char line[4096];
            while (fgets(line, sizeof(line), pipe) != nullptr)
            {
                std::string text(line);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                smiles.push_back(text);
            }
            pclose(pipe);
        }
    }
    std::remove(script.c_str());
    std::remove(input.c_str());
    if (smiles.size() != records.size())
        smiles.clear();
    return smiles;
}

inline std::vector<std::string> ofMolfiles(const std::vector<std::string>& molfiles)
{
    return canonicalSmiles(molfiles, true);
}

inline std::vector<std::string> ofSmiles(const std::vector<std::string>& smiles)
{
    return canonicalSmiles(smiles, false);
}

// One line for each molfile that RDKit reads as another structure than the
// SMILES beside it (the SMILES, what RDKit read, the record number); empty
// when all agree.
inline std::string disagreements(const std::vector<std::string>& smiles, const std::vector<std::string>& molfiles)
{
    std::vector<std::string> expected = ofSmiles(smiles);
    std::vector<std::string> read = ofMolfiles(molfiles);
    if (smiles.size() != molfiles.size() || expected.size() != smiles.size() || read.size() != smiles.size())
        return "RDKit could not be run on the records\n";
    std::string report;
    for (size_t i = 0; i < smiles.size(); i++)
        if (expected[i] != read[i])
            report += smiles[i] + " read by RDKit as " + read[i] + " (record " + std::to_string(i + 1) + ")\n";
    return report;
}

} // namespace rdkit_test
