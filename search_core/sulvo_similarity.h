// SulvoSimilarity: the similarity searcher of a molecule search context:
// scores of targets against the query by the similarity part of their
// screening fingerprints, the score bounds, and the range of common bits a
// target of a given bit count needs to score within them.
#pragma once

#include "base/array.h"
#include "base/exception.h"

namespace tarvic
{
class Molecule;
class Scanner;
} // namespace tarvic

namespace vorzo_core
{

class VorzoContext;

class SulvoSimilarity
{
public:
    TARVIC_DECLARE_ERROR(Error, tarvic::Exception, "sulvo similarity");

    enum
    {
        TANIMOTO = 0,
        TVERSKY = 1,
        EUCLID_SUB = 2
    };

    struct Metrics
    {
        explicit Metrics(int type_ = TANIMOTO) : type(type_), alpha(0), beta(0)
        {
        }

        int type;
        float alpha;
        float beta;
    };

    explicit SulvoSimilarity(VorzoContext& context);

    SulvoSimilarity(const SulvoSimilarity&) = delete;
    SulvoSimilarity& operator=(const SulvoSimilarity&) = delete;

    // "tanimoto" (also for a null or empty text), "euclid-sub", "tversky"
    // (alpha = beta = 0.5) or "tversky" with two numbers; letter case
    // ignored.
    static Metrics whichMetrics(const char* text);
    void setMetrics(const char* text);
    const Metrics& getMetrics() const
    {
        return _metrics;
    }

    void loadQuery(tarvic::Scanner& scanner);
    void loadQuery(const tarvic::Array<char>& buffer);
    void loadQuery(const char* text);
    const unsigned char* getQueryFingerprint() const
    {
        return _query_fp.ptr();
    }
    int getQueryBits() const
    {
        return _query_bits;
    }

    // The least and the greatest number of bits in common with the query
    // for a target of target_bits similarity bits to score within the
    // bounds.
    int getLowerBound(int target_bits);
    int getUpperBound(int target_bits);

    // Whether such a target scores within the bounds.
    bool match(int target_bits, int common_bits);
    // The score of a target given as text; a target that fails the
    // consistency check raises its structure error.
    float calc(tarvic::Scanner& target);
    float calc(const tarvic::Array<char>& target);
    // A stored record, decoded without its stereo and valence data.
    bool matchBinary(tarvic::Scanner& cmf);

    // The score of the last calc or match; 0 without common bits.
    float getSimilarityScore() const;

private:
    static float _numerator(int q, int t, int c, const Metrics& metrics);
    static float _denominator(int q, int t, int c, const Metrics& metrics);
    // Stores both parts; a numerator below 1e-6 gives 0 without the
    // denominator.
    static float _similarity(int q, int t, int c, const Metrics& metrics, float& numerator, float& denominator);
    // The "sim" fingerprint of the molecule into fp; its similarity bits.
    int _simFingerprint(tarvic::Molecule& mol, tarvic::Array<unsigned char>& fp);
    int _commonBits(const tarvic::Array<unsigned char>& fp) const;

    Metrics _metrics;

public:
    // Score bounds, kept across setups; with the first ones every score
    // from 0 to 1 lies inside.
    float bottom;
    float top;
    bool include_bottom;
    bool include_top;

private:
    VorzoContext* _context;
    tarvic::Array<unsigned char> _query_fp;
    int _query_bits;
    float _last_numerator;
    float _last_denominator;
};

} // namespace vorzo_core
