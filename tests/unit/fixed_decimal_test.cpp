// The dump's own fixed-point text against the C runtime's correctly rounded
// printf, on the values a dump meets and on the ones that are hard to round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "fixed_decimal.h"

namespace {

std::string ours(double v, int decimals) {
    char text[fixed_decimal_max_length + 1];
    char* end = put_fixed_decimal(text, v, decimals);
    return std::string(text, end);
}

std::string printf_text(double v, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void expect_same(double v, int decimals) {
    ASSERT_EQ(ours(v, decimals), printf_text(v, decimals)) << "value " << std::hexfloat << v << " decimals "
                                                           << decimals;
}

TEST(FixedDecimal, EdgeValues) {
    const double values[] = {0.0, -0.0, 0.005, 0.015, 0.125, 0.375, 2.5, 0.0625, 1.00005, 0.00005, 0.03125,
                             -0.001, -0.125, 4.9e-324, 2.2250738585072014e-308, 1e-7, 0.99995, 9.995, 99.995,
                             9007199254740991.0, 9007199254740992.0, 1e20, 1.7976931348623157e308,
                             4294967295.875, 4294967296.125, -4294967295.125, 1e9 + 0.125, 99.625, 9.5,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : values)
        for (int d = 0; d <= 4; ++d) expect_same(v, d);
}

TEST(FixedDecimal, ExactTiesRoundToEven) {
    // k / 2^j with j <= 4 + d ... lands exactly halfway at some decimals.
    for (int j = 1; j <= 12; ++j)
        for (int k = -4000; k <= 4000; k += 1)
            for (int d = 0; d <= 4; ++d) expect_same(std::ldexp(k, -j), d);
}

TEST(FixedDecimal, RandomValuesAsADumpMeetsThem) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> ms(0.0, 200.0), seconds(-5.0, 1e6);
    std::uniform_int_distribution<uint64_t> any_bits;
    for (int i = 0; i < 200000; ++i) {
        expect_same(static_cast<double>(static_cast<float>(ms(random))), 2);  // ring values
        expect_same(ms(random), 2);                                           // frame intervals
        expect_same(seconds(random), 4);                                      // clock
        uint64_t bits = any_bits(random);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) continue;
        expect_same(v, static_cast<int>(bits % 5));
    }
}

}  // namespace
