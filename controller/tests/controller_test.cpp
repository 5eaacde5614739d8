// frame_times_ctl against the stand-in game, each as its own process.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ctl_runner.h"
#include "test_processes.h"

namespace {

// The constant pattern's averages as frame_times.txt writes them.
const std::vector<std::string> constant_averages = {"4.000", "1.000", "3.000", "0.800", "2.000", "5.000"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The values of measure's "label   value ms" lines, in order.
std::vector<std::string> printed_averages(const std::string& out) {
    std::vector<std::string> values;
    for (const std::string& line : lines_of(out)) {
        if (line.size() < 3 || line.compare(line.size() - 3, 3, " ms") != 0) continue;
        const std::string head = line.substr(0, line.size() - 3);
        values.push_back(head.substr(head.find_last_of(' ') + 1));
    }
    return values;
}

// The count in measure's first line, "N samples averaged (...)".
std::string printed_count(const std::string& out) { return out.substr(0, out.find(' ')); }

// The module's base in `pid`, 0 when it is not loaded.
std::uintptr_t module_base(DWORD pid, const std::string& file_name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::uintptr_t base = 0;
    for (BOOL more = Module32First(snapshot, &entry); more && !base; more = Module32Next(snapshot, &entry))
        if (_stricmp(entry.szModule, file_name.c_str()) == 0) base = reinterpret_cast<std::uintptr_t>(entry.modBaseAddr);
    CloseHandle(snapshot);
    return base;
}

bool has_module(DWORD pid, const std::string& file_name) { return module_base(pid, file_name) != 0; }

// Modules of that file name in `pid`, wherever they were loaded from.
int module_count(DWORD pid, const std::string& file_name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
        count += _stricmp(entry.szModule, file_name.c_str()) == 0;
    CloseHandle(snapshot);
    return count;
}

// A failed run: the exit status, and one line on stderr with the prefix and `message`.
void expect_one_error_line(const ctl_result& r, DWORD exit_code, const std::string& message) {
    EXPECT_EQ(r.exit_code, exit_code);
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("frame_times_ctl: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
}

// Waits up to `timeout_ms` for `condition`.
template <typename Condition>
bool eventually(Condition condition, DWORD timeout_ms = 30000) {
    for (const ULONGLONG end = GetTickCount64() + timeout_ms; !condition();) {
        if (GetTickCount64() > end) return false;
        Sleep(50);
    }
    return true;
}

// A temp folder with the DLL in it and, once started, the game.
class ctl_test : public testing::Test {
protected:
    void start_game(const std::string& arguments, const std::string& exe = windows_path(GAME_EXE)) {
        game = std::make_unique<child_process>(exe, arguments + " --quiet", folder);
        ASSERT_TRUE(game->started()) << "error " << game->start_error();
        Sleep(500);  // let the game reach its frame loop
    }
    std::string target() const { return "--pid " + std::to_string(game->pid()) + " --dll \"" + dll + "\""; }
    bool game_running() const { return WaitForSingleObject(game->handle(), 0) == WAIT_TIMEOUT; }

    temp_folder folder;
    std::string dll = folder.copy_in(FRAME_TIMES_DLL, "pellvar_frame_times.dll");
    std::unique_ptr<child_process> game;  // declared last: gone before its folder
};

TEST_F(ctl_test, MeasurePrintsTheKnownAveragesAndLeavesTheMatchingFile) {
    start_game("--pattern constant --fps 100 --seconds 30");
    const ctl_result r = run_controller("measure " + target() + " --seconds 1 --rate 20", folder);
    ASSERT_EQ(r.exit_code, 0u) << r.err;
    EXPECT_EQ(printed_averages(r.out), constant_averages) << r.out;
    const std::string count = printed_count(r.out);
    ASSERT_GT(std::stoul(count), 0u) << r.out;
    EXPECT_EQ(read_file(folder.file("frame_times.txt")), "ok " + count + " 4.000 1.000 3.000 0.800 2.000 5.000\r\n");

    // Plain flush afterwards: the sums were reset, so nothing is averaged.
    const ctl_result flushed = run_controller("flush " + target(), folder);
    EXPECT_EQ(flushed.exit_code, 0u) << flushed.err;
    EXPECT_NE(flushed.out.find("ok 0 "), std::string::npos) << flushed.out;
}

TEST_F(ctl_test, TwoControllersMeasuringAtOnceBothFinishWithWellFormedResults) {
    start_game("--pattern constant --fps 100 --seconds 30");
    const std::string command = windows_path(CTL_EXE);
    child_process first(command, "measure " + target() + " --seconds 1 --rate 20", folder);
    child_process second(command, "measure " + target() + " --seconds 1 --rate 20", folder);
    for (const child_process* ctl : {&first, &second}) {
        ASSERT_TRUE(ctl->wait(120000));
        EXPECT_EQ(ctl->exit_code(), 0u) << ctl->err();
        EXPECT_EQ(printed_averages(ctl->out()), constant_averages) << ctl->out();
        // Every one of its own samples and none of the other's: the calls did not interleave.
        EXPECT_EQ(printed_count(ctl->out()), "20") << ctl->out();
    }
}

TEST_F(ctl_test, FindsTheTargetByNameAndListsTheCandidatesWhenSeveralMatch) {
    const std::string name = "ctl_lookup_game_" + std::to_string(GetCurrentProcessId()) + ".exe";
    const std::string exe = folder.copy_in(GAME_EXE, name);
    start_game("--pattern constant --fps 100 --seconds 30", exe);
    {
        child_process twin(exe, "--quiet --seconds 30", folder);
        ASSERT_TRUE(twin.started());
        const ctl_result r = run_controller("sample --name " + name + " --dll \"" + dll + "\"", folder);
        EXPECT_NE(r.exit_code, 0u);
        EXPECT_NE(r.err.find("several processes"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("pid " + std::to_string(game->pid())), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("pid " + std::to_string(twin.pid())), std::string::npos) << r.err;
    }
    const std::string stem = name.substr(0, name.size() - 4);  // ".exe" may be left out
    const ctl_result r = run_controller("measure --name " + stem + " --dll \"" + dll + "\" --seconds 0.5", folder);
    ASSERT_EQ(r.exit_code, 0u) << r.err;
    EXPECT_EQ(printed_averages(r.out), constant_averages) << r.out;

    // Slips of the keys find the game by its spelling; a part of its name is no spelling of it.
    for (const std::string& slip : {"ctl_lokoup_game_" + name.substr(16), "CTL_LOOKUP_GAM_" + name.substr(16)}) {
        SCOPED_TRACE(slip);
        const ctl_result missed = run_controller("sample --name " + slip + " --dll \"" + dll + "\"", folder);
        expect_one_error_line(missed, 1, "no process is named '" + slip + "'; similar names: ");
        EXPECT_NE(missed.err.find(name + " (pid " + std::to_string(game->pid()) + ")"), std::string::npos) << missed.err;
    }
    const ctl_result part = run_controller("sample --name lookup --dll \"" + dll + "\"", folder);
    expect_one_error_line(part, 1, "no process is named 'lookup' (and none has a similar name)");
}

TEST_F(ctl_test, BadInputGetsAClearMessageAndTouchesNothing) {
    start_game("--pattern constant --fps 100 --seconds 60");
    const std::string pid = "--pid " + std::to_string(game->pid());
    const std::string text_file = folder.file("text.dll");
    if (FILE* f = std::fopen(text_file.c_str(), "wb")) {
        std::fputs("not a DLL\n", f);
        std::fclose(f);
    }
    const std::string other = folder.copy_in(OTHER_DLL, "not_frame_times.dll");
    struct bad_case {
        std::string arguments, message;
    };
    const bad_case cases[] = {
        {"measure --pid 4000000 --dll \"" + dll + "\"", "no such process"},
        {"sample --name no_game_has_this_name.exe --dll \"" + dll + "\"", "no process is named"},
        {"sample " + pid + " --dll \"" + folder.file("missing.dll") + "\"", "does not exist"},
        {"sample " + pid + " --dll \"" + folder.path() + "\"", "is a folder"},
        {"sample " + pid + " --dll \"" + text_file + "\"", "is not a 64-bit DLL"},
        {"record " + pid + " --dll \"" + other + "\"", "lacks pellvar_frame_times_sample"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ctl_result r = run_controller(c.arguments, folder);
        expect_one_error_line(r, 1, c.message);
        EXPECT_EQ(r.err.find("%1"), std::string::npos) << r.err;
    }
    for (const char* module : {"pellvar_frame_times.dll", "not_frame_times.dll", "text.dll"})
        EXPECT_FALSE(has_module(game->pid(), module)) << module;
}

// Command lines refused before anything runs: one line, the prefix, exit 2.
TEST_F(ctl_test, ACommandLineItCannotUseIsOneLineAndExitStatus2) {
    const std::string pid = "--pid 1234";
    struct bad_case {
        std::string arguments, message;
    };
    const bad_case cases[] = {
        {"capture " + pid + " --seconds nan", "--seconds must be a number from 0 to 2678400, not 'nan'"},
        {"measure " + pid + " --seconds inf", "--seconds must be a number from 0.1 to 86400, not 'inf'"},
        {"measure " + pid + " --rate nan", "--rate must be a number from 0.1 to 1000, not 'nan'"},
        {"measure " + pid + " --rate 1e400", "--rate must be a number from 0.1 to 1000, not '1e400'"},
        {"sample " + pid + " --timeout nan", "--timeout must be a number from 0.1 to 3600, not 'nan'"},
        {"capture " + pid + " --seconds soon", "--seconds must be a number from 0 to 2678400, not 'soon'"},
        {"capture " + pid + " --seconds 0x10", "--seconds must be a number from 0 to 2678400, not '0x10'"},
        {"capture " + pid + " --hotkey F9 --count 2.5", "--count must be a whole number from 1 to 2147483647, not '2.5'"},
        {"capture " + pid + " --hotkey F9 --count abc", "--count must be a whole number from 1 to 2147483647, not 'abc'"},
        {"capture " + pid + " --count 2", "--count requires --hotkey"},
        {"sample --pid -4", "--pid must be a process id, a whole number from 1 to 4294967295, not '-4'"},
        {"measure --pid --seconds 1", "--pid: needs a value (found the option '--seconds')"},
        {"measure " + pid + " --seconds", "--seconds: needs a value"},
        {"sample --name", "--name: needs a value"},
        {"sample " + pid + " --name other.exe", "--pid and --name: give one of them, not both"},
        {"flush --dll x.dll", "--pid or --name: name the game with one of them"},
        {"capture " + pid + " --secnds 3", "unknown option --secnds; did you mean --seconds?"},
        {"capture " + pid + " --output . --dellay=2", "unknown option --dellay; did you mean --delay?"},
        {"measure " + pid + " --hotkey F9", "unknown option --hotkey for measure (capture has it)"},
        {"sample " + pid + " --frobnicate", "unknown option --frobnicate (try 'sample --help')"},
        {"sample " + pid + " extra", "unexpected argument 'extra' (try 'sample --help')"},
        {"captrue " + pid, "unknown command 'captrue'; did you mean capture?"},
        {"bench " + pid + " --seconds 5", "--runs is required"},
        {"bench " + pid + " --runs 3 --seconds 5 --quit", "--quit: ends only a game that --launch started"},
        {"bench " + pid + " --launch game.exe --runs 3 --seconds 5", "--pid, --name and --launch: give one of them, not more"},
        {"bench --runs 3 --seconds 5", "--pid, --name or --launch: name or launch the game with one of them"},
        {"bench --launch \"  \" --runs 3 --seconds 5", "--launch: needs the game's executable"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ctl_result r = run_controller(c.arguments, folder);
        EXPECT_EQ(r.exit_code, 2u);
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"frame_times_ctl: " + c.message});
        EXPECT_EQ(r.out, "");
    }
}

// Each number at its bounds: inside them the command line is taken (the
// process then is not found, exit 1); just outside, the range in the option's terms.
TEST_F(ctl_test, NumericOptionsTakeTheirBoundsAndNameTheirRangeJustOutside) {
    struct bound_case {
        std::string command, option, range, low, high, below, above;
    };
    const std::string number = "must be a number from ", whole = "must be a whole number from ";
    const bound_case cases[] = {
        {"sample", "--timeout", number + "0.1 to 3600", "0.1", "3600", "0.09", "3600.5"},
        {"sample", "--lock-timeout", number + "0 to 86400", "0", "86400", "-0.5", "86401"},
        {"measure", "--rate", number + "0.1 to 1000", "0.1", "1000", "0", "1000.1"},
        {"measure", "--seconds", number + "0.1 to 86400", "0.1", "86400", "0.05", "1e9"},
        {"capture", "--seconds", number + "0 to 2678400", "0", "2678400", "-1", "2678401"},
        {"capture", "--delay", number + "0 to 86400", "0", "86400", "-0.1", "86400.01"},
        {"capture --hotkey F9", "--count", whole + "1 to 2147483647", "1", "2147483647", "0", "2147483648"},
        {"bench --seconds 1", "--runs", whole + "1 to 10000", "1", "10000", "0", "10001"},
        {"bench --runs 1", "--seconds", number + "0.5 to 86400", "0.5", "86400", "0.4", "86401"},
        {"bench --runs 1 --seconds 1", "--warmup", number + "0 to 86400", "0", "86400", "-1", "86401"},
        {"bench --runs 1 --seconds 1", "--between", number + "0 to 86400", "0", "86400", "-1", "86401"},
        {"bench --runs 1 --seconds 1", "--ready-timeout", number + "1 to 86400", "1", "86400", "0.5", "86401"},
    };
    const std::string absent = "--pid 4000000 --dll \"" + dll + "\"";
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.option);
        for (const std::string& value : {c.low, c.high}) {
            const ctl_result r = run_controller(c.command + " " + absent + " " + c.option + " " + value, folder);
            expect_one_error_line(r, 1, "process 4000000");
        }
        for (const std::string& value : {c.below, c.above}) {
            const ctl_result r = run_controller(c.command + " " + absent + " " + c.option + " " + value, folder);
            EXPECT_EQ(r.exit_code, 2u);
            EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"frame_times_ctl: " + c.option + " " + c.range +
                                                                 ", not '" + value + "'"});
        }
    }
    const std::string pid_range = "--pid must be a process id, a whole number from 1 to 4294967295, not '";
    for (const std::string value : {"0", "4294967296"}) {
        const ctl_result r = run_controller("sample --pid " + value, folder);
        EXPECT_EQ(r.exit_code, 2u);
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"frame_times_ctl: " + pid_range + value + "'"});
    }
    for (const std::string value : {"1", "4294967295"}) {
        // Either no such process or one the controller may not open: not the command line.
        const ctl_result r = run_controller("sample --pid " + value + " --dll \"" + dll + "\"", folder);
        EXPECT_EQ(r.exit_code, 1u) << r.err;
    }
}

