#include "truth_log.h"

#include <cstdio>
#include <sstream>
#include <unordered_map>

#include "process_runner.h"

truth_log read_truth_log(const std::string& path) {
    truth_log log;
    std::istringstream in(read_file(path));
    std::string line;
    double seconds_per_cycle = 0;
    long long frequency = 0;
    std::getline(in, line);
    std::sscanf(line.c_str(), "# qpc_frequency=%lld seconds_per_cycle=%lf", &frequency, &seconds_per_cycle);
    log.frequency = frequency;
    std::getline(in, line);  // header
    const double ms_per_cycle = seconds_per_cycle * 1000.0;
    while (std::getline(in, line)) {
        unsigned long long n = 0;
        long long qpc = 0;
        unsigned c[6];
        char limiter[16] = "";
        if (std::sscanf(line.c_str(), "%llu,%lld,%u,%u,%u,%u,%u,%u,%15s", &n, &qpc, &c[0], &c[1], &c[2], &c[3], &c[4],
                        &c[5], limiter) < 8)
            continue;
        char text[160];
        int used = 0;
        for (unsigned v : c)
            used += std::snprintf(text + used, sizeof text - used, ",%.2f",
                                  static_cast<double>(static_cast<float>(v * ms_per_cycle)));
        log.frames.push_back({n, qpc, text, limiter});
    }
    return log;
}

bool parse_dump(const std::string& text, std::string& header, std::vector<csv_row>& rows) {
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (first) {
            header = line;
            first = false;
            continue;
        }
        csv_row row{};
        int used = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf%n", &row.clock, &row.frame, &used) != 2) return false;
        row.values = line.substr(used);
        rows.push_back(row);
    }
    return !first;
}

std::vector<long long> place_rows(const truth_log& truth, const std::vector<csv_row>& rows) {
    std::unordered_map<std::string, long long> by_values;
    for (size_t i = 0; i < truth.frames.size(); ++i) by_values.emplace(truth.frames[i].values, static_cast<long long>(i));
    std::vector<long long> at;
    for (const csv_row& row : rows) {
        const auto found = by_values.find(row.values);
        at.push_back(found == by_values.end() ? -1 : found->second);
    }
    return at;
}
