#pragma once
// A few lines about a frame_record.csv for the capture command.
#include <string>

// `csv_path` is UTF-8.
std::string capture_summary(const std::string& csv_path);