// Every command is named, by the one list --help shows: with no command, or an unknown one.
TEST_F(ctl_test, NoCommandOrAnUnknownOneListsEveryCommand) {
    const ctl_result help = run_controller("--help", folder);
    std::vector<std::string> commands;
    bool in_list = false;
    for (const std::string& line : lines_of(help.out)) {
        if (line == "Subcommands:" || line == "SUBCOMMANDS:") in_list = true;
        else if (in_list && line.size() > 2 && line[0] == ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    ASSERT_GE(commands.size(), 7u) << help.out;
    EXPECT_NE(std::find(commands.begin(), commands.end(), "watch"), commands.end()) << help.out;
    for (const std::string arguments : {"", "inject --pid 1234"}) {
        SCOPED_TRACE(arguments);
        const ctl_result r = run_controller(arguments, folder);
        expect_one_error_line(r, 2, arguments.empty() ? "name a command: " : "unknown command 'inject'; the commands are ");
        std::vector<std::string> words(1);
        for (char c : r.err.substr(std::strlen("frame_times_ctl:")))
            if (std::isalpha(static_cast<unsigned char>(c))) words.back() += c;
            else if (!words.back().empty()) words.emplace_back();
        for (const std::string& command : commands)
            EXPECT_NE(std::find(words.begin(), words.end(), command), words.end()) << command << " in " << r.err;
    }
}

TEST_F(ctl_test, HelpShowsEveryDefault) {
    const ctl_result r = run_controller("measure --help", folder);
    EXPECT_EQ(r.exit_code, 0u) << r.err;
    for (const char* shown : {"=20", "=3", "=10", "=120"}) EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
}

TEST_F(ctl_test, ATargetThatExitsMidwayIsReported) {
    start_game("--pattern constant --fps 100 --seconds 1.5");
    const ctl_result r = run_controller("measure " + target() + " --seconds 10 --rate 20", folder);
    EXPECT_EQ(r.exit_code, 1u);
    EXPECT_NE(r.err.find("exited"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).back().rfind("frame_times_ctl: process ", 0), 0u) << r.err;
    // stderr is a file here: plain progress lines, the first one at once.
    EXPECT_EQ(lines_of(r.err).front(), "measure: sample 1 / 200") << r.err;
}

TEST_F(ctl_test, A32BitTargetIsRefused) {
    child_process target32(windows_path(IDLE_TARGET_32), "", folder);
    if (!target32.started() || target32.wait(500))
        GTEST_SKIP() << "this system cannot run the 32-bit test program (start error " << target32.start_error()
                     << ", exit code " << (target32.started() ? target32.exit_code() : 0) << ")";
    const ctl_result r =
        run_controller("sample --pid " + std::to_string(target32.pid()) + " --dll \"" + dll + "\"", folder);
    EXPECT_NE(r.exit_code, 0u);
    EXPECT_NE(r.err.find("32-bit"), std::string::npos) << r.err;
}

TEST_F(ctl_test, AGameWhereTheDllCannotLocateIsRefusedWithTheDllsReasonBeforeLoading) {
    struct location_case {
        const char* exe;
        const char* reason;
    };
    const location_case cases[] = {
        {GAME_WITHOUT_ROUTINE_EXE, "stat unit's DrawStat not found (game updated?)"},
        {GAME_TWICE_EXE, "stat unit's DrawStat matched twice (game updated?)"},
        {GAME_ODD_SLOT_EXE, "odd RHI slot 0x1ac"},
    };
    for (const location_case& c : cases) {
        SCOPED_TRACE(c.exe);
        start_game("--fps 100 --seconds 60", windows_path(c.exe));
        for (const char* command : {"sample", "record", "flush", "measure", "capture --seconds 30"}) {
            SCOPED_TRACE(command);
            const ctl_result r = run_controller(std::string(command) + " " + target(), folder);
            EXPECT_EQ(r.exit_code, 1u);
            EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"frame_times_ctl: the DLL cannot measure process " +
                                                                 std::to_string(game->pid()) + ": " + c.reason +
                                                                 " (nothing was loaded)"});
        }
        EXPECT_FALSE(has_module(game->pid(), "pellvar_frame_times.dll"));
        game.reset();
    }
}

