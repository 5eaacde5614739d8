// frame_times_ctl: loads the frame_times DLL into a running game and drives it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>

#include "capture_options.h"
#include "commands.h"
#include "ctl_error.h"

namespace {

// Every command names its target the same way.
void add_target_options(CLI::App& command, target_options& target) {
    auto* pid = command.add_option("--pid", target.pid, "target process id")->check(CLI::PositiveNumber);
    auto* name = command.add_option("--name", target.name, "target executable name, e.g. game.exe")->excludes(pid);
    pid->excludes(name);
    command.add_option("--dll", target.dll,
                       "the frame_times DLL (default: pellvar_frame_times.dll beside this program, "
                       "else in its parent folder)");
    command.add_option("--timeout", target.call_timeout_s, "seconds to wait for each call into the target")
        ->check(CLI::Range(0.1, 3600.0));
    command.add_option("--lock-timeout", target.lock_timeout_s,
                       "seconds to wait while another controller works on the same target")
        ->check(CLI::Range(0.0, 86400.0));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Loads the frame_times DLL into a running 64-bit game and drives it."};
    app.require_subcommand(1);
    target_options target;
    measure_options measure;
    capture_options capture;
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
    measure_command->add_option("--rate", measure.rate_hz, "samples per second")->check(CLI::Range(0.1, 1000.0));
    measure_command->add_option("--seconds", measure.seconds, "how long to sample")->check(CLI::Range(0.1, 86400.0));
    measure_command->callback([&] { run = [&] { return run_measure(target, measure); }; });

    CLI::App* capture_command = app.add_subcommand(
        "capture", "capture every frame the game shows from now on into a new CSV file with a .json beside it");
    add_target_options(*capture_command, target);
    add_capture_options(*capture_command, capture);
    capture_command->callback([&] { run = [&] { return run_capture(target, capture); }; });

    CLI::App* watch_command = app.add_subcommand(
        "watch", "once a second until Ctrl+C: FPS, frame time (average, worst), game, draw and GPU times, and what "
                 "limits the frame");
    add_target_options(*watch_command, target);
    watch_command->callback([&] { run = [&] { return run_watch(target); }; });

    // CLI11 would only say that a command is required.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const CLI::App* command : app.get_subcommands({})) known = known || command->get_name() == argv[1];
        if (!known) {
            std::fprintf(stderr, "frame_times_ctl: unknown command '%s' (try --help)\n", argv[1]);
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
        if (target.pid == 0 && target.name.empty()) throw CLI::RequiredError("--pid or --name");
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        return run();
    } catch (const ctl_error& e) {
        std::fprintf(stderr, "frame_times_ctl: %s\n", e.what());
        return 1;
    }
}
