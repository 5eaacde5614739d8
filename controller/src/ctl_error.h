#pragma once
// Any failure the controller reports: one line, then a non-zero exit.
#include <stdexcept>
#include <string>

struct ctl_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "text (Windows error N: message)"; `subject` fills the message's placeholders
// ("%1"), which are dropped when it is empty.
std::string with_system_error(const std::string& text, unsigned long code, const std::string& subject = "");
