#include "remote_image.h"

#include <cstring>
#include <vector>

#include "ctl_error.h"
#include "signature_locator.h"
#include "text_convert.h"

namespace {

// Past any executable's headers; a bigger value is not a header.
constexpr uint32_t max_headers = 1 << 20;
// More code than any game has; a bigger section is not read.
constexpr uint64_t max_image = 1ull << 31;

template <typename T>
T at(const std::vector<uint8_t>& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class remote_reader {
public:
    remote_reader(const remote_process& process, std::uintptr_t base, std::string what)
        : process_(process), base_(base), what_(std::move(what)) {}

    std::vector<uint8_t> read(uint64_t offset, uint64_t size) const {
        std::vector<uint8_t> bytes(size);
        if (size && !process_.read(base_ + offset, bytes.data(), size)) fail(offset);
        return bytes;
    }
    void read_into(uint8_t* out, uint64_t offset, uint64_t size) const {
        constexpr uint64_t chunk = 1 << 20;
        for (uint64_t done = 0; done < size; done += chunk) {
            const uint64_t piece = size - done < chunk ? size - done : chunk;
            if (!process_.read(base_ + offset + done, out + done, piece)) fail(offset + done);
        }
    }

private:
    [[noreturn]] void fail(uint64_t offset) const {
        throw ctl_error("cannot read " + what_ + " in process " + std::to_string(process_.pid()) +
                        " (offset 0x" + hex(offset) + ")");
    }
    static std::string hex(uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
        return text;
    }

    const remote_process& process_;
    std::uintptr_t base_;
    std::string what_;
};

// The header bytes up to the end of the section table, read the way the DLL's locator walks them.
std::vector<uint8_t> read_headers(const remote_reader& image) {
    std::vector<uint8_t> headers = image.read(0, 0x40);
    const uint32_t nt = at<uint32_t>(headers, 0x3C);
    if (nt > max_headers) image.read(max_headers, 1);  // reports the bad offset
    headers = image.read(0, nt + 24);
    const uint32_t table = nt + 24 + at<uint16_t>(headers, nt + 20);
    const uint32_t end = table + 40u * at<uint16_t>(headers, nt + 6);
    return image.read(0, end);
}

}  // namespace

std::string reason_location_fails(const remote_process& process) {
    const remote_reader image(process, process.main_image_base(), "the game's executable");
    const std::vector<uint8_t> headers = read_headers(image);
    // The locator runs over a copy that holds the headers and the code
    // section at their places, and nothing else.
    const uint8_t* text = nullptr;
    uint32_t text_size = 0;
    std::vector<uint8_t> copy;
    if (find_text_section(headers.data(), &text, &text_size)) {
        const uint64_t text_offset = static_cast<uint64_t>(text - headers.data());
        if (text_offset + text_size > max_image)
            throw ctl_error("the game's code section is too big to check (" + std::to_string(text_size) + " bytes)");
        copy.resize(std::max<uint64_t>(headers.size(), text_offset + text_size));
        std::memcpy(copy.data(), headers.data(), headers.size());
        image.read_into(copy.data() + text_offset, text_offset, text_size);
    } else {
        copy = headers;
    }
    stat_sources_t sources{};
    char reason[160] = "";
    return locate_in_image(copy.data(), &sources, reason, sizeof reason) == 1 ? std::string() : std::string(reason);
}

std::array<std::uintptr_t, 4> loaded_export_addresses(const remote_process& process, std::uintptr_t base,
                                                      const std::wstring& path) {
    const std::string module = "the module loaded from '" + narrow(path) + "'";
    const remote_reader image(process, base, module);
    std::vector<uint8_t> headers = image.read(0, 0x40);
    const uint32_t nt = at<uint32_t>(headers, 0x3C);
    if (nt > max_headers) image.read(max_headers, 1);
    headers = image.read(0, nt + 24 + 112 + 8);
    // PE32+: the export directory is the first data directory, 112 bytes into the optional header.
    if (std::memcmp(headers.data() + nt, "PE\0\0", 4) != 0 || at<uint16_t>(headers, nt + 24) != 0x20b)
        throw ctl_error(module + " in process " + std::to_string(process.pid()) + " is not a 64-bit DLL image");
    const uint32_t directory_rva = at<uint32_t>(headers, nt + 24 + 112);
    const uint32_t directory_size = at<uint32_t>(headers, nt + 24 + 116);
    const std::vector<uint8_t> directory = image.read(directory_rva, 40);
    const uint32_t function_count = at<uint32_t>(directory, 20);
    const uint32_t name_count = at<uint32_t>(directory, 24);
    const uint32_t functions_rva = at<uint32_t>(directory, 28);
    const uint32_t names_rva = at<uint32_t>(directory, 32);
    const uint32_t ordinals_rva = at<uint32_t>(directory, 36);
    constexpr uint32_t max_names = 4096;
    const uint32_t names = name_count < max_names ? name_count : max_names;
    const std::vector<uint8_t> name_rvas = image.read(names_rva, names * 4ull);
    const std::vector<uint8_t> ordinals = image.read(ordinals_rva, names * 2ull);

    std::array<std::uintptr_t, 4> addresses{};
    std::string missing;
    for (int which = 0; which < 4; ++which) {
        const std::string wanted = export_name(static_cast<dll_export>(which));
        for (uint32_t i = 0; i < names && !addresses[which]; ++i) {
            char name[64];
            if (!process.read(base + at<uint32_t>(name_rvas, i * 4ull), name, wanted.size() + 1) ||
                std::memcmp(name, wanted.c_str(), wanted.size() + 1) != 0)
                continue;
            const uint16_t ordinal = at<uint16_t>(ordinals, i * 2ull);
            if (ordinal >= function_count) break;
            const uint32_t rva = at<uint32_t>(image.read(functions_rva + ordinal * 4ull, 4), 0);
            // An address inside the export directory forwards to another module.
            if (rva == 0 || (rva >= directory_rva && rva < directory_rva + directory_size)) break;
            addresses[which] = base + rva;
        }
        if (!addresses[which]) missing += (missing.empty() ? "" : ", ") + wanted;
    }
    if (!missing.empty())
        throw ctl_error(module + " in process " + std::to_string(process.pid()) +
                        " is not the frame_times DLL: it lacks " + missing + "; nothing was called");
    return addresses;
}
