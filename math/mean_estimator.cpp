// MeanEstimator: sums of the samples and of their squares.
#include "math/mean_estimator.h"

#include <cmath>

namespace tarvic
{

// Keeps a running count, sum and sum of squares and works out the mean and its error on request,
// so no sample is stored.
MeanEstimator::MeanEstimator() : _count(0), _sum(0), _sum_sq(0)
{
}

void MeanEstimator::addValue(float value)
{
    _count++;
    _sum += value;
    _sum_sq += value * value;
}

int MeanEstimator::getCount() const
{
    return _count;
}

void MeanEstimator::setCount(int count)
{
    _count = count;
}

float MeanEstimator::mean() const
{
    if (_count == 0)
        return 0;
    return _sum / _count;
}

float MeanEstimator::meanEsimationError() const
{
    if (_count == 0)
        return 0;
    float mean_sq = _sum_sq / _count;
    float mean = _sum / _count;
    // Mean square less squared mean is the population variance: 1, 2, 3 give 14/3 - 4 = 2/3.
    float deviation = (float)sqrt(mean_sq - pow((double)mean, 2));
    return 2 * deviation / sqrtf((float)_count);
}

} // namespace tarvic
