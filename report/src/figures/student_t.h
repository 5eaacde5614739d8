#pragma once
// Student's t distribution for any positive, also fractional, degrees of freedom.

namespace frame_report {

double student_t_cdf(double t, double degrees_of_freedom);
// The t with cdf(t) = p, for p in (0, 1).
double student_t_quantile(double p, double degrees_of_freedom);

}  // namespace frame_report
