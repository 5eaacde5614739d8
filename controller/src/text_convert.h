#pragma once
// Paths are wide inside the controller; the command line and the console are narrow.
#include <string>

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
std::wstring lowercase(std::wstring text);

// The full path of `path` from the current folder; throws ctl_error when it has none.
std::wstring absolute_path(const std::wstring& path);

// A number as a user would write it: 0.5, 3, 86400.
std::string number_text(double value);
