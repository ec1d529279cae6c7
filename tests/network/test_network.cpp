// SPDX-License-Identifier: MIT
#include "kelvra/network/network.h"

#include "tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvra {
namespace {

// Fixture: each test starts from the state NetworkInit leaves, so settings from one test do not
// carry into the next. The sink records the message boxes the calls raise.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override { NetworkInit(); }
    test::RecordingSink sink;
};

// Collects GET_IT's two out-parameters for slot k of busbar 0 into one Complex, so tests can add
// and compare results directly. The zeros stay if the getter writes nothing.
Complex it(int k) {
    double re = 0, im = 0;
    GET_IT(0, k, re, im);
    return {re, im};
}

Complex ut(int k) {
    double re = 0, im = 0;
    GET_UT(0, k, re, im);
    return {re, im};
}

// The default bb = 0 lets most tests read busbar 0; BusbarOneIsNeverSolved passes 1 explicitly.
Complex unetz(int bb = 0) {
    double re = 0, im = 0;
    GET_UNETZ(bb, re, im);
    return {re, im};
}

Complex iv(int bb = 0) {
    double re = 0, im = 0;
    GET_IV(bb, re, im);
    return {re, im};
}

// With no source set, every result of the solve is zero. The polar getter still reports an angle
// of kPi/2 for the zero vector, not 0, and the test pins that down.
TEST_F(NetworkTest, WithoutSourcesEverythingIsZero) {
    NetworkSolve();
    EXPECT_EQ(Magnitude(unetz()), 0.0);
    EXPECT_EQ(Magnitude(iv()), 0.0);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("unit " + std::to_string(k));
        EXPECT_EQ(Magnitude(it(k)), 0.0);
    }
    // Starting both at -1 shows that the getter wrote both outputs.
    double magnitude = -1, angle = -1;
    GET_IV_POL(0, magnitude, angle);
    EXPECT_EQ(magnitude, 0.0);
    EXPECT_NEAR(angle, kPi / 2, 1e-15);
}

// Only slot 0 gets an impedance and a source, and SET_ZV is never called. Its current stays below
// 1e-3, and its terminal value equals the source, 20000 + 0j, to within 0.01.
TEST_F(NetworkTest, SingleTransformerOnOpenLoadCarriesNoCurrent) {
    SET_TRAFO_RES(0, 0, 0.5, 5.0);
    SET_TRAFO_EMK(0, 0, 20000);
    NetworkSolve();
    EXPECT_LT(Magnitude(it(0)), 1e-3);
    EXPECT_NEAR(ut(0).real(), 20000, 0.01);
    EXPECT_NEAR(ut(0).imag(), 0, 0.01);
}

// Two equal units must split the load exactly, to 1e-9, and their real parts must add up to the
// load. Raising unit 0 from 20000 to 20200 must then drive a circulating current while the load
// magnitude moves by less than 2 %.
TEST_F(NetworkTest, IdenticalTransformersShareTheLoadAndRaisedOneCirculates) {
    for (int k = 0; k < 2; ++k) {
        SET_TRAFO_RES(0, k, 0.5, 5.0);
        SET_TRAFO_EMK(0, k, 20000);
    }
    SET_ZV(0, 115.47, 0); // about 100 A of active load at 20 kV
    NetworkSolve();
    const Complex i0 = it(0);
    const Complex i1 = it(1);
    EXPECT_NEAR(i0.real(), i1.real(), 1e-9);
    EXPECT_NEAR(i0.imag(), i1.imag(), 1e-9);
    const Complex load = iv();
    EXPECT_NEAR(i0.real() + i1.real(), load.real(), 1e-3);
    const double loadBefore = Magnitude(load);

    SET_TRAFO_EMK(0, 0, 20200);
    NetworkSolve();
    // Equal units carry the same share of the load, so half their difference leaves only the part
    // that flows from one unit into the other.
    const Complex circulating = (it(0) - it(1)) / 2.0;
    // The raised transformer pushes a mainly reactive (lagging) current into the other.
    EXPECT_GT(std::fabs(circulating.imag()), std::fabs(circulating.real()));
    EXPECT_LT(circulating.imag(), 0.0);
    // A relative change: for example, a load of 100 before must stay between 98 and 102 after.
    EXPECT_LT(std::fabs(Magnitude(iv()) - loadBefore) / loadBefore, 0.02);
}

