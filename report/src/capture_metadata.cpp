#include "frame_report/capture_metadata.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace frame_report {

namespace {

std::string text_of(const nlohmann::json& document, const char* pointer) {
    const nlohmann::json::json_pointer at(pointer);
    if (!document.contains(at)) return {};
    const nlohmann::json& value = document.at(at);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// Every display adapter's name, joined.
std::string gpu_names(const nlohmann::json& document) {
    const nlohmann::json::json_pointer at("/system/gpus");
    if (!document.contains(at) || !document.at(at).is_array()) return {};
    std::string names;
    for (const nlohmann::json& gpu : document.at(at))
        if (gpu.is_object() && gpu.contains("name") && gpu.at("name").is_string())
            names += (names.empty() ? "" : ", ") + gpu.at("name").get<std::string>();
    return names;
}

}  // namespace

std::string capture_metadata::start_date() const { return start.substr(0, start.find('T')); }

std::string capture_metadata::start_time() const {
    const std::size_t t = start.find('T');
    if (t == std::string::npos) return {};
    const std::string time = start.substr(t + 1);
    return time.substr(0, time.find_first_of("Z+-."));
}

std::string capture_metadata::game_name() const {
    if (!label.empty()) return label;
    const std::size_t dot = exe_name.rfind('.');
    return dot == std::string::npos ? exe_name : exe_name.substr(0, dot);
}

std::string metadata_path_for(const std::string& capture_path) {
    return std::filesystem::path(capture_path).replace_extension(".json").string();
}

std::optional<capture_metadata> load_capture_metadata(const std::string& capture_path, std::string& problem) {
    problem.clear();
    const std::string path = metadata_path_for(capture_path);
    if (path == capture_path) return std::nullopt;  // the capture is itself a JSON file
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (!document.is_object()) {
        problem = path + ": metadata is not a JSON object; ignored";
        return std::nullopt;
    }
    capture_metadata m;
    m.label = text_of(document, "/capture/label");
    m.exe_name = text_of(document, "/game/exe_name");
    m.pid = text_of(document, "/game/pid");
    m.start = text_of(document, "/capture/start_utc");
    m.cpu = text_of(document, "/system/cpu");
    m.gpu = gpu_names(document);
    m.os = text_of(document, "/system/os");
    m.comment = text_of(document, "/capture/comment");
    return m;
}

}  // namespace frame_report
