#pragma once
// Which rows of a dump were overtaken by the recorder while the ring was written out.

#include <cstddef>
#include <string>
#include <vector>

namespace frame_report {

// Row r is torn when a later row's clock is not greater than its own. The
// genuine rows rise and every newer frame that overtook the dump lies after
// all of them, so this drops each run of newer rows that older rows follow
// and keeps every genuine row. Kept clocks rise strictly.
std::vector<bool> find_torn_rows(const std::vector<double>& clocks);

// "3, 7-9, 12" from ascending numbers.
std::string number_ranges(const std::vector<std::size_t>& ascending);

}  // namespace frame_report
