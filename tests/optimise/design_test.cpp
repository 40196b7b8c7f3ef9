// A design is its printed values: rounding to the resolution, the limits, lengths of nothing.

#include <gtest/gtest.h>

#include "optimise/design.h"

namespace mivok::optimise {
namespace {

TEST(Rounded, ValuesOnTheGridInsideTheLimitsAndNothingLeftOut) {
    const Limits limits;  // 15 to 150 Ohm, lengths below 180 degrees
    const Cascade c{1e9,
                    {{ElementKind::openStub, 47.04, 166.96},
                     {ElementKind::line, 14.97, 0.04},  // rounds to no length: left out
                     {ElementKind::shortedStub, 150.04, 0.0},
                     {ElementKind::openStub, 49.96, 0.02},  // likewise
                     {ElementKind::line, 149.96, 179.97}}};
    const Cascade r = rounded(c, Resolution{}, limits);
    ASSERT_EQ(r.elements.size(), 3U);
    EXPECT_DOUBLE_EQ(r.elements[0].zo, 47.0);
    EXPECT_DOUBLE_EQ(r.elements[0].deg, 167.0);
    // A shorted stub of no length is a short, and stays; 150.04 rounds onto the limit.
    EXPECT_EQ(r.elements[1].kind, ElementKind::shortedStub);
    EXPECT_DOUBLE_EQ(r.elements[1].zo, 150.0);
    // 149.96 would round to 150.0, inside; 179.97 would reach 180: the last step below it.
    EXPECT_DOUBLE_EQ(r.elements[2].zo, 150.0);
    EXPECT_NEAR(r.elements[2].deg, 179.9, 1e-9);
    EXPECT_TRUE(outsideLimits(r, limits).empty());
    const Cascade low{1e9, {{ElementKind::line, 9.4, 90}}};
    ASSERT_EQ(outsideLimits(low, limits).size(), 1U);
    EXPECT_EQ(outsideLimits(low, limits).front(), 9.4);
}

TEST(TopologyNames, AreTheNamesOfTheFiles) {
    EXPECT_EQ(topologyName(Topology::doubleStub), "double-stub");
    EXPECT_EQ(topologyName(Topology::chebyshev, 3), "chebyshev-3");
    EXPECT_EQ(topologyName(Topology::stubAtInput), "stub-at-input");
}

}  // namespace
}  // namespace mivok::optimise
