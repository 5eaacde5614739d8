#include "capture_options.h"

#include <limits>

#include "capture_stop.h"
#include "option_checks.h"

void add_capture_options(CLI::App& command, capture_options& options) {
    auto* seconds = add_number_option(command, "--seconds", options.seconds, 0, 31 * 86400,
                                      "how long to capture; 0: until Ctrl+C, the game's exit or the hotkey "
                                      "(with --hotkey the default is 0)");
    add_number_option(command, "--delay", options.delay_s, 0, 86400, "seconds to wait before each capture starts");
    command.add_option("--output", options.output,
                       "folder for <exe name>_<YYYY-MM-DD_HH-MM-SS>.csv (default: the current folder), "
                       "or the capture's own FILE.csv");
    auto* hotkey = command.add_option("--hotkey", options.hotkey,
                                      "F1..F12, optionally with Ctrl+, Alt+, Shift+: each press starts or stops "
                                      "a capture, one file each, until Ctrl+C or the game's exit")
                       ->check([](const std::string& text) {
                           hotkey_choice choice;
                           return parse_hotkey(text, choice) ? std::string()
                                                           : "'" + text + "' is no key from F1 to F12 (e.g. Ctrl+F9)";
                       });
    add_whole_number_option(command, "--count", options.count, 1, std::numeric_limits<int>::max(),
                            "with --hotkey: end after this many captures (default: no limit)")
        ->needs(hotkey);
    command.add_option("--label", options.label, "a short name for the run, kept in the .json");
    command.add_option("--comment", options.comment, "free text kept in the .json");
    command.parse_complete_callback([&options, seconds, hotkey] {
        if (!hotkey->empty() && seconds->empty()) options.seconds = 0;
        const std::string& out = options.output;
        const bool names_file = out.size() > 4 && CLI::detail::to_lower(out.substr(out.size() - 4)) == ".csv";
        if (names_file && !hotkey->empty() && options.count != 1)
            throw CLI::ValidationError("--output", "a FILE.csv holds one capture; with --hotkey give --count 1 or a folder");
    });
}
