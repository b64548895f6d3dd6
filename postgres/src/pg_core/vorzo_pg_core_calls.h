// The core's calls that the index engines make: sessions, configuration,
// the index session, parallel indexing, molecule and reaction records and
// the search calls. The molecule search calls are not in every build of
// the core yet: they are declared weak, so that the library loads without
// them, and the molecule search engine asks vorzoPgCoreHasMoleculeSearch()
// before it uses them.
#pragma once

#include "search_core/kolvo_core_c.h"
#include "search_core/sulvo_core_c.h"
#include "search_core/vorzo_core_c.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VORZO_PG_WEAK __attribute__((weak))

int sulvoSetupMatch(const char* search_type, const char* query, const char* options) VORZO_PG_WEAK;
int sulvoMatchTarget(const char* target, int length) VORZO_PG_WEAK;
int sulvoMatchTargetBinary(const char* target, int length, const char* xyz, int xyz_length) VORZO_PG_WEAK;
int sulvoGetQueryFingerprint(const char** fp, int* length) VORZO_PG_WEAK;
int sulvoNeedCoords(void) VORZO_PG_WEAK;
int sulvoSimilaritySetMinMaxBounds(float min_bound, float max_bound) VORZO_PG_WEAK;
int sulvoSimilarityGetBitMinMaxBoundsArray(int count, const int* target_bit_counts, int** min_bound,
                                           int** max_bound) VORZO_PG_WEAK;
signed char sulvoExactNeedComponentMatching(void) VORZO_PG_WEAK;
const char* sulvoTauGetQueryGross(void) VORZO_PG_WEAK;
const char* sulvoGrossGetConditions(void) VORZO_PG_WEAK;

#ifdef __cplusplus
}

// Whether the core of this build has the molecule search calls.
inline bool vorzoPgCoreHasMoleculeSearch()
{
    return &sulvoSetupMatch != nullptr && &sulvoMatchTarget != nullptr && &sulvoMatchTargetBinary != nullptr &&
           &sulvoGetQueryFingerprint != nullptr && &sulvoNeedCoords != nullptr &&
           &sulvoSimilaritySetMinMaxBounds != nullptr && &sulvoSimilarityGetBitMinMaxBoundsArray != nullptr &&
           &sulvoExactNeedComponentMatching != nullptr && &sulvoTauGetQueryGross != nullptr &&
           &sulvoGrossGetConditions != nullptr;
}
#endif
