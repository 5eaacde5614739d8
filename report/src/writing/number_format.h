#pragma once

#include <string>

namespace frame_report {

// Fixed-point text, locale independent; "n/a" for NaN and infinities.
std::string fixed(double value, int decimals);

}  // namespace frame_report
