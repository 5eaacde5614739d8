#pragma once
// Paths are wide inside the controller; every narrow string is UTF-8: the
// command line (converted from the UTF-16 one Windows gives), messages and the
// metadata.
#include <string>
#include <vector>

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);  // UTF-8

// This process's arguments as UTF-8, the program's name first.
std::vector<std::string> utf8_arguments();

// Lets a console show the UTF-8 text this program writes, until it exits.
void use_utf8_console();
std::wstring lowercase(std::wstring text);

// The full path of `path` from the current folder; throws ctl_error when it has none.
std::wstring absolute_path(const std::wstring& path);

// A number as a user would write it: 0.5, 3, 86400.
std::string number_text(double value);
