#include "delta.h"

#include <cmath>
#include <limits>

namespace frame_report {

double delta_percent(double a, double b) {
    if (a == 0) return std::numeric_limits<double>::quiet_NaN();
    return (b - a) / std::abs(a) * 100.0;
}

}  // namespace frame_report
