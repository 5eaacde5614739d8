// The bench command against the stand-in game: a pass of runs into one set
// folder, checked against the game's own log of every frame it produced.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctl_runner.h"
#include "test_processes.h"
#include "truth_log.h"

namespace {

bool process_running(const std::string& exe_name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
        found = _stricmp(entry.szExeFile, exe_name.c_str()) == 0;
    CloseHandle(snapshot);
    return found;
}

// The folders in `parent`, by name.
std::vector<std::string> folders_in(const std::string& parent) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ignored))
        if (entry.is_directory(ignored)) names.push_back(entry.path().filename().string());
    return names;
}

// The one folder in `parent` whose name starts with `prefix`, or "".
std::string only_folder(const std::string& parent, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : folders_in(parent))
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    return found.size() == 1 ? found[0] : "";
}

nlohmann::json read_json(const std::string& path) { return nlohmann::json::parse(read_file(path), nullptr, false); }

class bench_test : public testing::Test {
protected:
    std::string controller(const std::string& arguments) const {
        return arguments + " --dll \"" + dll + "\" --output \"" + folder.file("sets") + "\"";
    }
    // Runs the controller to its end; a pass takes a while on a loaded machine.
    ctl_result run_bench(const std::string& arguments) const {
        child_process ctl(windows_path(CTL_EXE), controller(arguments), folder);
        if (!ctl.wait(300000)) return {0xFFFFFFFE, ctl.out(), ctl.err() + "\n(killed after five minutes)"};
        return {ctl.exit_code(), ctl.out(), ctl.err()};
    }

    temp_folder folder;
    std::string dll = folder.copy_in(FRAME_TIMES_DLL, "pellvar_frame_times.dll");
};

TEST_F(bench_test, ALaunchedGameGivesDisjointRunsMatchingItsFramesASetAndIsEndedByQuit) {
    const std::string game = folder.copy_in(GAME_EXE, "bench_launched.exe");
    // The truth log's relative path lands in the game's folder only when it starts there.
    const ctl_result r = run_bench("bench --launch \"" + game +
                                   " --pattern ramp --fps 100 --seconds 600 --quiet --truth truth.csv\" --runs 3 "
                                   "--seconds 2 --warmup 1 --between 1 --label \"low: settings\" --comment nightly --quit");
    ASSERT_EQ(r.exit_code, 0u) << r.out << r.err;
    EXPECT_FALSE(process_running("bench_launched.exe")) << "--quit leaves the game running";
    for (const char* line : {"average FPS", "1 % low FPS", "P99 frame time ms", "95 % interval", "outlier runs",
                             "poor capture health", "set.json:"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.err.find("run 3 of 3, "), std::string::npos) << r.err;  // progress: run i of N and the time left

    // The label names the folder, with what no file name may hold replaced.
    const std::string set_name = only_folder(folder.file("sets"), "low_ settings_");
    ASSERT_FALSE(set_name.empty()) << testing::PrintToString(folders_in(folder.file("sets"))) << r.out;
    const std::string set_folder = folder.file("sets") + "\\" + set_name;
    const nlohmann::json set = read_json(set_folder + "\\set.json");
    ASSERT_FALSE(set.is_discarded());
    EXPECT_EQ(set["set"], set_name);
    EXPECT_EQ(set["game"]["exe_name"], "bench_launched.exe");
    EXPECT_EQ(set["pass"]["ended_by"], "done");
    EXPECT_EQ(set["pass"]["comment"], "nightly");
    ASSERT_EQ(set["runs"].size(), 3u) << set.dump(2);
    EXPECT_TRUE(set["runs_cut_short"].empty());

    const truth_log truth = read_truth_log(folder.file("truth.csv"));
    ASSERT_GT(truth.frames.size(), 600u);
    std::unordered_map<std::string, size_t> by_values;
    for (size_t i = 0; i < truth.frames.size(); ++i) by_values.emplace(truth.frames[i].values, i);
    double fps_sum = 0;
    size_t previous_run_end = 0;
    for (size_t run = 0; run < 3; ++run) {
        const nlohmann::json& entry = set["runs"][run];
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(entry["run"], run + 1);
        const std::string file = entry["file"];
        const nlohmann::json m = read_json(set_folder + "\\" + entry["metadata"].get<std::string>());
        ASSERT_FALSE(m.is_discarded());
        EXPECT_EQ(m["set"]["name"], set_name);
        EXPECT_EQ(m["set"]["run"], run + 1);
        EXPECT_EQ(m["set"]["runs"], 3);
        EXPECT_EQ(m["capture"]["file"], file);
        EXPECT_EQ(m["capture"]["label"], "low: settings");
        EXPECT_EQ(m["capture"]["stopped_by"], "time");

        std::vector<csv_row> rows;
        std::string head;
        ASSERT_TRUE(parse_dump(read_file(set_folder + "\\" + file), head, rows));
        EXPECT_EQ(m["capture"]["frames"], rows.size());
        EXPECT_GE(rows.size(), 150u);  // 2 s at 100 fps, a few polls late on a loaded machine
        EXPECT_LE(rows.size(), 260u);
        // Each row a frame of the game, in order, and every run after the one before it. The
        // game was ended from outside: its log may lack the last tenth of a second.
        size_t previous = 0, unmatched = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto found = by_values.find(rows[i].values);
            if (found == by_values.end()) {
                ++unmatched;
                continue;
            }
            ASSERT_EQ(unmatched, 0u) << "row " << i << " follows rows that are no frame of the game";
            if (i == 0) EXPECT_GT(found->second, previous_run_end) << "the runs overlap";
            if (i > 0) ASSERT_GT(found->second, previous) << "row " << i << " repeats or reorders a frame";
            previous = found->second;
        }
        EXPECT_TRUE(unmatched == 0 || (run == 2 && unmatched < 40)) << unmatched << " rows are no frame of the game";
        previous_run_end = previous;
        fps_sum += entry["figures"]["fps.average"].get<double>();
        EXPECT_EQ(entry["health"].is_string(), true);
    }
    // The set's figures are those of its runs.
    EXPECT_NEAR(set["metrics"]["fps"]["average"]["mean"].get<double>(), fps_sum / 3, 1e-6);
    EXPECT_GT(fps_sum / 3, 50.0);
    EXPECT_LT(fps_sum / 3, 150.0);
}