TEST_F(ctl_test, FlushReportingTheDllsErrorLineExitsWith1) {
    // The game loads the DLL itself, so the controller's pre-flight is the only
    // thing between flush and the DLL's error line: loaded already, flush runs.
    start_game("--fps 100 --seconds 60 --dll \"" + dll + "\" --call 1:flush", windows_path(GAME_WITHOUT_ROUTINE_EXE));
    ASSERT_TRUE(eventually([&] { return has_module(game->pid(), "pellvar_frame_times.dll"); }));
    const ctl_result r = run_controller("flush " + target(), folder);
    EXPECT_EQ(r.exit_code, 1u);
}

// A game that holds its loader lock for a while: LoadLibraryW times out. The
// path stays in the game for the loader, which reads it once the lock is free;
// until the call has ended no other controller calls the DLL.
TEST_F(ctl_test, ALoadThatTimesOutLeavesItsPathAndNoOtherCallOverlapsIt) {
    const std::string holder = folder.copy_in(LOADER_LOCK_HOLDER_DLL, "loader_lock_holder.dll");
    start_game("--pattern constant --fps 100 --seconds 120 --dll \"" + holder + "\"");
    const std::string events = "Local\\frame_times_test_loader_lock_" + std::to_string(game->pid()) + "_";
    HANDLE hold = CreateEventA(nullptr, TRUE, FALSE, (events + "hold").c_str());
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, (events + "held").c_str());
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, (events + "release").c_str());
    SetEvent(hold);
    ASSERT_EQ(WaitForSingleObject(held, 30000), WAIT_OBJECT_0);

    const ctl_result timed_out = run_controller("sample " + target() + " --timeout 0.5", folder);
    EXPECT_EQ(timed_out.exit_code, 1u);
    EXPECT_EQ(lines_of(timed_out.err),
              std::vector<std::string>{"frame_times_ctl: LoadLibraryW in process " + std::to_string(game->pid()) +
                                       " did not finish within 0.5 s; it may still complete in the game, and other "
                                       "controllers wait for it to end (the DLL's path stays in the game's memory "
                                       "for it)"});
    const ctl_result blocked = run_controller("flush " + target() + " --lock-timeout 1", folder);
    EXPECT_EQ(blocked.exit_code, 1u);
    EXPECT_NE(blocked.err.find("frame_times_ctl: LoadLibraryW, which an earlier frame_times_ctl started in process " +
                               std::to_string(game->pid()) + ", is still running"),
              std::string::npos)
        << blocked.err;
    EXPECT_FALSE(has_module(game->pid(), "pellvar_frame_times.dll"));

    // Started while the lock is held: waits for the pending load, then flushes.
    child_process waiting(windows_path(CTL_EXE), "flush " + target(), folder);
    Sleep(1000);
    SetEvent(release);
    ASSERT_TRUE(waiting.wait(120000));
    EXPECT_EQ(waiting.exit_code(), 0u) << waiting.err();
    EXPECT_NE(waiting.err().find("waiting for LoadLibraryW"), std::string::npos) << waiting.err();
    EXPECT_NE(waiting.out().find(": ok 0 0.000"), std::string::npos) << waiting.out();
    EXPECT_TRUE(has_module(game->pid(), "pellvar_frame_times.dll"));

    const ctl_result measured = run_controller("measure " + target() + " --seconds 0.5", folder);
    EXPECT_EQ(measured.exit_code, 0u) << measured.err;
    EXPECT_EQ(printed_averages(measured.out), constant_averages) << measured.out;
    EXPECT_TRUE(game_running());
    for (HANDLE h : {hold, held, release}) CloseHandle(h);
}

