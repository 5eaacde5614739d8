#pragma once
// A few lines about a frame_record.csv for the capture command.
#include <string>

std::string capture_summary(const std::string& csv_path);
