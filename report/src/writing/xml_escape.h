#pragma once

#include <string>

namespace frame_report {

// Text made safe inside markup (SVG, HTML), in element content and in quoted attributes.
std::string escape_xml(const std::string& text);

}  // namespace frame_report
