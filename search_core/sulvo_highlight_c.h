/* Highlighted targets of the molecule searches in the search core's C
 * interface. After sulvoSetupMatch with a substructure, SMARTS or tautomer
 * search, set the mode (the setup switches it off again), match a target,
 * and read the target back as a molfile with the matched atoms and bonds
 * highlighted. Every function here is framed (see vorzo_core_c.h). */
#ifndef SULVO_HIGHLIGHT_C_H
#define SULVO_HIGHLIGHT_C_H

#ifdef __cplusplus
extern "C" {
#endif

/* Substructure and SMARTS search only: reads the coordinate block of the
 * record that the last sulvoMatchTargetBinary decoded into that target.
 * 1, or -2 on failure ("core: Undefined search type" before any setup,
 * "core: Invalid search type" after another one). */
int sulvoLoadTargetBinaryXyz(const char* coordinates, int length);

/* With mode not 0 the highlighted target keeps its own bond orders instead
 * of the aromatic ones it was matched with. 1, or -2 on failure. */
int sulvoSetHightlightingMode(int mode);

/* The last matched target as a molfile with its highlighting (laid out in
 * 2D when it has no coordinates), zero-terminated in the result buffer;
 * null on failure. */
const char* sulvoGetHightlightedMolecule(void);

#ifdef __cplusplus
}
#endif

#endif
