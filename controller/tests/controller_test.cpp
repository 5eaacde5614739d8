// frame_times_ctl against the stand-in game, each as its own process.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <array>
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

bool has_module(DWORD pid, const std::string& file_name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Module32First(snapshot, &entry); more && !found; more = Module32Next(snapshot, &entry))
        found = _stricmp(entry.szModule, file_name.c_str()) == 0;
    CloseHandle(snapshot);
    return found;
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
        {"sample " + pid + " --dll \"" + text_file + "\"", "is not a 64-bit DLL"},
        {"record " + pid + " --dll \"" + other + "\"", "lacks pellvar_frame_times_sample"},
        {"measure " + pid + " --rate 0", "--rate"},
        {"capture " + pid + " --seconds soon", "--seconds"},
        {"measure " + pid + " --timeout -1", "--timeout"},
        {"sample " + pid + " --name other.exe", "--name"},
        {"flush --dll \"" + dll + "\"", "--pid or --name"},
        {"inject " + pid, "unknown command 'inject'"},
        {"", "subcommand"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ctl_result r = run_controller(c.arguments, folder);
        EXPECT_NE(r.exit_code, 0u);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    for (const char* module : {"pellvar_frame_times.dll", "not_frame_times.dll", "text.dll"})
        EXPECT_FALSE(has_module(game->pid(), module)) << module;
}

TEST_F(ctl_test, ATargetThatExitsMidwayIsReported) {
    start_game("--pattern constant --fps 100 --seconds 1.5");
    const ctl_result r = run_controller("measure " + target() + " --seconds 10 --rate 20", folder);
    EXPECT_NE(r.exit_code, 0u);
    EXPECT_NE(r.err.find("exited"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).back().rfind("frame_times_ctl: process ", 0), 0u) << r.err;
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

}  // namespace
