// The cycle optimizer: its gradients against finite differences, a polygon
// at its targets stays, a distorted one relaxes, the step schedule, and the
// sides of a cycle without segments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layout/smoothing_cycle.h"

namespace tarvic
{
namespace
{

const float PI = 3.14159265f;

void regularPolygon(Array<Vec2f>& points, int n, float side)
{
    float radius = side / (2 * sinf(PI / n));
    points.clear();
    for (int i = 0; i < n; i++)
        points.push(Vec2f(radius * cosf(2 * PI * i / n), radius * sinf(2 * PI * i / n)));
}

// The signed angle from a to b.
double angleBetween(double ax, double ay, double bx, double by)
{
    return atan2(ax * by - ay * bx, ax * bx + ay * by);
}

TEST(SmoothingCycle, GradientsMatchFiniteDifferences)
{
    // Turns on both sides of the two formulas' switch, sharp and reflex.
    struct Case
    {
        Vec2f prev, p, next;
        float target;
    };
    const Case cases[] = {
        {Vec2f(-1, 0), Vec2f(0, 0), Vec2f(0.1f, 1), 0.3f},
        {Vec2f(-1, 0), Vec2f(0, 0), Vec2f(1, 0.2f), 1.0f},
        {Vec2f(-1, 0), Vec2f(0, 0), Vec2f(-0.8f, 0.5f), -2.0f},
        {Vec2f(-1, 0), Vec2f(0, 0), Vec2f(-0.8f, -0.5f), 2.5f},
        {Vec2f(0.3f, -1.2f), Vec2f(0.2f, 0.1f), Vec2f(1.5f, 0.4f), -1.0f},
    };
    const double h = 1e-3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.next.x << "," << c.next.y);
        auto energy = [&](double x, double y) {
            double theta = angleBetween(x - c.prev.x, y - c.prev.y, c.next.x - x, c.next.y - y);
            return (theta - c.target) * (theta - c.target);
        };
        Vec2f g = SmoothingCycle::_get_angle_derivative(c.p - c.prev, c.next - c.p, c.target, false);
        double gx = (energy(c.p.x + h, c.p.y) - energy(c.p.x - h, c.p.y)) / (2 * h);
        double gy = (energy(c.p.x, c.p.y + h) - energy(c.p.x, c.p.y - h)) / (2 * h);
        EXPECT_NEAR(gx, g.x, 2e-2 * (1 + fabs(gx)));
        EXPECT_NEAR(gy, g.y, 2e-2 * (1 + fabs(gy)));
    }

    // The length energy, longer and shorter than wanted, against moving
    // the start of the side.
    for (float l : {0.5f, 1.f, 1.7f})
    {
        SCOPED_TRACE(l);
        Vec2f v(l * 0.6f, l * 0.8f);
        float wanted = 1.f;
        auto energy = [&](double sx, double sy) {
            double length = hypot(v.x - sx, v.y - sy);
            double ratio = length >= wanted ? length / wanted : wanted / length;
            return (ratio - 1) * (ratio - 1);
        };
        Vec2f g = SmoothingCycle::_get_len_derivative(v, wanted, false);
        EXPECT_NEAR((energy(h, 0) - energy(-h, 0)) / (2 * h), g.x, 1e-3);
        EXPECT_NEAR((energy(0, h) - energy(0, -h)) / (2 * h), g.y, 1e-3);
    }
    // A side of no length has no gradient.
    Vec2f zero = SmoothingCycle::_get_len_derivative(Vec2f(0, 0), 1.f, false);
    EXPECT_EQ(0.f, zero.x);
    EXPECT_EQ(0.f, SmoothingCycle::_get_angle_derivative(Vec2f(0, 0), Vec2f(1, 0), 0.5f, false).x);
}

