#pragma once
// The frame every HTML page of the report shares: the document with its inline
// style, and the small builders the pages are made of. Every text passed in is
// escaped; only the `html` arguments are taken as markup.

#include <string>
#include <vector>

#include "text_columns.h"

namespace frame_report {

// A whole page: head, the shared style, the title as its heading, then
// `body_html` and the footer. Needs nothing from elsewhere (no scripts, fonts,
// style sheets or pictures). A page whose body opens with a heading of its own
// (a capture's headline) passes `title_heading` false.
std::string html_document(const std::string& title, const std::string& body_html, bool title_heading = true);

// <tag class="css_class">text</tag>, the text escaped.
std::string html_element(const std::string& tag, const std::string& text, const std::string& css_class = "");

// A table whose cells between the first (label) and the last (unit) are
// numbers, right-aligned; the first row is the header when `with_header`.
std::string html_table(const table& rows, bool with_header, const std::string& css_class);

// A list of `prefix` + item; nothing when there are no items.
std::string html_list(const std::vector<std::string>& items, const std::string& prefix, const std::string& css_class);

}  // namespace frame_report
