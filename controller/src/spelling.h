#pragma once
// Suggestions for a misspelt name: the candidates closest in spelling.
#include <string>
#include <vector>

// Edits (insert, delete, replace, swap of neighbours) that turn `a` into `b`, case ignored.
std::size_t edit_distance(const std::string& a, const std::string& b);

// The candidates within a few edits of `wanted` (more for longer names), closest
// first, ties in the candidates' order; `wanted` itself is no suggestion, another
// case of it is.
std::vector<std::string> closest_spellings(const std::string& wanted, const std::vector<std::string>& candidates);
