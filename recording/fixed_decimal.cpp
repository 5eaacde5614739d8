#include "fixed_decimal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t powers_of_ten[] = {1, 10, 100, 1000, 10000};

constexpr double exact_integer_limit = 9007199254740992.0;  // 2^53

char* put_unsigned(char* at, uint64_t n, int min_digits) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count < min_digits) digits[count++] = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

char* put_fixed_decimal(char* at, double value, int decimals) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const double magnitude = negative ? -value : value;
    // Beyond 2^53, and for inf and NaN, the C runtime's own conversion; no
    // frame figure or clock gets there.
    if (biased_exponent == 0x7ff || magnitude >= exact_integer_limit || decimals < 0 || decimals > 4)
        return at + std::snprintf(at, fixed_decimal_max_length, "%.*f", decimals, value);

    // value = mantissa * 2^exponent exactly; scaled = value * 10^decimals
    // exactly, as a 128-bit integer times 2^exponent.
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t mantissa = biased_exponent ? fraction | (uint64_t{1} << 52) : fraction;
    const int exponent = (biased_exponent ? biased_exponent : 1) - 1075;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powers_of_ten[decimals];

    unsigned __int128 rounded;
    if (exponent >= 0) {
        rounded = scaled << exponent;  // below 2^53 * 10^4: no overflow
    } else if (-exponent >= 128) {
        rounded = 0;  // below 2^-61: rounds down, never a tie
    } else {
        const int shift = -exponent;
        rounded = scaled >> shift;
        const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }

    if (negative) *at++ = '-';
    const uint32_t unit = powers_of_ten[decimals];
    at = put_unsigned(at, static_cast<uint64_t>(rounded / unit), 1);
    if (decimals > 0) {
        *at++ = '.';
        at = put_unsigned(at, static_cast<uint64_t>(rounded % unit), decimals);
    }
    return at;
}
