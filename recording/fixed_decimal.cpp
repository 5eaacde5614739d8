#include "fixed_decimal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t powers_of_ten[] = {1, 10, 100, 1000, 10000};

constexpr double exact_integer_limit = 9007199254740992.0;  // 2^53

// The low mantissa bits that must be zero for value * 10^decimals to need no
// more than 53 bits: as many as 10^decimals has (4, 7, 10 and 14).
constexpr uint64_t exact_product_masks[] = {0, 0xF, 0x7F, 0x3FF, 0x3FFF};
// Keeps the scaled value below 2^53, where double holds every integer.
constexpr double exact_product_limit = 4294967296.0;  // 2^32

// "00" to "99": digits go out two at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* put_pair(char* at, uint64_t two_digits) {
    at[0] = digit_pairs[2 * two_digits];
    at[1] = digit_pairs[2 * two_digits + 1];
    return at + 2;
}

char* put_unsigned(char* at, uint64_t n) {
    if (n < 100) {
        // Most figures: one or two digits, written without a branch on which
        // (a one-digit number writes its digit twice; the second is overwritten).
        const uint64_t two = n >= 10;
        at[0] = digit_pairs[2 * n + 1 - two];
        at[1] = digit_pairs[2 * n + 1];
        return at + 1 + two;
    }
    int count = 1;
    for (uint64_t bound = 10; count < 20 && n >= bound; bound *= 10) ++count;
    char* digit = at + count;
    for (; n >= 100; n /= 100) put_pair(digit -= 2, n % 100);
    if (n >= 10)
        put_pair(digit - 2, n);
    else
        digit[-1] = static_cast<char>('0' + n);
    return at + count;
}

// Exactly `count` digits of n, leading zeros included.
char* put_digits(char* at, uint64_t n, int count) {
    for (int i = count - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return at + count;
}

// scaled / unit, the point, then scaled % unit with all its digits.
template <uint64_t unit>
char* put_split(char* at, uint64_t scaled) {
    at = put_unsigned(at, scaled / unit);
    *at++ = '.';
    const uint64_t fraction = scaled % unit;
    if (unit == 100) return put_pair(at, fraction);
    if (unit == 10000) return put_pair(put_pair(at, fraction / 100), fraction % 100);
    return put_digits(at, fraction, unit == 10 ? 1 : 3);
}

// A scaled value within 64 bits, split by a constant power of ten: the
// compiler turns each split into multiplications.
template <int decimals>
char* put_scaled(char* at, uint64_t scaled) {
    if (decimals == 0) return put_unsigned(at, scaled);
    return put_split<powers_of_ten[decimals]>(at, scaled);
}

// What the common paths leave: values beyond 2^53, inf and NaN (the C
// runtime's own conversion; no frame figure or clock gets there), and scaled
// values that need 128-bit shifts.
__attribute__((noinline)) char* put_rare(char* at, double value, int decimals) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const double magnitude = (bits >> 63) ? -value : value;
    if (biased_exponent == 0x7ff || magnitude >= exact_integer_limit)
        return at + std::snprintf(at, fixed_decimal_max_length, "%.*f", decimals, value);
    if (bits >> 63) *at++ = '-';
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
    const uint32_t unit = powers_of_ten[decimals];
    at = put_unsigned(at, static_cast<uint64_t>(rounded / unit));
    if (decimals > 0) {
        *at++ = '.';
        at = put_digits(at, static_cast<uint64_t>(rounded % unit), decimals);
    }
    return at;
}

}  // namespace

template <int decimals>
char* put_fixed(char* at, double value) {
    static_assert(decimals >= 0 && decimals <= 4, "0 to 4 decimals");
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const double magnitude = negative ? -value : value;

    // A value whose mantissa ends in as many zero bits as 10^decimals has
    // (every float widened to double): value * 10^decimals is exact in double
    // arithmetic, and so are the truncation and the rest, whatever rounding
    // mode the host left set. NaN fails the comparison.
    if ((bits & exact_product_masks[decimals]) == 0 && magnitude < exact_product_limit) {
        const double scaled = magnitude * powers_of_ten[decimals];
        const int64_t whole = static_cast<int64_t>(scaled);
        const double rest = scaled - static_cast<double>(whole);
        // Bitwise, not ||: the rest is as often above a half as below, and a
        // branch on it would be mispredicted half the time.
        const uint64_t up = static_cast<uint64_t>(rest > 0.5) | (static_cast<uint64_t>(rest == 0.5) & whole);
        if (negative) *at++ = '-';
        return put_scaled<decimals>(at, static_cast<uint64_t>(whole) + (up & 1));
    }

    // Every other frame interval and clock: value = mantissa * 2^exponent
    // exactly, and value * 10^decimals rounded is a 64-bit quotient of the
    // 128-bit product, without 128-bit shifts or a division routine.
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const int shift = 1075 - biased_exponent;
    if (biased_exponent != 0 && shift > 0 && shift < 64) {
        const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * powers_of_ten[decimals];
        const uint64_t low = static_cast<uint64_t>(scaled), high = static_cast<uint64_t>(scaled >> 64);
        if ((high >> shift) == 0) {
            const uint64_t quotient = (high << (64 - shift)) | (low >> shift);
            const uint64_t rest = low & ((uint64_t{1} << shift) - 1);
            const uint64_t half = uint64_t{1} << (shift - 1);
            const uint64_t up = static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & quotient);
            if (negative) *at++ = '-';
            return put_scaled<decimals>(at, quotient + (up & 1));
        }
    }
    return put_rare(at, value, decimals);
}

template char* put_fixed<0>(char*, double);
template char* put_fixed<1>(char*, double);
template char* put_fixed<2>(char*, double);
template char* put_fixed<3>(char*, double);
template char* put_fixed<4>(char*, double);

char* put_fixed_decimal(char* at, double value, int decimals) {
    switch (decimals) {
        case 0: return put_fixed<0>(at, value);
        case 1: return put_fixed<1>(at, value);
        case 2: return put_fixed<2>(at, value);
        case 3: return put_fixed<3>(at, value);
        case 4: return put_fixed<4>(at, value);
        default: return at + std::snprintf(at, fixed_decimal_max_length, "%.*f", decimals, value);
    }
}
