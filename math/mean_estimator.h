// MeanEstimator: running mean of float samples with an error estimate.
#pragma once

namespace tarvic
{

class MeanEstimator
{
public:
    MeanEstimator();

    void addValue(float value);
    int getCount() const;
    void setCount(int count);
    // 0 while no sample was added.
    float mean() const;
    // Twice the standard deviation over the square root of the count; 0
    // while no sample was added.
    float meanEsimationError() const;

private:
    int _count;
    float _sum;
    float _sum_sq;
};

} // namespace tarvic