// Three unlike units, with different impedances and sources, plus ZV and ZL. After the solve,
// unetz must be real and non-negative, and every unit's terminal value must match it to 1e-6.
TEST_F(NetworkTest, SolutionIsReferredToTheBusbarAndAllTerminalsAgree) {
    const double emk[] = {20000, 20200, 19800};
    for (int k = 0; k < 3; ++k) {
        SET_TRAFO_RES(0, k, 0.5 + k, 5.0 - k);
        SET_TRAFO_EMK(0, k, emk[k]);
    }
    SET_ZV(0, 50, 30);
    SET_ZL(0, 1, 2);
    NetworkSolve();
    const Complex u = unetz();
    EXPECT_GE(u.real(), 0.0);
    EXPECT_NEAR(u.imag(), 0.0, 1e-9);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("unit " + std::to_string(k));
        EXPECT_NEAR(ut(k).real(), u.real(), 1e-6);
        EXPECT_NEAR(ut(k).imag(), u.imag(), 1e-6);
    }
    // Kirchhoff at the busbar, up to the weak shunt each pass starts from.
    Complex sum;
    // Sums all ten slots, not just the three that were set, because open slots also carry a tiny
    // current. The sum must match iv to 1e-3.
    for (int k = 0; k < 10; ++k) {
        sum += it(k);
    }
    EXPECT_NEAR(sum.real(), iv().real(), 1e-3);
    EXPECT_NEAR(sum.imag(), iv().imag(), 1e-3);
}

// Slot 5 gets a 30000 source but no SET_TRAFO_RES. With the open impedance it must carry below
// 1e-4.
TEST_F(NetworkTest, OpenSlotCarriesPracticallyNothingEvenWithASource) {
    SET_TRAFO_RES(0, 0, 0.5, 5.0);
    SET_TRAFO_EMK(0, 0, 20000);
    SET_TRAFO_EMK(0, 5, 30000); // slot 5 keeps the open impedance
    SET_ZV(0, 115.47, 0);
    NetworkSolve();
    EXPECT_LT(Magnitude(it(5)), 1e-4);
}

// SET_ZV stores its arguments times 1.732, and the test compares exactly with the product 1.732 *
// 100. Sources are not scaled.
TEST_F(NetworkTest, SettersScaleImpedancesButNotSources) {
    SET_ZV(0, 100, 0);
    double re = 0, im = 0;
    GET_ZV(0, re, im);
    EXPECT_EQ(re, 1.732 * 100);
    EXPECT_EQ(im, 0.0);
    SET_TRAFO_RES(0, 3, 0.5, 5.0);
    GET_ZKR(0, 3, re, im); // ZKR is a result; only a solve changes it
    // 1e9 is what ZKR holds before any solve. BusbarOneIsNeverSolved relies on the same value.
    EXPECT_EQ(re, 1e9);
}

// Busbar 1 is a valid index, since only index 2 is rejected below, and it is fully set here. Yet
// after the solve its unetz and iv are zero and its ZKR is still 1e9: only busbar 0 is solved.
TEST_F(NetworkTest, BusbarOneIsNeverSolved) {
    SET_TRAFO_RES(1, 0, 0.5, 5.0);
    SET_TRAFO_EMK(1, 0, 20000);
    SET_ZV(1, 10, 0);
    SET_TRAFO_RES(0, 0, 0.5, 5.0);
    SET_TRAFO_EMK(0, 0, 20000);
    NetworkSolve();
    EXPECT_EQ(Magnitude(unetz(1)), 0.0);
    EXPECT_EQ(Magnitude(iv(1)), 0.0);
    double re = 0, im = 0;
    GET_ZKR(1, 0, re, im);
    EXPECT_EQ(re, 1e9);
}

