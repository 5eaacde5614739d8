#include "torn_rows.h"

namespace frame_report {

std::vector<bool> find_torn_rows(const std::vector<double>& clocks) {
    std::vector<bool> torn(clocks.size(), false);
    bool have_later = false;
    double lowest_later = 0;
    for (std::size_t i = clocks.size(); i-- > 0;) {
        torn[i] = have_later && clocks[i] >= lowest_later;
        if (!have_later || clocks[i] < lowest_later) lowest_later = clocks[i];
        have_later = true;
    }
    return torn;
}

std::string number_ranges(const std::vector<std::size_t>& ascending) {
    std::string text;
    for (std::size_t i = 0; i < ascending.size();) {
        std::size_t j = i;
        while (j + 1 < ascending.size() && ascending[j + 1] == ascending[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(ascending[i]);
        if (j > i) text += "-" + std::to_string(ascending[j]);
        i = j + 1;
    }
    return text;
}

}  // namespace frame_report
