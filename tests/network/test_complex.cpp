// SPDX-License-Identifier: MIT
#include "kelvra/network/complex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvra {
namespace {

// Absolute tolerance for results that are exact in theory but pass through floating-point
// rounding.
constexpr double kTol = 1e-12;

// Angle has its own rule at the edges: the origin gives +π/2 rather than 0, and the negative real
// axis gives 0 rather than π. The Complex overload and the (re, im) overload must agree.
TEST(ComplexAngle, FollowsTheQuadrantRule) {
    struct Case {
        const char* name;
        double re, im, expected;
    } cases[] = {
        {"zero is +90 degrees", 0, 0, kPi / 2},
        {"negative imaginary axis", 0, -2, -kPi / 2},
        {"second quadrant", -1, 1, 3 * kPi / 4},
        {"third quadrant", -1, -1, -3 * kPi / 4},
        {"fourth quadrant", 1, -1, -kPi / 4},
        {"first quadrant", 1, 1, kPi / 4},
        {"negative real axis kept literally", -1, 0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Angle(Complex{c.re, c.im}), c.expected, kTol) << c.name;
        EXPECT_NEAR(Angle(c.re, c.im), c.expected, kTol) << c.name;
    }
}

// Sign never returns 0. Both zeros count as positive, and only a strictly negative value, however
// small, gives -1.
TEST(ComplexSign, ZeroIsPositive) {
    EXPECT_EQ(Sign(0.0), 1.0);
    EXPECT_EQ(Sign(-0.0), 1.0);
    EXPECT_EQ(Sign(-1e-300), -1.0);
}

// A zero divisor, signed zeros included, or a NaN in either part of the divisor must give NaN in
// both parts of the quotient rather than infinities.
TEST(ComplexDivision, ZeroAndNanDivisorsGiveNan) {
    const Complex divisors[] = {{0, 0}, {std::nan(""), 1}, {1, std::nan("")}, {-0.0, 0.0}};
    for (const Complex& w : divisors) {
        SCOPED_TRACE(::testing::Message() << "divisor " << w.real() << ", " << w.imag());
        const Complex q = Complex{1, 2} / w;
        EXPECT_TRUE(std::isnan(q.real()));
        EXPECT_TRUE(std::isnan(q.imag()));
    }
}

// Expected quotients come from multiplying by the conjugate: (3+4i)/(1+2i) = (3+4i)(1-2i)/5 =
// (11-2i)/5 = (2.2, -0.4). The in-place form must match the binary form exactly, hence EXPECT_EQ.
TEST(ComplexDivision, MatchesTheProductInverse) {
    struct Case {
        Complex z, w, expected;
    } cases[] = {
        {{1, 2}, {2, 0}, {0.5, 1}},        {{1, 0}, {0, 1}, {0, -1}},
        {{3, 4}, {1, 2}, {2.2, -0.4}},     {{3, 4}, {2, 1}, {2, 1}},
        {{-5, 7}, {-3, 3}, {2, -1 / 3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.z.real() << ", " << c.z.imag() << ") / ("
                                          << c.w.real() << ", " << c.w.imag() << ")");
        Complex inPlace = c.z;
        inPlace /= c.w;
        const Complex q = c.z / c.w;
        EXPECT_NEAR(q.real(), c.expected.real(), kTol);
        EXPECT_NEAR(q.imag(), c.expected.imag(), kTol);
        EXPECT_EQ(inPlace.real(), q.real());
        EXPECT_EQ(inPlace.imag(), q.imag());
    }
}

TEST(ComplexDivision, LargeDivisorsDoNotOverflow) {
    // Squaring 1e200 would overflow; the scaled method must not.
    const Complex q = Complex{1e200, 1e200} / Complex{1e200, 1e200};
    EXPECT_NEAR(q.real(), 1.0, kTol);
    EXPECT_NEAR(q.imag(), 0.0, kTol);
}

// (1+2i)(3-4i) = 3 - 4i + 6i + 8 = 11+2i. Dividing by a real scales both parts, so (3-6i)/3 = 1-2i
// exactly.
TEST(ComplexArithmetic, ProductAndDivideByReal) {
    const Complex p = Complex{1, 2} * Complex{3, -4};
    EXPECT_EQ(p.real(), 11);
    EXPECT_EQ(p.imag(), 2);
    const Complex h = Complex{3, -6} / 3.0;
    EXPECT_EQ(h.real(), 1);
    EXPECT_EQ(h.imag(), -2);
}

// Two equal branches in parallel halve the impedance. A branch of about 1e9 next to one of under 9
// changes the result by far less than the 1e-6 allowed.
TEST(ComplexParallel, HalvesEqualImpedancesAndIgnoresOpenBranch) {
    const Complex a{0.866, 8.66};
    const Complex half = Parallel(a, a);
    EXPECT_NEAR(half.real(), a.real() / 2, kTol);
    EXPECT_NEAR(half.imag(), a.imag() / 2, kTol);
    const Complex withOpen = Parallel(a, Complex{1e9, 1e9});
    EXPECT_NEAR(withOpen.real(), a.real(), 1e-6);
    EXPECT_NEAR(withOpen.imag(), a.imag(), 1e-6);
}

TEST(ComplexRotate, KeepsMagnitudeAndAddsAngle) {
    const Complex values[] = {{3, 4}, {-3, 4}, {-3, -4}, {0, 5}, {1e-9, -2}};
    // z is taken by value in each iteration because Rotate changes it in place.
    for (Complex z : values) {
        SCOPED_TRACE(::testing::Message() << z.real() << ", " << z.imag());
        const double magnitude = Magnitude(z);
        const double angle = Angle(z);
        Rotate(z, 0.3);
        EXPECT_NEAR(Magnitude(z), magnitude, 1e-12);
        double expected = angle + 0.3;
        // Angle reports at most π, so an expected sum past π is brought back by one full turn
        // before comparing.
        if (expected > kPi) {
            expected -= 2 * kPi;
        }
        EXPECT_NEAR(Angle(z), expected, 1e-12);
    }
}

TEST(ComplexPolar, FromPolarInvertsMagnitudeAndAngle) {
    // A magnitude of 2 at -30° gives 2cos(-π/6) = √3 and 2sin(-π/6) = -1.
    const Complex z = FromPolar(2.0, -kPi / 6);
    EXPECT_NEAR(z.real(), std::sqrt(3.0), kTol);
    EXPECT_NEAR(z.imag(), -1.0, kTol);
    EXPECT_NEAR(Magnitude(z), 2.0, kTol);
    // A NaN part carries through: neither Magnitude nor Angle turns it into a number.
    const Complex nanValue{std::nan(""), 0};
    EXPECT_TRUE(std::isnan(Magnitude(nanValue)));
    EXPECT_TRUE(std::isnan(Angle(nanValue)));
}

} // namespace
} // namespace kelvra
