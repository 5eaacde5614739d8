#pragma once
// Paths are wide inside the controller; the command line and the console are narrow.
#include <string>

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
std::wstring lowercase(std::wstring text);