TEST(SmoothingCycle, PolygonAtItsTargetsStays)
{
    // A unit square in exact arithmetic has no pull at all.
    Array<Vec2f> square;
    for (Vec2f p : {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)})
        square.push(p);
    Array<float> right_angles;
    Array<int> unit;
    for (int i = 0; i < 4; i++)
    {
        right_angles.push(PI / 2);
        unit.push(1);
    }
    SmoothingCycle exact(square, right_angles, unit, 4);
    exact._do_smoothing(100);
    EXPECT_EQ(Vec2f(1, 1).x, square[2].x);
    EXPECT_EQ(Vec2f(1, 1).y, square[2].y);
    EXPECT_EQ(0.f, square[0].x);
    EXPECT_EQ(0.f, square[0].y);

    // Rounding in the last place of a regular polygon is what the first
    // steps (factor near 1) overshoot on: it grows to a few thousandths of
    // a bond, no more.
    for (int n : {5, 6, 9})
    {
        SCOPED_TRACE(n);
        Array<Vec2f> points;
        regularPolygon(points, n, 1.f);
        Array<Vec2f> before;
        before.copy(points);
        Array<float> target;
        Array<int> lengths;
        for (int i = 0; i < n; i++)
        {
            target.push(PI - 2 * PI / n);
            lengths.push(1);
        }
        SmoothingCycle cycle(points, target, lengths, n);
        cycle._do_smoothing(100);
        for (int i = 0; i < n; i++)
            EXPECT_NEAR(0.f, Vec2f::dist(before[i], points[i]), 1e-2) << i;
    }
}

TEST(SmoothingCycle, DistortedPolygonRelaxes)
{
    // A hexagon with one corner pulled out: bonds towards 1, corners
    // towards 120 degrees.
    Array<Vec2f> points;
    regularPolygon(points, 6, 1.f);
    points[2] *= 1.4f;
    Array<float> target;
    Array<int> lengths;
    for (int i = 0; i < 6; i++)
    {
        target.push(2 * PI / 3);
        lengths.push(1);
    }
    auto worst = [&]() {
        float w = 0;
        for (int i = 0; i < 6; i++)
            w = std::max(w, fabsf(Vec2f::dist(points[i], points[(i + 1) % 6]) - 1));
        return w;
    };
    float start = worst();
    SmoothingCycle cycle(points, target, lengths, 6);
    cycle._do_smoothing(100);
    EXPECT_LT(worst(), start / 4);
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(std::isfinite(points[i].x) && std::isfinite(points[i].y));
}

TEST(SmoothingCycle, StepSchedule)
{
    // Exactly 100 steps with the factor 0.9^k, whatever the argument.
    auto distorted = [](Array<Vec2f>& points) {
        regularPolygon(points, 5, 1.f);
        points[0].x += 0.6f;
        points[3].y -= 0.3f;
    };
    Array<float> target;
    Array<int> lengths;
    for (int i = 0; i < 5; i++)
    {
        target.push(3 * PI / 5);
        lengths.push(1);
    }

    Array<Vec2f> manual;
    distorted(manual);
    SmoothingCycle by_steps(manual, target, lengths, 5);
    Array<local_pair_ii> none;
    float coef = 1.f;
    for (int step = 0; step < 100; step++)
    {
        by_steps._gradient_step(coef, none, false);
        coef *= 0.9f;
    }
    EXPECT_FLOAT_EQ(powf(0.9f, 100), coef);

    for (int iterations : {1, 100, 1000})
    {
        Array<Vec2f> points;
        distorted(points);
        SmoothingCycle cycle(points, target, lengths, 5);
        cycle._do_smoothing(iterations);
        for (int i = 0; i < 5; i++)
        {
            EXPECT_EQ(manual[i].x, points[i].x) << iterations << " " << i;
            EXPECT_EQ(manual[i].y, points[i].y) << iterations << " " << i;
        }
    }
}

TEST(SmoothingCycle, SidesWithoutSegments)
{
    Array<Vec2f> points;
    points.push(Vec2f(0, 0));
    points.push(Vec2f(2, 0));
    points.push(Vec2f(1, 3));
    Array<float> target;
    Array<int> lengths;
    for (int i = 0; i < 3; i++)
    {
        target.push(1.f);
        lengths.push(i + 1);
    }
    SmoothingCycle cycle(points, target, lengths, 3);
    EXPECT_EQ(3, cycle.pointCount());
    for (int i = 0; i < 3; i++)
    {
        EXPECT_TRUE(cycle.is_simple_component(i));
        EXPECT_EQ((float)(i + 1), cycle.get_length(i));
    }
    EXPECT_EQ(1.f, cycle.get_center(0).x);
    EXPECT_EQ(1.f, cycle.get_radius(0));
    EXPECT_FLOAT_EQ(0.5f, cycle.get_center(2).x);
    EXPECT_FLOAT_EQ(sqrtf(10.f) / 2, cycle.get_radius(1));

    // A cycle made without lengths has no points to move.
    SmoothingCycle bare(points, target);
    EXPECT_EQ(-1, bare.pointCount());
    bare._do_smoothing(100);
    EXPECT_EQ(2.f, points[1].x);
}

} // namespace
} // namespace tarvic
