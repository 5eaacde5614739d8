#include "frame_report/capture_metadata.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace frame_report {

namespace {

std::string text_of(const nlohmann::ordered_json& document, const char* pointer) {
    const nlohmann::ordered_json::json_pointer at(pointer);
    if (!document.contains(at)) return {};
    const nlohmann::ordered_json& value = document.at(at);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// Every display adapter's name, joined.
std::string gpu_names(const nlohmann::ordered_json& document) {
    const nlohmann::ordered_json::json_pointer at("/system/gpus");
    if (!document.contains(at) || !document.at(at).is_array()) return {};
    std::string names;
    for (const nlohmann::ordered_json& gpu : document.at(at))
        if (gpu.is_object() && gpu.contains("name") && gpu.at("name").is_string())
            names += (names.empty() ? "" : ", ") + gpu.at("name").get<std::string>();
    return names;
}

// Nested objects and lists become dotted keys; a leaf's value as text.
void flatten(const nlohmann::ordered_json& value, const std::string& key,
             std::vector<std::pair<std::string, std::string>>& fields) {
    const auto child = [&key](const std::string& name) { return key.empty() ? name : key + "." + name; };
    if (value.is_object() && !value.empty()) {
        for (const auto& item : value.items()) flatten(item.value(), child(item.key()), fields);
    } else if (value.is_array() && !value.empty()) {
        for (std::size_t i = 0; i < value.size(); ++i) flatten(value[i], child(std::to_string(i)), fields);
    } else if (value.is_string()) {
        fields.emplace_back(key, value.get<std::string>());
    } else if (value.is_null()) {
        fields.emplace_back(key, "n/a");
    } else if (value.is_object() || value.is_array()) {
        fields.emplace_back(key, "none");
    } else {
        fields.emplace_back(key, value.dump());
    }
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
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(file, nullptr, false);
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
    const nlohmann::ordered_json::json_pointer dropped("/capture/partial_first_row_dropped");
    if (document.contains(dropped) && document.at(dropped).is_boolean())
        m.partial_first_row_dropped = document.at(dropped).get<bool>();
    const nlohmann::ordered_json::json_pointer period("/recorder/poll_period_ms");
    if (document.contains(period) && document.at(period).is_number() && document.at(period).get<double>() > 0)
        m.poll_period_ms = document.at(period).get<double>();
    flatten(document, "", m.fields);
    return m;
}

}  // namespace frame_report