// Each bad call must show exactly one Stop box, captioned "network.dll" and with no owner. Its
// text names the function and the failing index. GET_IT(5, 10) has both indices out of range and
// reports the ID.
TEST_F(NetworkTest, BadIndicesReportTheFirstFailingCheckAndChangeNothing) {
    struct Case {
        const char* expected;
        // Captureless lambdas convert to plain function pointers, which lets the cases sit in an
        // aggregate array.
        void (*call)();
    } cases[] = {
        {"GET_IT: ID out of range",
         [] {
             double a = 7, b = 7;
             GET_IT(5, 10, a, b);
         }},
        {"GET_IT: ID out of range",
         [] {
             double a = 7, b = 7;
             GET_IT(0, -1, a, b);
         }},
        {"SET_TRAFO_RES: BB out of range", [] { SET_TRAFO_RES(2, 0, 1, 1); }},
        {"GET_UNETZ_POL: BB out of range",
         [] {
             double a, b;
             GET_UNETZ_POL(-1, a, b);
         }},
        {"SET_ZV: BB out of range", [] { SET_ZV(2, 1, 1); }},
        {"GET_ZKR: ID out of range",
         [] {
             double a, b;
             GET_ZKR(0, 10, a, b);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        sink.clear();
        c.call();
        // If the count is wrong, the loop skips ahead so it never indexes an empty vector.
        EXPECT_EQ(sink.messages.size(), 1u);
        if (sink.messages.size() != 1u) {
            continue;
        }
        EXPECT_EQ(sink.messages[0].text, c.expected);
        EXPECT_EQ(sink.messages[0].caption, "network.dll");
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Stop);
        EXPECT_EQ(sink.messages[0].owner, nullptr);
    }
    // Failed calls must change nothing. The out-parameters keep 7 and 8, and SET_ZV(2, ...) leaves
    // busbar 0's stored value in place.
    double re = 7, im = 8;
    GET_IT(0, 10, re, im);
    EXPECT_EQ(re, 7);
    EXPECT_EQ(im, 8);
    SET_ZV(0, 100, 0);
    SET_ZV(2, 1, 1);
    GET_ZV(0, re, im);
    EXPECT_EQ(re, 173.2);
}

// The solver is arranged for speed; its results must still be exactly those of the plain
// order of operations, one source after the other.
TEST_F(NetworkTest, ResultsAreBitForBitThoseOfThePlainOrderOfOperations) {
    // The same factor the setters apply; z and e rebuild the solver's inputs by hand.
    const double scale = 1.732;
    Complex z[10], e[10];
    // Slots 7 to 9 stay open, with the open impedance and a zero source, as after NetworkInit.
    for (int k = 0; k < 10; ++k) {
        z[k] = kOpenImpedance;
    }
    for (int k = 0; k < 7; ++k) {
        // No two units are alike. For example, k = 0 gives r 0.3, x 4.0 and emk 20000 + 37.5 * (0
        // - 3) = 19887.5.
        const double r = 0.3 + 0.07 * k, x = 4.0 + 0.3 * k, emk = 20000 + 37.5 * (k - 3);
        SET_TRAFO_RES(0, k, r, x);
        SET_TRAFO_EMK(0, k, emk);
        z[k] = Complex{scale * r, scale * x};
        e[k] = Complex{emk, 0};
    }
    SET_ZV(0, 80, 35);
    SET_ZL(0, 0.7, 1.3);
    const Complex zv{scale * 80, scale * 35};
    // ZL and ZV in series form the single branch the reference hangs on the busbar.
    const Complex zlv = Complex{scale * 0.7, scale * 1.3} + zv;
    NetworkSolve();

    Complex p[10][10], q[10], zkr[10];
    // Superposition, one source j at a time. The other nine units and the zlv branch are put in
    // parallel, then in series with unit j. That gives the impedance seen by source j, which is
    // ZKR[j].
    for (int j = 0; j < 10; ++j) {
        // Starting from kOpenImpedance instead of an empty sum adds the weak shunt each pass
        // starts from. It must stay for the results to match bit for bit.
        Complex a = kOpenImpedance;
        for (int k = 0; k < 10; ++k) {
            if (k != j) {
                a = Parallel(a, z[k]);
            }
        }
        a = Parallel(a, zlv);
        // Adding a zero Complex keeps the operation sequence identical. In IEEE arithmetic it can
        // also turn a -0.0 part into +0.0.
        a = (a + z[j]) + Complex{};
        zkr[j] = a;
        // p[j][j] is source j's own current and u the busbar value it produces. q[j] is its share
        // through zlv, and p[k][j] is what it drives back through each other unit k.
        p[j][j] = e[j] / a;
        const Complex u = e[j] - p[j][j] * z[j];
        q[j] = u / zlv;
        for (int k = 0; k < 10; ++k) {
            if (k != j) {
                p[k][j] = u / z[k];
            }
        }
    }
    // Superposition: unit k's current is its own minus what the other sources push through it. The
    // load current sums all q, and each terminal value is the source minus the drop.
    Complex itRef[10], utRef[10], ivRef;
    for (int k = 0; k < 10; ++k) {
        itRef[k] = p[k][k];
        for (int j = 0; j < 10; ++j) {
            if (j != k) {
                itRef[k] -= p[k][j];
            }
        }
    }
    for (int j = 0; j < 10; ++j) {
        ivRef += q[j];
    }
    for (int k = 0; k < 10; ++k) {
        utRef[k] = e[k] - itRef[k] * z[k];
    }
    // phi is the angle of the busbar value. Rotating everything by -phi makes unetz real, as the
    // solver's results are.
    Complex unetzRef = ivRef * zlv;
    const double phi = Angle(unetzRef);
    for (int k = 0; k < 10; ++k) {
        Rotate(itRef[k], -phi);
        Rotate(utRef[k], -phi);
        double re = 0, im = 0;
        GET_IT(0, k, re, im);
        // EXPECT_EQ on doubles demands exact equality; no tolerance is allowed here.
        EXPECT_EQ(re, itRef[k].real()) << k;
        EXPECT_EQ(im, itRef[k].imag()) << k;
        GET_UT(0, k, re, im);
        EXPECT_EQ(re, utRef[k].real()) << k;
        EXPECT_EQ(im, utRef[k].imag()) << k;
        GET_ZKR(0, k, re, im);
        EXPECT_EQ(re, zkr[k].real()) << k;
        EXPECT_EQ(im, zkr[k].imag()) << k;
    }
    Rotate(ivRef, -phi);
    Rotate(unetzRef, -phi);
    EXPECT_EQ(iv().real(), ivRef.real());
    EXPECT_EQ(iv().imag(), ivRef.imag());
    EXPECT_EQ(unetz().real(), unetzRef.real());
    EXPECT_EQ(unetz().imag(), unetzRef.imag());
}

// A NaN source makes the result NaN. The next solve with a valid source must be finite again, so
// no NaN may survive in the state carried between solves.
TEST_F(NetworkTest, NanInputRecoversOnTheNextSolve) {
    SET_TRAFO_RES(0, 0, 0.5, 5.0);
    SET_TRAFO_EMK(0, 0, 20000);
    SET_ZV(0, 100, 0);
    SET_TRAFO_EMK(0, 0, std::nan(""));
    NetworkSolve();
    EXPECT_TRUE(std::isnan(iv().real()));
    SET_TRAFO_EMK(0, 0, 20000);
    NetworkSolve();
    EXPECT_FALSE(std::isnan(iv().real()));
    EXPECT_GT(Magnitude(iv()), 1.0);
}

} // namespace
} // namespace kelvra
