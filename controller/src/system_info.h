#pragma once
// What the system tells about itself, for a capture's metadata. Fields the
// system does not tell stay empty.
#include <string>
#include <vector>

struct gpu_adapter {
    std::string name;
    std::string driver_version;  // empty when not told
};

struct system_info {
    std::string os_version;    // "Windows 10.0.19045"
    std::string wine_version;  // empty on Windows
    std::string cpu_model;
    unsigned logical_processors = 0;
    std::vector<gpu_adapter> gpus;
};

system_info read_system_info();
