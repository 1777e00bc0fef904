// The slider keeps its value inside its range whatever it is given, since the rank bar hands it
// raw score shares (above 1 once the top score is beaten).
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Slider, ClampsEveryValueIntoItsRange) {
    struct Case {
        const char* name;
        float min, max, given, value, normalized;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"inside", 0, 1, 0.25f, 0.25f, 0.25f},
        {"above", 0, 1, 1.5f, 1, 1},
        {"below", 0, 1, -0.2f, 0, 0},
        {"not a number", 0, 1, nan, 0, 0},
        {"other range", 10, 20, 15, 15, 0.5f},
        {"reversed range", 20, 10, 25, 20, 1},
        {"empty range", 3, 3, 7, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mb::ui::Slider s;
        s.SetRange(c.min, c.max);
        s.SetValue(c.given);
        EXPECT_FLOAT_EQ(s.value(), c.value);
        EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized);
    }
}

TEST(Slider, NarrowingTheRangeClampsTheValueItHolds) {
    mb::ui::Slider s;
    s.SetValue(0.8f);
    s.SetRange(0, 0.5f);
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
}

} // namespace
