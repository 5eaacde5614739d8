// frame_times_ctl: loads the frame_times DLL into a running game and drives it.
// Exit status: 0 success, 1 failure, 2 a command line it cannot use.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench_options.h"
#include "capture_options.h"
#include "command_line_errors.h"
#include "commands.h"
#include "ctl_error.h"
#include "option_checks.h"
#include "text_convert.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

void print_error(const std::string& text) { std::fprintf(stderr, "frame_times_ctl: %s\n", text.c_str()); }

// Every command names its target the same way.
void add_target_options(CLI::App& command, target_options& target) {
    add_pid_option(command, target.pid, "target process id");
    command.add_option("--name", target.name, "target executable name, e.g. game.exe");
    command.add_option("--dll", target.dll,
                       "the frame_times DLL (default: pellvar_frame_times.dll beside this program, "
                       "else in its parent folder)");
    add_number_option(command, "--timeout", target.call_timeout_s, 0.1, 3600,
                      "seconds to wait for each call into the target");
    add_number_option(command, "--lock-timeout", target.lock_timeout_s, 0, 86400,
                      "seconds to wait while another controller works on the same target");
}

// The target is named once: by --pid or by --name (or, for bench, --launch).
void check_target(const CLI::App& command, const target_options& target) {
    const bool by_pid = command.count("--pid") > 0, by_name = command.count("--name") > 0;
    if (command.get_option_no_throw("--launch")) {
        const bool by_launch = command.count("--launch") > 0;
        if (by_pid + by_name + by_launch > 1)
            throw CLI::ValidationError("--pid, --name and --launch", "give one of them, not more");
        if (by_launch) return;
        if (!by_pid && !by_name)
            throw CLI::ValidationError("--pid, --name or --launch", "name or launch the game with one of them");
    }
    if (by_pid && by_name) throw CLI::ValidationError("--pid and --name", "give one of them, not both");
    if (!by_pid && !by_name) throw CLI::ValidationError("--pid or --name", "name the game with one of them");
    if (by_name && target.name.empty()) throw CLI::ValidationError("--name", "needs a value");
}

}  // namespace

int main() {
    use_utf8_console();
    // Windows gives the command line in UTF-16; every string inside is UTF-8 from here on.
    std::vector<std::string> arguments = utf8_arguments();
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const int argc = static_cast<int>(argv.size());
    CLI::App app{"Loads the frame_times DLL into a running 64-bit game and drives it.", "frame_times_ctl"};
    app.require_subcommand(1);
    target_options target;
    measure_options measure;
    capture_options capture;
    bench_options bench;
    std::function<int()> run;

    struct single {
        const char* name;
        const char* help;
        dll_export which;
    };
    const single singles[] = {
        {"sample", "add one snapshot of the frame times to the DLL's running sums", dll_export::sample},
        {"flush", "write the averages so far to frame_times.txt beside the DLL, and reset them", dll_export::flush},
        {"record", "start recording every frame (once per process; again is harmless)", dll_export::record},
        {"dump", "write the recorded frames to frame_record.csv beside the DLL", dll_export::record_dump},
    };
    for (const single& s : singles) {
        CLI::App* command = app.add_subcommand(s.name, s.help);
        add_target_options(*command, target);
        const dll_export which = s.which;
        command->callback([&, which] { run = [&, which] { return run_single_call(target, which); }; });
    }

    CLI::App* measure_command =
        app.add_subcommand("measure", "sample at a steady rate for a while, flush, and print the six averages");
    add_target_options(*measure_command, target);
    add_number_option(*measure_command, "--rate", measure.rate_hz, 0.1, 1000, "samples per second");
    add_number_option(*measure_command, "--seconds", measure.seconds, 0.1, 86400, "how long to sample");
    measure_command->callback([&] { run = [&] { return run_measure(target, measure); }; });

    CLI::App* capture_command = app.add_subcommand(
        "capture", "capture every frame the game shows from now on into a new CSV file with a .json beside it");
    add_target_options(*capture_command, target);
    add_capture_options(*capture_command, capture);
    capture_command->callback([&] { run = [&] { return run_capture(target, capture); }; });

    CLI::App* bench_command = app.add_subcommand(
        "bench", "a benchmark pass: warm up, then timed runs into one set folder with set.json, and the set's figures");
    add_target_options(*bench_command, target);
    add_bench_options(*bench_command, bench);
    bench_command->callback([&] { run = [&] { return run_bench(target, bench); }; });

    CLI::App* watch_command = app.add_subcommand(
        "watch", "once a second until Ctrl+C: FPS, frame time (average, worst), game, draw and GPU times, and what "
                 "limits the frame");
    add_target_options(*watch_command, target);
    watch_command->callback([&] { run = [&] { return run_watch(target); }; });

    // CLI11 would only say that a command is required, or list the arguments it did not expect.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const CLI::App* command : app.get_subcommands({})) known = known || command->get_name() == argv[1];
        if (!known) {
            print_error(unknown_command_text(app, argv[1]));
            return exit_usage;
        }
    }
    try {
        app.parse(argc, argv.data());
        check_target(*app.get_subcommands().front(), target);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError&) {
        const std::vector<CLI::App*> parsed = app.get_subcommands();
        const std::vector<std::string> typed(arguments.begin() + 1, arguments.end());
        print_error(leftover_text(app, parsed.empty() ? nullptr : parsed.front(), app.remaining(true), typed));
        return exit_usage;
    } catch (const CLI::ParseError& e) {
        if (e.get_name() == "RequiredError" && app.get_subcommands().empty())
            print_error("name a command: " + command_list(app) + " (try --help)");
        else
            print_error(usage_error_text(e));
        return exit_usage;
    }
    try {
        return run();  // 0, or a documented status such as a capture's 4
    } catch (const ctl_error& e) {
        print_error(e.what());
    } catch (const std::exception& e) {
        print_error(std::string("unexpected failure: ") + e.what());
    }
    return exit_failure;
}
