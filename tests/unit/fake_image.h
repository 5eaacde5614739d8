// Small PE images built in memory: just the headers the locator reads and the
// section contents placed at their virtual addresses.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw_stat_signature.h"

class fake_image {
public:
    static constexpr uint32_t nt_offset = 0x80;
    static constexpr uint16_t optional_header_size = 0xF0;

    explicit fake_image(size_t image_size = 0x10000) : bytes_(image_size, 0) {
        std::memcpy(&bytes_[0x3C], &nt_offset, 4);
        std::memcpy(&bytes_[nt_offset + 20], &optional_header_size, 2);
    }

    // Adds a section entry; name is up to 8 bytes, NUL-padded.
    void add_section(const std::string& name, uint32_t rva, uint32_t virtual_size) {
        uint8_t* entry = &bytes_[nt_offset + 24 + optional_header_size + 40 * section_count_];
        std::memcpy(entry, name.data(), name.size() < 8 ? name.size() : 8);
        std::memcpy(entry + 8, &virtual_size, 4);
        std::memcpy(entry + 12, &rva, 4);
        ++section_count_;
        std::memcpy(&bytes_[nt_offset + 6], &section_count_, 2);
    }

    void put(uint32_t rva, const std::vector<uint8_t>& data) { std::memcpy(&bytes_[rva], data.data(), data.size()); }
    uint8_t& at(uint32_t rva) { return bytes_[rva]; }
    const uint8_t* base() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    uint16_t section_count_ = 0;
};

// Code that matches the signature: its fixed bytes, zeros in the fields, the
// slot field set.
inline std::vector<uint8_t> matching_code(uint32_t slot = 0x1a8) {
    std::vector<uint8_t> code(draw_stat_signature_size);
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = draw_stat_signature[i] >= 0 ? static_cast<uint8_t>(draw_stat_signature[i]) : 0;
    std::memcpy(&code[665], &slot, 4);
    return code;
}
