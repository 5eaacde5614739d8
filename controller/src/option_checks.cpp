#include "option_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "text_convert.h"

namespace {

// What CLI11 took as the value may be the next option when the value was left out.
bool looks_like_option(const std::string& text) { return text.size() > 2 && text.compare(0, 2, "--") == 0; }

std::string missing_value(const std::string& found) { return "needs a value (found the option '" + found + "')"; }

bool parse_whole_double(const std::string& text, double& out) {
    // Plain decimal only: strtod would also take hexadecimal, nan and inf.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
}

}  // namespace

CLI::Option* add_number_option(CLI::App& command, const std::string& name, double& value, double min, double max,
                               const std::string& help) {
    const std::string range = "from " + number_text(min) + " to " + number_text(max);
    CLI::Validator check(
        [range, min, max](std::string& text) -> std::string {
            if (looks_like_option(text)) return missing_value(text);
            double number = 0;
            if (!parse_whole_double(text, number) || !std::isfinite(number) || number < min || number > max)
                return "must be a number " + range + ", not '" + text + "'";
            return {};
        },
        range);
    return command.add_option(name, value, help)->check(check)->capture_default_str();
}

namespace {

// Digits only (no sign, fraction or exponent), in [min, max]; `what` goes before "a whole number".
CLI::Validator whole_number_check(unsigned long long min, unsigned long long max, const std::string& what) {
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [what, range, min, max](std::string& text) -> std::string {
            if (looks_like_option(text)) return missing_value(text);
            const bool digits = !text.empty() && text.size() <= 19 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            const unsigned long long number = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
            if (!digits || number < min || number > max)
                return "must be " + what + "a whole number " + range + ", not '" + text + "'";
            return {};
        },
        range);
}

}  // namespace

CLI::Option* add_whole_number_option(CLI::App& command, const std::string& name, int& value, int min, int max,
                                     const std::string& help) {
    return command.add_option(name, value, help)->check(whole_number_check(min, max, ""));
}

CLI::Option* add_pid_option(CLI::App& command, DWORD& pid, const std::string& help) {
    return command.add_option("--pid", pid, help)->check(whole_number_check(1, 0xFFFFFFFFull, "a process id, "));
}

std::string usage_error_text(const CLI::ParseError& error) {
    std::string text = error.what();
    // CLI11's "--x: 1 required FLOAT missing" when the value is the last argument.
    if (error.get_name() == "ArgumentMismatch" && text.size() > 8 && text.compare(text.size() - 8, 8, " missing") == 0)
        text = text.substr(0, text.find(':')) + ": needs a value";
    for (size_t at; (at = text.find('\n')) != std::string::npos;) text[at] = ' ';
    // CLI11 puts "--count: " before a check's own text: "--count must be ...".
    const size_t colon = text.find(": must be ");
    if (colon != std::string::npos && text.compare(0, 2, "--") == 0 && text.find(' ') > colon) text.erase(colon, 1);
    return text;
}