TEST_F(bench_test, AGameNamedAndKilledMidPassKeepsTheRunsWrittenAndExits4) {
    const std::string exe = folder.copy_in(GAME_EXE, "bench_named.exe");
    child_process game(exe, "--pattern ramp --fps 100 --seconds 600 --quiet", folder);
    ASSERT_TRUE(game.started());
    Sleep(500);
    child_process ctl(windows_path(CTL_EXE),
                      controller("bench --name bench_named.exe --runs 3 --seconds 3 --warmup 0 --between 0.5"),
                      folder);
    ASSERT_TRUE(ctl.started());
    // Kill the game once the first run is in set.json, during the second.
    std::string set_file;
    for (int waited = 0; waited < 1800; ++waited, Sleep(100)) {
        const std::string name = only_folder(folder.file("sets"), "bench_named_");
        if (name.empty()) continue;
        set_file = folder.file("sets") + "\\" + name + "\\set.json";
        const nlohmann::json set = read_json(set_file);
        if (!set.is_discarded() && set["runs"].size() == 1) break;
    }
    ASSERT_FALSE(set_file.empty()) << ctl.out() << ctl.err();
    Sleep(1000);
    TerminateProcess(game.handle(), 1);
    ASSERT_TRUE(ctl.wait(120000));
    EXPECT_EQ(ctl.exit_code(), 4u) << ctl.out() << ctl.err();
    EXPECT_NE(ctl.out().find("the game ended during the pass"), std::string::npos) << ctl.out();

    const nlohmann::json set = read_json(set_file);
    ASSERT_FALSE(set.is_discarded());
    EXPECT_EQ(set["pass"]["ended_by"], "game_exited");
    ASSERT_EQ(set["runs"].size(), 1u) << set.dump(2);
    EXPECT_LE(set["runs_cut_short"].size(), 1u);  // the second run, when a frame of it was merged
    const std::string set_folder = set_file.substr(0, set_file.size() - 8);  // with its backslash
    for (const char* list : {"runs", "runs_cut_short"})
        for (const nlohmann::json& run : set[list]) {
            std::vector<csv_row> rows;
            std::string head;
            EXPECT_TRUE(parse_dump(read_file(set_folder + run["file"].get<std::string>()), head, rows)) << run;
            EXPECT_FALSE(read_json(set_folder + run["metadata"].get<std::string>()).is_discarded()) << run;
        }
    EXPECT_GE(set["runs"][0]["figures"]["frames"].get<int>(), 200);
    if (!set["runs_cut_short"].empty()) EXPECT_EQ(set["runs_cut_short"][0]["stopped_by"], "game_exited");
}

TEST_F(bench_test, ALaunchedProgramThatNeverBecomesMeasurableIsNamedAndEnded) {
    const std::string exe = folder.copy_in(GAME_WITHOUT_ROUTINE_EXE, "bench_unmeasurable.exe");
    const ctl_result r =
        run_bench("bench --launch \"" + exe + " --fps 60 --seconds 600 --quiet\" --runs 2 --seconds 1 --ready-timeout 3");
    EXPECT_EQ(r.exit_code, 1u) << r.out << r.err;
    EXPECT_NE(r.err.find("did not become measurable within 3 s: waited for the DLL to find the game's frame statistics"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(process_running("bench_unmeasurable.exe"));
    EXPECT_TRUE(folders_in(folder.file("sets")).empty()) << "a set folder without runs";
}

}  // namespace
