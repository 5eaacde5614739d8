// Reads the .text bytes of a PE image or a COFF object file from disk, so the
// locator can be timed over real compiled code without loading it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Appends the raw bytes of the ".text" sections of an image, or of every code
// section of an object; false if the file is neither a PE image nor an
// x86-64 COFF object.
bool read_text_sections(const std::string& path, std::vector<std::vector<uint8_t>>& out);
