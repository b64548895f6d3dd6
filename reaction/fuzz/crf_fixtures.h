// Reactions whose compact records train the fuzz programs' shared LZW
// dictionary and seed their inputs.
#pragma once

namespace crf_fuzz
{

const char* const FIXTURES[] = {
    ">>",
    "CCO>>CC=O",
    "[CH3:1][OH:2]>>[CH2:1]=[O:2]",
    "C.O>N>CO |f:0.1|",
    "N[C@@H](C)C(=O)O>>N[C@H](C)C(=O)O",
    "F/C=C/C>>F/C=C\\C",
    "[13CH3][2H].[15NH3]>>[13CH3]N",
    "CC[CH2]C>>CC=CC |^1:2|",
    "c1ccccc1[N+](=O)[O-]>[Pd]>c1ccccc1N",
    "C[C@H](N)O.C[C@H](S)O>>C[C@@H](N)O |&2:1,o3:5|",
    "CC.Cl>>CCCl |$;;X;;;$|",
};

} // namespace crf_fuzz
