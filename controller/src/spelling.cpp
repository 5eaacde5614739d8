#include "spelling.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace {

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// A slip per three letters, at least one and at most three: "secnds" is "seconds",
// "cat" is not "capture".
std::size_t allowed_edits(const std::string& wanted) {
    return std::clamp<std::size_t>(wanted.size() / 3, 1, 3);
}

}  // namespace

std::size_t edit_distance(const std::string& a, const std::string& b) {
    // Three rows of the optimal-string-alignment table.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = folded(a[i - 1]) == folded(b[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::vector<std::string> closest_spellings(const std::string& wanted, const std::vector<std::string>& candidates) {
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = edit_distance(wanted, candidate);
        const bool listed = std::any_of(near.begin(), near.end(), [&](const auto& n) { return n.second == candidate; });
        if (candidate != wanted && distance <= allowed_edits(wanted) && !listed) near.emplace_back(distance, candidate);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (const auto& n : near) out.push_back(n.second);
    return out;
}
