#include "pe_text.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

template <class T>
T read_at(const std::vector<uint8_t>& file, size_t at) {
    T v{};
    if (at + sizeof v <= file.size()) std::memcpy(&v, file.data() + at, sizeof v);
    return v;
}

}  // namespace

bool read_text_sections(const std::string& path, std::vector<std::vector<uint8_t>>& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 64) return false;
    // A PE image has its COFF header after "PE\0\0"; an object file starts with it.
    size_t coff = 0;
    if (file[0] == 'M' && file[1] == 'Z') coff = read_at<uint32_t>(file, 0x3C) + 4;
    if (read_at<uint16_t>(file, coff) != 0x8664) return false;
    const uint16_t sections = read_at<uint16_t>(file, coff + 2);
    size_t entry = coff + 20 + read_at<uint16_t>(file, coff + 16);
    for (uint16_t i = 0; i < sections; ++i, entry += 40) {
        if (entry + 40 > file.size()) return false;
        // Images: the section the locator scans. Objects: every code section,
        // since inline functions sit in sections of their own.
        const bool code = read_at<uint32_t>(file, entry + 36) & 0x20;
        if (coff ? std::memcmp(file.data() + entry, ".text\0", 6) != 0 : !code) continue;
        const uint32_t raw_size = read_at<uint32_t>(file, entry + 16);
        const uint32_t raw_at = read_at<uint32_t>(file, entry + 20);
        if (raw_size == 0 || size_t(raw_at) + raw_size > file.size()) continue;
        out.emplace_back(file.begin() + raw_at, file.begin() + raw_at + raw_size);
    }
    return true;
}
