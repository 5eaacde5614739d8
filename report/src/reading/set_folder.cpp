#include "frame_report/set_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace frame_report {

namespace fs = std::filesystem;

namespace {

bool is_csv(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".csv";
}

// A run in set.json: its file name, or an object naming it.
std::string file_of(const nlohmann::json& run) {
    if (run.is_string()) return run.get<std::string>();
    for (const char* name : {"file", "capture"})
        if (run.is_object() && run.contains(name) && run.at(name).is_string()) return run.at(name).get<std::string>();
    return {};
}

}  // namespace

bool is_folder(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

set_folder_runs runs_in_set_folder(const std::string& folder) {
    set_folder_runs found;
    const fs::path set_file = fs::path(folder) / "set.json";
    std::error_code error;
    if (fs::exists(set_file, error)) {
        std::ifstream in(set_file, std::ios::binary);
        const nlohmann::json set = nlohmann::json::parse(in, nullptr, false);
        if (!set.is_object() || !set.contains("runs") || !set.at("runs").is_array()) {
            found.warnings.push_back(set_file.string() + ": no \"runs\" list; the folder's .csv files are read instead");
        } else {
            std::size_t number = 0;
            for (const nlohmann::json& run : set.at("runs")) {
                ++number;
                const std::string name = file_of(run);
                const fs::path path = fs::path(folder) / name;
                if (name.empty())
                    found.problems.push_back(set_file.string() + ": run " + std::to_string(number) +
                                             " names no file");
                else if (!fs::is_regular_file(path, error))
                    found.problems.push_back(path.string() + ": run " + std::to_string(number) +
                                             " of the set is missing");
                else
                    found.files.push_back(path.string());
            }
            return found;
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && is_csv(entry.path())) found.files.push_back(entry.path().string());
    std::sort(found.files.begin(), found.files.end());
    if (error) found.problems.push_back(folder + ": cannot list the folder: " + error.message());
    return found;
}

}  // namespace frame_report
