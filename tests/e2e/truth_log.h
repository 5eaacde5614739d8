// The stand-in game's ground-truth log, and matching a dump's rows to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct truth_frame {
    uint64_t frame;
    int64_t qpc;
    std::string values;  // the six values as the dump prints them: ",%.2f" each, floats
    std::string limiter;  // with --phases: game, render, gpu or waiting
};

struct truth_log {
    int64_t frequency = 0;
    std::vector<truth_frame> frames;
};

truth_log read_truth_log(const std::string& path);

struct csv_row {
    double clock, frame;
    std::string values;  // from the third field on, with the leading comma
};

// Splits frame_record.csv; false if a line is not a well-formed row.
bool parse_dump(const std::string& text, std::string& header, std::vector<csv_row>& rows);

// Each row's index among the game's frames, found by its six figures; -1 for
// a row that is no frame of the game.
std::vector<long long> place_rows(const truth_log& truth, const std::vector<csv_row>& rows);