// The DLL file is rebuilt while the old one is loaded: calls go to the code
// that is loaded, through its own export table.
TEST_F(ctl_test, CallsGoToTheLoadedDllWhenItsFileWasReplaced) {
    start_game("--pattern constant --fps 100 --seconds 60");
    ASSERT_EQ(run_controller("sample " + target(), folder).exit_code, 0u);
    ASSERT_TRUE(MoveFileA(dll.c_str(), folder.file("pellvar_frame_times.old").c_str()));
    ASSERT_TRUE(CopyFileA(SHIFTED_DLL, dll.c_str(), FALSE));
    const ctl_result first = run_controller("flush " + target(), folder);
    EXPECT_EQ(first.exit_code, 0u) << first.err;
    EXPECT_EQ(read_file(folder.file("frame_times.txt")), "ok 1 4.000 1.000 3.000 0.800 2.000 5.000\r\n");
    const ctl_result second = run_controller("flush " + target(), folder);
    EXPECT_EQ(second.exit_code, 0u) << second.err;
    EXPECT_EQ(read_file(folder.file("frame_times.txt")), "ok 0 0.000 0.000 0.000 0.000 0.000 0.000\r\n");
    EXPECT_TRUE(game_running());
}

// Another tool in the game frees the DLL while it records: it stays loaded.
TEST_F(ctl_test, RecordingGoesOnWhenSomeoneFreesTheDll) {
    start_game("--pattern ramp --fps 100 --seconds 60");
    ASSERT_EQ(run_controller("record " + target(), folder).exit_code, 0u);
    const std::uintptr_t base = module_base(game->pid(), "pellvar_frame_times.dll");
    ASSERT_NE(base, 0u);
    // kernel32 lies at the same place in every process of the session.
    const auto free_library = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "FreeLibrary"));
    for (int i = 0; i < 3; ++i) {
        HANDLE thread = CreateRemoteThread(game->handle(), nullptr, 0, free_library,
                                           reinterpret_cast<void*>(base), 0, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    Sleep(500);
    ASSERT_TRUE(game_running());
    EXPECT_TRUE(has_module(game->pid(), "pellvar_frame_times.dll"));
    auto rows = [&] {
        const ctl_result r = run_controller("dump " + target(), folder);
        EXPECT_EQ(r.exit_code, 0u) << r.err;
        return lines_of(read_file(folder.file("frame_record.csv"))).size();
    };
    const size_t before = rows();
    EXPECT_TRUE(eventually([&] { return rows() > before; }));
    EXPECT_TRUE(game_running());
}

// The DLL names its output files in 260-byte buffers: a folder too long for
// them is refused before anything is loaded.
TEST_F(ctl_test, ADllFolderTooLongForTheDllsPathsIsRefusedBeforeLoading) {
    start_game("--pattern constant --fps 100 --seconds 60");
    std::string deep = folder.path();
    while (deep.size() < 246) {  // folders may have up to 247 characters
        deep += "\\" + std::string(std::min<size_t>(60, 245 - deep.size()), 'd');
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
    }
    const std::string short_named = deep + "\\f.dll";  // the DLL's own path fits; frame_record.csv would not
    ASSERT_LT(short_named.size(), 260u);
    ASSERT_GT(deep.size() + 1 + std::strlen("frame_record.csv"), 259u);
    ASSERT_TRUE(CopyFileA(FRAME_TIMES_DLL, short_named.c_str(), FALSE));
    const ctl_result r = run_controller("sample --pid " + std::to_string(game->pid()) + " --dll \"" + short_named + "\"", folder);
    EXPECT_EQ(r.exit_code, 1u);
    EXPECT_NE(r.err.find("is too long for the DLL"), std::string::npos) << r.err;
    EXPECT_FALSE(has_module(game->pid(), "f.dll"));
    DeleteFileA(short_named.c_str());
    for (; deep.size() > folder.path().size(); deep.erase(deep.find_last_of('\\'))) RemoveDirectoryA(deep.c_str());
}

// A folder name the DLL cannot spell in the ANSI code page, reached through a
// relative --dll in it.
TEST_F(ctl_test, ADllFolderOutsideTheAnsiCodePageIsRefusedBeforeLoading) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "the ANSI code page is UTF-8: every folder name fits";
    start_game("--pattern constant --fps 100 --seconds 60");
    std::wstring wide(folder.path().begin(), folder.path().end());
    wide += L"\\\u0434\u0430\u043d\u043d\u044b\u0435";
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    const std::wstring wide_dll = wide + L"\\pellvar_frame_times.dll";
    ASSERT_TRUE(CopyFileW(std::wstring(dll.begin(), dll.end()).c_str(), wide_dll.c_str(), FALSE));
    wchar_t here[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, here);
    ASSERT_TRUE(SetCurrentDirectoryW(wide.c_str()));  // the controller inherits it
    const ctl_result r =
        run_controller("sample --pid " + std::to_string(game->pid()) + " --dll pellvar_frame_times.dll", folder);
    SetCurrentDirectoryW(here);
    expect_one_error_line(r, 1, "has characters outside this system's ANSI code page");
    EXPECT_FALSE(has_module(game->pid(), "pellvar_frame_times.dll"));
    DeleteFileW(wide_dll.c_str());
    RemoveDirectoryW(wide.c_str());
}

