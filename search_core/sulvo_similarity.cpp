// SulvoSimilarity: metric texts, scores and bounds in the precision the
// index's stored bounds were computed with, and the query and targets.
#include "search_core/sulvo_similarity.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "base/bit_array.h"
#include "base/reusable_variables_pool.h"
#include "descriptors/molecule_fingerprint.h"
#include "formats/cmf_loader.h"
#include "interchange/molecule_auto_loader.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "search_core/match_aromatization.h"
#include "search_core/sulvo_index.h"
#include "search_core/sulvo_words.h"
#include "search_core/vorzo_context.h"
#include "search_core/vorzo_core.h"

using namespace tarvic;

namespace vorzo_core
{

namespace
{
const float EPSILON = 1e-6f;

// A bound as an int count of common bits. Bounds a caller can pass (an
// upper score bound of -1, tversky weights that zero the divisor, scores
// far above 1) give an infinite, undefined or out-of-range quotient, whose
// conversion to int is undefined: it is clamped instead, and an undefined
// one gives the widest interval (no candidate is lost).
int boundOf(double value, bool lower)
{
    if (std::isnan(value))
        return lower ? 0 : INT_MAX;
    if (value >= (double)INT_MAX)
        return INT_MAX;
    if (value <= (double)INT_MIN)
        return INT_MIN;
    return (int)value;
}

bool isWeight(float value)
{
    return std::isfinite(value) && value >= 0 && value <= 1;
}

// A number between blanks, as a tversky weight is written; false when no
// number follows.
bool readNumber(Scanner& scanner, float& value)
{
    scanner.skipSpace();
    if (!scanner.tryReadFloat(value))
        return false;
    scanner.skipSpace();
    return true;
}

// The text without the ASCII blanks at its two ends.
std::string withoutOuterBlanks(const char* text)
{
    const char* first = text;
    while (isAsciiBlank(*first))
        first++;
    const char* last = first + strlen(first);
    while (last > first && isAsciiBlank(last[-1]))
        last--;
    return std::string(first, last);
}

} // namespace

SulvoSimilarity::SulvoSimilarity(VorzoContext& context)
    : _metrics(TANIMOTO), bottom(-0.1f), top(1.1f), include_bottom(false), include_top(false), _context(&context),
      _query_bits(0), _last_numerator(0), _last_denominator(0)
{
}

// Blanks around the metric are no part of it, as around the words of the
// other option texts (a text after block parameters often begins with one).
SulvoSimilarity::Metrics SulvoSimilarity::whichMetrics(const char* given)
{
    if (given == nullptr)
        return Metrics(TANIMOTO);
    std::string trimmed = withoutOuterBlanks(given);
    const char* text = trimmed.c_str();

    if (text[0] == 0 || sameWord(text, "TANIMOTO"))
        return Metrics(TANIMOTO);
    if (sameWord(text, "EUCLID-SUB"))
        return Metrics(EUCLID_SUB);
    if (startsWithWord(text, "TVERSKY"))
    {
        Metrics metrics(TVERSKY);
        if (text[7] == 0)
        {
            metrics.alpha = 0.5f;
            metrics.beta = 0.5f;
            return metrics;
        }
        // Exactly two numbers: a text after them is refused with the
        // metric, as a metric the search does not know.
        BufferScanner scanner(text + 7);
        if (readNumber(scanner, metrics.alpha) && readNumber(scanner, metrics.beta) && scanner.isEOF())
        {
            // Each weight is the share of the bits one side has alone:
            // outside 0 to 1 (or not a number, or past the float range) the
            // score would be no similarity, or NaN.
            if (!isWeight(metrics.alpha) || !isWeight(metrics.beta))
                throw Error("tversky weights must be numbers from 0 to 1: %s", given);
            return metrics;
        }
    }
    throw Error("unknown metrics: %s", given);
}

void SulvoSimilarity::setMetrics(const char* text)
{
    _metrics = whichMetrics(text);
}

int SulvoSimilarity::_simFingerprint(Molecule& mol, Array<unsigned char>& fp)
{
    const MoleculeFingerprintParameters& parameters = _context->fp_parameters;
    checkFingerprintLayout(parameters);
    MoleculeFingerprintBuilder builder(mol, parameters);
    builder.parseFingerprintType("sim", false);
    builder.process();
    fp.copy(builder.get(), parameters.fingerprintSize());
    return builder.countBits_Sim();
}

void SulvoSimilarity::loadQuery(Scanner& scanner)
{
    POOLED_LOCAL(Molecule, mol);
    {
        MoleculeAutoLoader loader(scanner);
        _context->setLoaderSettings(loader);
        loader.loadMolecule(mol);
    }
    aromatizeForMatching(mol);
    _query_bits = _simFingerprint(mol, _query_fp);
}

void SulvoSimilarity::loadQuery(const Array<char>& buffer)
{
    BufferScanner scanner(buffer);
    loadQuery(scanner);
}

void SulvoSimilarity::loadQuery(const char* text)
{
    BufferScanner scanner(text);
    loadQuery(scanner);
}

float SulvoSimilarity::_numerator(int, int, int c, const Metrics& metrics)
{
    if (metrics.type < TANIMOTO || metrics.type > EUCLID_SUB)
        throw Error("bad metrics: %d", metrics.type);
    return (float)c;
}

float SulvoSimilarity::_denominator(int q, int t, int c, const Metrics& metrics)
{
    switch (metrics.type)
    {
    case TANIMOTO:
        return (float)(q + t - c);
    case TVERSKY:
        return metrics.alpha * q + metrics.beta * t + (1 - metrics.alpha - metrics.beta) * c;
    case EUCLID_SUB:
        return (float)q;
    default:
        throw Error("bad metrics: %d", metrics.type);
    }
}

float SulvoSimilarity::_similarity(int q, int t, int c, const Metrics& metrics, float& numerator, float& denominator)
{
    numerator = _numerator(q, t, c, metrics);
    denominator = 0;
    if (numerator < EPSILON)
        return 0;
    denominator = _denominator(q, t, c, metrics);
    if (denominator < EPSILON)
        throw Error("attempt to divide by zero");
    return numerator / denominator;
}

int SulvoSimilarity::getLowerBound(int target_bits)
{
    int q = _query_bits;
    int t = target_bits;
    float b = bottom;
    switch (_metrics.type)
    {
    case TANIMOTO: {
        if (b < -0.5f)
            throw Error("bad lower bound: %lf", (double)b);
        float product = (float)(q + t) * b;
        return boundOf(std::ceil((double)product / ((double)b + 1.0)), true);
    }
    case TVERSKY: {
        float a = _metrics.alpha, be = _metrics.beta;
        return boundOf(std::ceil((a * q + be * t) * b / (1 - b * (1 - a - be))), true);
    }
    case EUCLID_SUB:
        return boundOf(std::ceil((float)q * b), true);
    default:
        throw Error("bad metrics: %d", _metrics.type);
    }
}

int SulvoSimilarity::getUpperBound(int target_bits)
{
    int q = _query_bits;
    int t = target_bits;
    float u = top;
    switch (_metrics.type)
    {
    case TANIMOTO: {
        float product = (float)(q + t) * u;
        return boundOf(std::floor((double)product / ((double)u + 1.0)), false);
    }
    case TVERSKY: {
        float a = _metrics.alpha, be = _metrics.beta;
        return boundOf(std::floor((a * q + be * t) * u / (1 - u * (1 - a - be))), false);
    }
    case EUCLID_SUB:
        return boundOf(std::floor((float)q * u), false);
    default:
        throw Error("bad metrics: %d", _metrics.type);
    }
}

bool SulvoSimilarity::match(int target_bits, int common_bits)
{
    float n = _numerator(_query_bits, target_bits, common_bits, _metrics);
    float d = _denominator(_query_bits, target_bits, common_bits, _metrics);
    _last_numerator = n;
    _last_denominator = d;

    if (d < EPSILON && n > EPSILON)
        throw Error("attempt to divide by zero");
    if (include_top ? n > top * d + EPSILON : n > top * d - EPSILON)
        return false;
    if ((double)n < 1e-6 && (double)d < 1e-6)
    {
        // 0 / 0 counts as a score of 0.
        if (bottom > 0)
            return false;
        return include_bottom || bottom < 0;
    }
    if (include_bottom ? n < bottom * d - EPSILON : n < bottom * d + EPSILON)
        return false;
    return true;
}

int SulvoSimilarity::_commonBits(const Array<unsigned char>& fp) const
{
    if (_query_fp.size() != fp.size())
        throw Error("no query of this fingerprint layout was loaded");
    return bitCommonOnes(_query_fp.ptr(), fp.ptr(), fp.size());
}

float SulvoSimilarity::calc(Scanner& target)
{
    POOLED_LOCAL(Molecule, mol);
    POOLED_LOCAL(Array<unsigned char>, fp);
    {
        MoleculeAutoLoader loader(target);
        _context->setLoaderSettings(loader);
        loader.loadMolecule(mol);
    }
    // The check the index runs before it stores a structure: a target the
    // index leaves out is rejected here too, so that a scan of the rows and
    // a scan of the index give the same rows.
    SulvoIndex::checkStructure(*_context, mol);
    aromatizeForMatching(mol);
    int t = _simFingerprint(mol, fp);
    int c = _commonBits(fp);
    return _similarity(_query_bits, t, c, _metrics, _last_numerator, _last_denominator);
}

float SulvoSimilarity::calc(const Array<char>& target)
{
    BufferScanner scanner(target);
    return calc(scanner);
}

bool SulvoSimilarity::matchBinary(Scanner& cmf)
{
    POOLED_LOCAL(Molecule, mol);
    POOLED_LOCAL(Array<unsigned char>, fp);
    {
        // The similarity fingerprint reads neither stereo nor valences.
        CmfLoader loader(_context->cmf_dict, cmf);
        loader.skip_cistrans = true;
        loader.skip_stereocenters = true;
        loader.skip_valence = true;
        loader.loadMolecule(mol);
    }
    int t = _simFingerprint(mol, fp);
    return match(t, _commonBits(fp));
}

float SulvoSimilarity::getSimilarityScore() const
{
    if (_last_numerator < EPSILON)
        return 0;
    return _last_numerator / _last_denominator;
}

} // namespace vorzo_core
