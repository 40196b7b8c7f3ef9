// Whether a load can be matched by a lossless transformer, at the edges of each answer.

#include <gtest/gtest.h>

#include "model/matchable.h"

namespace {

using mivok::model::LoadMatch;
using mivok::model::loadMatch;

TEST(LoadMatch, TheEdgesOfEachAnswer) {
    struct Case {
        int line;
        double reflection;
        LoadMatch expected;
    };
    const Case cases[] = {
        {__LINE__, 0, LoadMatch::matchable},
        {__LINE__, 0.99, LoadMatch::matchable},
        {__LINE__, 0.995, LoadMatch::nearlyLossless},
        {__LINE__, 1 - 2e-9, LoadMatch::nearlyLossless},
        {__LINE__, 1 - 1e-10, LoadMatch::lossless},  // measured data within rounding of 1
        {__LINE__, 1, LoadMatch::lossless},
        {__LINE__, 1 + 1e-10, LoadMatch::lossless},
        {__LINE__, 1 + 2e-9, LoadMatch::active},
        {__LINE__, 3, LoadMatch::active},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(loadMatch(c.reflection), c.expected);
    }
}

}  // namespace