// A game holds the DLL; the controller is given the same file by other paths.
// It reuses the module the game holds, by file identity: the game never gets a
// second copy. Another file of the same name is refused.
TEST_F(ctl_test, TheDllTheGameHoldsIsReusedWhateverPathNamesIt) {
    const std::string name = "pellvar_frame_times.dll";
    // In the build's folder that the build also reaches through a symbolic link.
    const std::string held = windows_path(LINKED_DLL_FOLDER) + "\\" + name;
    ASSERT_TRUE(CopyFileA(windows_path(FRAME_TIMES_DLL).c_str(), held.c_str(), FALSE)) << held;
    start_game("--pattern constant --fps 100 --seconds 120 --dll \"" + held + "\"");
    ASSERT_TRUE(eventually([&] { return has_module(game->pid(), name); }));

    struct path_case {
        std::string how, path;
    };
    std::vector<path_case> cases;
    std::string upper = held;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cases.push_back({"another case", upper});
    cases.push_back({"'..' segments", windows_path(LINKED_DLL_FOLDER) + "\\..\\linked_dll_folder\\.\\" + name});
    std::string slashes = held;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    cases.push_back({"forward slashes", slashes});
    char short_path[MAX_PATH] = "";
    if (GetShortPathNameA(held.c_str(), short_path, MAX_PATH) && _stricmp(short_path, held.c_str()) != 0)
        cases.push_back({"short name", short_path});
    else
        std::printf("[ note ] this file system gives no short name for '%s'\n", held.c_str());
    const std::string linked = windows_path(DLL_FOLDER_LINK) + "\\" + name;
    if (GetFileAttributesA(linked.c_str()) != INVALID_FILE_ATTRIBUTES)
        cases.push_back({"linked folder", linked});
    else
        std::printf("[ note ] the build could not link a folder here: no path through a link\n");

    for (const path_case& c : cases) {
        SCOPED_TRACE(c.how + ": " + c.path);
        const ctl_result r =
            run_controller("sample --pid " + std::to_string(game->pid()) + " --dll \"" + c.path + "\"", folder);
        EXPECT_EQ(r.exit_code, 0u) << r.err;
        EXPECT_EQ(module_count(game->pid(), name), 1);
    }
    // The samples all went to the one module: its flush counts every one.
    const ctl_result flushed =
        run_controller("flush --pid " + std::to_string(game->pid()) + " --dll \"" + held + "\"", folder);
    EXPECT_EQ(flushed.exit_code, 0u) << flushed.err;
    EXPECT_NE(flushed.out.find(": ok " + std::to_string(cases.size()) + " 4.000"), std::string::npos) << flushed.out;

    // A copy is another file of the same name.
    ASSERT_TRUE(CreateDirectoryA(folder.file("copy").c_str(), nullptr));
    const std::string copy = folder.copy_in(FRAME_TIMES_DLL, "copy\\" + name);
    for (const char* command : {"sample", "flush"}) {
        SCOPED_TRACE(command);
        const ctl_result r = run_controller(
            std::string(command) + " --pid " + std::to_string(game->pid()) + " --dll \"" + copy + "\"", folder);
        expect_one_error_line(r, 1, "process " + std::to_string(game->pid()) + " holds another " + name +
                                        ", loaded from '" + held + "', not the file '" + copy +
                                        "'; refused, nothing was loaded");
        EXPECT_EQ(module_count(game->pid(), name), 1);
    }
    EXPECT_TRUE(game_running());
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.file("copy").c_str());
}

}  // namespace
