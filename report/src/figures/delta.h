#pragma once

namespace frame_report {

// Change from a to b in percent of a; NaN when a is zero.
double delta_percent(double a, double b);

}  // namespace frame_report
