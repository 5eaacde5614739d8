// Fixed-point text of a double, as printf("%.*f") writes it in the C locale:
// rounded to nearest from the exact binary value, an exact tie to even.
#pragma once
#include <cstddef>

// Writes value with `decimals` (0..4) digits after the point at `at`, which
// must have room for fixed_decimal_max_length characters; returns the end.
// No NUL is written; a byte past the end may be overwritten.
constexpr size_t fixed_decimal_max_length = 320;
char* put_fixed_decimal(char* at, double value, int decimals);

// The same with the decimals fixed (0..4), for callers that know them.
template <int decimals>
char* put_fixed(char* at, double value);
