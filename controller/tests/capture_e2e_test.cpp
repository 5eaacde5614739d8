// The capture command against the stand-in game, checked against the game's
// own log of every frame it produced.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctl_runner.h"
#include "frame_report/frame_report.h"
#include "test_processes.h"
#include "truth_log.h"

namespace {

const char header[] = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu";

int64_t qpc_now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// One capture file, each row placed among the game's frames.
struct placed_capture {
    std::string name;
    std::vector<csv_row> rows;
    std::vector<size_t> frames;  // index into the truth log of each row
    nlohmann::json metadata;
};

class capture_test : public testing::Test {
protected:
    void start_game(const std::string& arguments) {
        game = std::make_unique<child_process>(windows_path(GAME_EXE),
                                               arguments + " --quiet --truth \"" + truth_path + "\"", folder);
        ASSERT_TRUE(game->started()) << "error " << game->start_error();
        Sleep(500);  // let the game reach its frame loop
    }
    std::string target() const { return "--pid " + std::to_string(game->pid()) + " --dll \"" + dll + "\""; }
    std::string capture_command(const std::string& options) const {
        return "capture " + target() + " --output \"" + folder.file(".") + "\" " + options;
    }

    // The capture files in the folder, oldest name first.
    std::vector<std::string> capture_names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA(folder.file("stand_in_game_*.csv").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) return names;
        do names.push_back(entry.cFileName);
        while (FindNextFileA(find, &entry));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads a capture and finds each row among the game's frames by its six figures.
    placed_capture place(const std::string& name, const truth_log& truth) const {
        placed_capture cap;
        cap.name = name;
        std::string head;
        EXPECT_TRUE(parse_dump(read_file(folder.file(name)), head, cap.rows)) << name << ": not CSV with CR LF lines";
        EXPECT_EQ(head, header);
        const std::vector<long long> at = place_rows(truth, cap.rows);
        for (size_t r = 0; r < at.size(); ++r) {
            EXPECT_GE(at[r], 0) << name << ": a row that is no frame of the game: " << cap.rows[r].values;
            cap.frames.push_back(at[r] < 0 ? 0 : static_cast<size_t>(at[r]));
        }
        const std::string json = read_file(folder.file(name.substr(0, name.size() - 4) + ".json"));
        cap.metadata = nlohmann::json::parse(json, nullptr, false);
        EXPECT_FALSE(cap.metadata.is_discarded()) << json;
        return cap;
    }

    temp_folder folder;
    std::string dll = folder.copy_in(FRAME_TIMES_DLL, "pellvar_frame_times.dll");
    std::string truth_path = folder.file("truth.csv");
    std::unique_ptr<child_process> game;  // declared last: gone before its folder
};

// Rows are frames of the game in its order, each once, the first with 0.00.
// (Their intervals are the recorder's, which a loaded machine delays; the
// comparison with the ring checks them exactly against the DLL's own dump.)
void expect_frames_in_order(const placed_capture& cap, const truth_log& truth) {
    SCOPED_TRACE(cap.name);
    ASSERT_FALSE(cap.frames.empty());
    EXPECT_EQ(cap.rows.front().frame, 0.0);
    for (size_t r = 1; r < cap.frames.size(); ++r) {
        ASSERT_GT(cap.frames[r], cap.frames[r - 1]) << "row " << r << " repeats or reorders a frame";
        EXPECT_GT(cap.rows[r].clock, cap.rows[r - 1].clock) << "row " << r;
    }
}

// Every frame the recorder stored between the capture's first and last row is
// in the capture, once: the DLL's own dump of its ring (taken after the
// capture, and holding all of it) has exactly the capture's rows there. The
// recorder itself may miss a frame when a poll wakes late; that is no loss of
// the merge.
void expect_same_rows_as_ring(const placed_capture& cap, const std::vector<csv_row>& ring) {
    SCOPED_TRACE(cap.name);
    ASSERT_FALSE(cap.rows.empty());
    size_t start = 0;
    while (start < ring.size() && ring[start].values != cap.rows.front().values) ++start;
    ASSERT_LT(start, ring.size()) << "the capture's first frame is not in the ring";
    ASSERT_LE(start + cap.rows.size(), ring.size());
    for (size_t r = 0; r < cap.rows.size(); ++r) {
        ASSERT_EQ(cap.rows[r].values, ring[start + r].values) << "row " << r;
        if (r > 0) ASSERT_EQ(cap.rows[r].frame, ring[start + r].frame) << "row " << r;
        ASSERT_NEAR(cap.rows[r].clock - cap.rows[0].clock, ring[start + r].clock - ring[start].clock, 0.0015)
            << "row " << r;
    }
}

TEST_F(capture_test, BackToBackCapturesHoldExactlyTheFramesOfTheirOwnWindows) {
    start_game("--pattern ramp --fps 100 --seconds 14");
    // The recorder has run a while: its ring holds frames from before either capture.
    ASSERT_EQ(run_controller("record " + target(), folder).exit_code, 0u);
    Sleep(1500);
    int64_t window[2][2];
    for (auto& w : window) {
        w[0] = qpc_now();
        const ctl_result r = run_controller(capture_command("--seconds 2.5 --label run"), folder);
        w[1] = qpc_now();
        ASSERT_EQ(r.exit_code, 0u) << r.err;
        EXPECT_NE(r.out.find("capture stopped (time)"), std::string::npos) << r.out;
    }
    // The last capture's last dump: the ring with every frame recorded so far.
    std::vector<csv_row> ring;
    std::string head;
    ASSERT_TRUE(parse_dump(read_file(folder.file("frame_record.csv")), head, ring));
    ASSERT_TRUE(game->wait(60000));  // the truth log is complete once the game has ended
    const truth_log truth = read_truth_log(truth_path);
    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 2u) << "each capture its own file, none overwritten";
    for (size_t c = 0; c < 2; ++c) {
        const placed_capture cap = place(names[c], truth);
        expect_frames_in_order(cap, truth);
        expect_same_rows_as_ring(cap, ring);
        ASSERT_FALSE(cap.frames.empty());
        // Only frames the game showed while this capture ran: none from before it began.
        EXPECT_GE(truth.frames[cap.frames.front()].qpc, window[c][0]) << cap.name;
        EXPECT_LE(truth.frames[cap.frames.back()].qpc, window[c][1]) << cap.name;
        EXPECT_GE(cap.frames.size(), 200u) << cap.name;  // 2.5 s at 100 fps, a few polls late
        EXPECT_LE(cap.frames.size(), 260u) << cap.name;
        EXPECT_EQ(cap.metadata["capture"]["frames"], cap.rows.size());
        EXPECT_EQ(cap.metadata["merge"]["rows_merged"], cap.rows.size());
        EXPECT_EQ(cap.metadata["merge"]["gaps"], 0);
        // The recorder ran before: every row is a frame, none was dropped.
        EXPECT_EQ(cap.metadata["capture"]["partial_first_row_dropped"], false);
    }
}

TEST_F(capture_test, MetadataHoldsItsDocumentedFields) {
    start_game("--pattern ramp --fps 60 --seconds 20");
    const ctl_result r =
        run_controller(capture_command("--seconds 1.5 --label \"low settings\" --comment \"a, b; \\\"c\\\"\""), folder);
    ASSERT_EQ(r.exit_code, 0u) << r.err;
    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 1u);
    const nlohmann::json m =
        nlohmann::json::parse(read_file(folder.file(names[0].substr(0, names[0].size() - 4) + ".json")));
    EXPECT_EQ(m["format"], 1);
    EXPECT_EQ(m["game"]["exe_name"], "stand_in_game.exe");
    EXPECT_EQ(m["game"]["exe_path"], windows_path(GAME_EXE));
    EXPECT_EQ(m["game"]["pid"], game->pid());
    const nlohmann::json& c = m["capture"];
    EXPECT_EQ(c["file"], names[0]);
    EXPECT_EQ(c["start_utc"].get<std::string>().size(), 24u) << c["start_utc"];  // 2026-01-02T03:04:05.678Z
    EXPECT_EQ(c["start_utc"].get<std::string>().back(), 'Z');
    EXPECT_NEAR(c["duration_s"].get<double>(), 1.5, 0.5);
    EXPECT_EQ(c["requested_s"], 1.5);
    EXPECT_EQ(c["delay_s"], 0.0);
    EXPECT_GT(c["frames"].get<int>(), 60);
    EXPECT_LT(c["first_clock_s"].get<double>(), c["last_clock_s"].get<double>());
    EXPECT_EQ(c["stopped_by"], "time");
    EXPECT_EQ(c["ended_early"], false);
    EXPECT_EQ(c["partial_first_row_dropped"], true);  // the capture started the recording
    EXPECT_EQ(c["label"], "low settings");
    EXPECT_EQ(c["comment"], "a, b; \"c\"");
    const nlohmann::json& merge = m["merge"];
    for (const char* field : {"dumps", "rows_merged", "duplicates_dropped", "gaps", "gap_s", "dump_period_s",
                              "dump_interval_mean_s", "dump_interval_max_s"})
        EXPECT_TRUE(merge[field].is_number()) << field;
    EXPECT_GE(merge["dumps"].get<int>(), 2);
    EXPECT_EQ(merge["dump_period_s"], 1.0);
    EXPECT_FALSE(m["versions"]["controller"].get<std::string>().empty());
    EXPECT_EQ(m["versions"]["dll_path"], dll);
    EXPECT_GT(m["versions"]["dll_size"].get<int>(), 0);
    for (const char* field : {"os", "cpu"}) EXPECT_TRUE(m["system"][field].is_string()) << field;
    EXPECT_TRUE(m["system"]["wine"].is_string() || m["system"]["wine"].is_null());
    EXPECT_GT(m["system"]["logical_processors"].get<int>(), 0);
    EXPECT_TRUE(m["system"]["gpus"].is_array());
    // The recorder's wait between polls, timed on this machine before the capture.
    const nlohmann::json& recorder = m["recorder"];
    EXPECT_EQ(recorder["poll_period_source"], "probe");
    EXPECT_EQ(recorder["poll_wait"], "high_resolution_timer");
    EXPECT_GT(recorder["probe_waits"].get<int>(), 0);
    EXPECT_GT(recorder["poll_period_ms"].get<double>(), 0);
    EXPECT_LE(recorder["poll_period_min_ms"].get<double>(), recorder["poll_period_ms"].get<double>());
    EXPECT_LE(recorder["poll_period_ms"].get<double>(), recorder["poll_period_p90_ms"].get<double>());
    EXPECT_LE(recorder["poll_period_p90_ms"].get<double>(), recorder["poll_period_max_ms"].get<double>());
    // The keys are exactly the documented ones.
    std::vector<std::string> keys;
    for (const auto& [group, fields] : m.items())
        if (fields.is_object())
            for (const auto& field : fields.items()) keys.push_back(group + "." + field.key());
        else
            keys.push_back(group);
    EXPECT_EQ(keys.size(), 1u + 3u + 13u + 8u + 4u + 5u + 7u) << m.dump(2);
}

TEST_F(capture_test, AGameThatEndsMidCaptureLeavesEveryFrameUpToTheLastMerge) {
    start_game("--pattern ramp --fps 100 --seconds 4");
    const ctl_result r = run_controller(capture_command("--seconds 60"), folder);
    EXPECT_EQ(r.exit_code, 4u) << r.err;
    EXPECT_NE(r.out.find("the game ended during the capture"), std::string::npos) << r.out;
    ASSERT_TRUE(game->wait(30000));
    const truth_log truth = read_truth_log(truth_path);
    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 1u);
    const placed_capture cap = place(names[0], truth);
    expect_frames_in_order(cap, truth);
    ASSERT_FALSE(cap.frames.empty());
    // At most a dump period (1 s, 100 frames) and a little more lost at the end.
    EXPECT_GE(cap.frames.back() + 150, truth.frames.size() - 1);
    EXPECT_EQ(cap.metadata["capture"]["stopped_by"], "game_exited");
    EXPECT_EQ(cap.metadata["capture"]["ended_early"], true);
}

TEST_F(capture_test, AGameKilledMidCaptureKeepsTheFileAndSaysSo) {
    start_game("--pattern ramp --fps 100 --seconds 60");
    child_process ctl(windows_path(CTL_EXE), capture_command("--seconds 0"), folder);
    ASSERT_TRUE(ctl.started());
    // Kill the game once the capture has merged some frames.
    for (int waited = 0; waited < 600; ++waited) {
        const std::vector<std::string> names = capture_names();
        if (!names.empty() && read_file(folder.file(names[0])).size() > 100 * 50) break;
        Sleep(100);
    }
    TerminateProcess(game->handle(), 1);
    ASSERT_TRUE(ctl.wait(60000));
    EXPECT_EQ(ctl.exit_code(), 4u) << ctl.err();
    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 1u);
    std::vector<csv_row> rows;
    std::string head;
    ASSERT_TRUE(parse_dump(read_file(folder.file(names[0])), head, rows));
    EXPECT_GE(rows.size(), 90u);
    const nlohmann::json m =
        nlohmann::json::parse(read_file(folder.file(names[0].substr(0, names[0].size() - 4) + ".json")));
    EXPECT_EQ(m["capture"]["ended_early"], true);
    EXPECT_EQ(m["capture"]["frames"], rows.size());
}

std::wstring utf16(const std::string& utf8) {
    std::wstring out(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), static_cast<int>(out.size()));
    out.pop_back();
    return out;
}

std::string read_wide_path(const std::string& utf8_path) {
    std::string text;
    if (FILE* file = _wfopen(utf16(utf8_path).c_str(), L"rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// The command line reaches the controller as UTF-16: labels, comments and
// folders in any language are kept, the .json in UTF-8. The --delay countdown
// is one plain line in a log, not a line redrawn in place.
TEST_F(capture_test, LabelsCommentsAndFoldersInAnyLanguageAreKeptInUtf8) {
    start_game("--pattern ramp --fps 60 --seconds 30");
    const std::string label = "\u00fc \u65e5\u672c\u8a9e", comment = "\u0434\u0430\u043d\u043d\u044b\u0435, \"quoted\" \u2713";
    const std::string out = folder.file("\u00dcber \u03a9");
    ASSERT_TRUE(CreateDirectoryW(utf16(out).c_str(), nullptr));
    const std::string comment_typed = "\u0434\u0430\u043d\u043d\u044b\u0435, \\\"quoted\\\" \u2713";
    const ctl_result r = run_controller("capture " + target() + " --seconds 1 --delay 1 --output \"" + out +
                                            "\\run.csv\" --label \"" + label + "\" --comment \"" + comment_typed + "\"",
                                        folder);
    ASSERT_EQ(r.exit_code, 0u) << r.err;
    const nlohmann::json m = nlohmann::json::parse(read_wide_path(out + "\\run.json"), nullptr, false);
    ASSERT_FALSE(m.is_discarded()) << r.out;
    EXPECT_EQ(m["capture"]["label"], label);
    EXPECT_EQ(m["capture"]["comment"], comment);
    EXPECT_EQ(m["capture"]["file"], "run.csv");
    EXPECT_EQ(m["capture"]["delay_s"], 1.0);
    EXPECT_GT(m["capture"]["frames"].get<int>(), 10);
    EXPECT_NE(r.out.find("capture started: " + out + "\\run.csv"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("no summary"), std::string::npos) << r.out;
    std::vector<std::string> countdown;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_EQ(line.find('\r'), std::string::npos) << "a line redrawn in a log: " << line;
        if (line.rfind("capture starts in", 0) == 0) countdown.push_back(line);
    }
    ASSERT_EQ(countdown.size(), 1u) << r.err;
    EXPECT_EQ(countdown[0].substr(countdown[0].size() - 2), " s") << r.err;
    for (const char* name : {"\\run.csv", "\\run.json"}) DeleteFileW(utf16(out + name).c_str());
    RemoveDirectoryW(utf16(out).c_str());
}

// The .json cannot be written (a folder took its name during the capture):
// the error says why, the exit status is 1, and the capture stays.
TEST_F(capture_test, MetadataThatCannotBeWrittenSaysWhyAndTheCaptureStays) {
    start_game("--pattern ramp --fps 100 --seconds 30");
    const std::string csv = folder.file("kept.csv"), json = folder.file("kept.json");
    child_process ctl(windows_path(CTL_EXE), "capture " + target() + " --seconds 4 --output \"" + csv + "\"", folder);
    ASSERT_TRUE(ctl.started());
    for (int waited = 0; waited < 600 && GetFileAttributesA(csv.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited)
        Sleep(50);
    ASSERT_TRUE(CreateDirectoryA(json.c_str(), nullptr));
    ASSERT_TRUE(ctl.wait(120000));
    EXPECT_EQ(ctl.exit_code(), 1u) << ctl.err();
    const std::string err = ctl.err();
    std::string last;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) last = line;
    EXPECT_EQ(last.rfind("frame_times_ctl: cannot write '" + json + "' (Windows error ", 0), 0u) << err;
    EXPECT_NE(last.find("); the capture '" + csv + "' is kept without its metadata"), std::string::npos) << err;
    std::vector<csv_row> rows;
    std::string head;
    EXPECT_TRUE(parse_dump(read_file(csv), head, rows));
    EXPECT_GT(rows.size(), 100u);
    RemoveDirectoryA(json.c_str());
}

}  // namespace

namespace {

TEST_F(capture_test, TwoControllersCaptureOneGameAtOnceEachIntoItsOwnFile) {
    start_game("--pattern ramp --fps 100 --seconds 12");
    const std::string command = windows_path(CTL_EXE);
    child_process first(command, capture_command("--seconds 3 --label first"), folder);
    Sleep(1000);
    child_process second(command, capture_command("--seconds 3 --label second"), folder);
    for (const child_process* ctl : {&first, &second}) {
        ASSERT_TRUE(ctl->wait(120000));
        EXPECT_EQ(ctl->exit_code(), 0u) << ctl->err();
    }
    std::vector<csv_row> ring;
    std::string head;
    ASSERT_TRUE(parse_dump(read_file(folder.file("frame_record.csv")), head, ring));
    ASSERT_TRUE(game->wait(60000));
    const truth_log truth = read_truth_log(truth_path);
    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> labels;
    for (const std::string& name : names) {
        const placed_capture cap = place(name, truth);
        expect_frames_in_order(cap, truth);
        expect_same_rows_as_ring(cap, ring);
        EXPECT_GE(cap.frames.size(), 250u) << name;
        labels.push_back(cap.metadata["capture"]["label"]);
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"first", "second"}));
}

// What `watch` names as the limit in each line with a verdict.
std::vector<std::string> watch_verdicts(const std::string& out) {
    std::vector<std::string> verdicts;
    size_t at = 0;
    while ((at = out.find("limited by ", at)) != std::string::npos) {
        at += 11;
        const size_t line_end = out.find('\n', at);
        const std::string rest = out.substr(at, line_end == std::string::npos ? std::string::npos : line_end - at);
        const size_t share = rest.find('%');
        if (rest.rfind("-", 0) != 0 && share != std::string::npos) verdicts.push_back(rest.substr(0, rest.rfind(' ', share)));
    }
    return verdicts;
}

// The verdict that most of a capture's frames get in the report.
std::string report_verdict(const std::string& csv) {
    const frame_report::load_result loaded = frame_report::load_capture(csv);
    EXPECT_TRUE(loaded.ok()) << loaded.error->to_string();
    if (!loaded.ok()) return "";
    return frame_report::limiter_label(frame_report::main_limiter(frame_report::compute_metrics(loaded.data)).limiter);
}

// At 1000 fps the recorder sees at most one frame per poll: the summary and
// the progress line say that the rate is at its limit and FPS a lower bound.
TEST_F(capture_test, ACaptureAtThePollsLimitSaysSoInItsSummaryAndProgress) {
    start_game("--pattern ramp --fps 1000 --seconds 30");
    const ctl_result r = run_controller(capture_command("--seconds 2"), folder);
    ASSERT_EQ(r.exit_code, 0u) << r.err;
    EXPECT_NE(r.out.find("(FPS a lower bound)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: frames come about as fast as the recorder polls"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("FPS a lower bound: at the recorder's limit"), std::string::npos) << r.err;
}

// One rule for one question: on a capped game the GPU, its largest stage,
// fills only half the frame, and both say the frame waits.
TEST_F(capture_test, WatchAndTheReportGiveTheSameLimiterVerdict) {
    struct phase_case {
        const char* phase;
        const char* verdict;
    };
    for (const phase_case& c : {phase_case{"cap", "waiting (frame cap or sync)"}, phase_case{"gpu", "GPU"}}) {
        SCOPED_TRACE(c.phase);
        start_game(std::string("--fps 60 --seconds 0 --phases ") + c.phase);
        child_process watch(windows_path(CTL_EXE), "watch " + target(), folder.file("watch_out.txt"),
                            folder.file("watch_err.txt"));
        ASSERT_TRUE(watch.started());
        const std::string csv = folder.file(std::string(c.phase) + ".csv");
        const ctl_result r = run_controller("capture " + target() + " --seconds 3 --output \"" + csv + "\"", folder);
        ASSERT_EQ(r.exit_code, 0u) << r.err;
        // At least two whole seconds of watch lines, then the game's end ends watch.
        for (int waited = 0; waited < 300 && watch_verdicts(watch.out()).size() < 3; ++waited) Sleep(100);
        TerminateProcess(game->handle(), 0);
        ASSERT_TRUE(watch.wait(60000));
        game.reset();
        const std::vector<std::string> verdicts = watch_verdicts(watch.out());
        ASSERT_GE(verdicts.size(), 2u) << watch.out() << watch.err();
        for (const std::string& verdict : verdicts) EXPECT_EQ(verdict, c.verdict) << watch.out();
        EXPECT_EQ(report_verdict(csv), c.verdict);
    }
}

// The key as a keyboard would send it: the system hands the press to the
// program that holds the hotkey.
void press_key(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

TEST_F(capture_test, TheHotkeyStartsAndStopsACaptureAndTheFileIsComplete) {
    start_game("--pattern ramp --fps 100 --seconds 10");
    child_process ctl(windows_path(CTL_EXE), capture_command("--hotkey F9 --count 1"), folder);
    ASSERT_TRUE(ctl.started());
    for (int waited = 0; waited < 300 && ctl.out().find("press F9") == std::string::npos; ++waited) Sleep(100);
    ASSERT_NE(ctl.out().find("press F9"), std::string::npos) << ctl.err();
    Sleep(500);
    ASSERT_TRUE(capture_names().empty());
    press_key(VK_F9);
    for (int waited = 0; waited < 300 && capture_names().empty(); ++waited) Sleep(100);
    ASSERT_EQ(capture_names().size(), 1u) << ctl.out() << ctl.err();
    Sleep(2500);
    press_key(VK_F9);
    ASSERT_TRUE(ctl.wait(60000)) << ctl.out();
    EXPECT_EQ(ctl.exit_code(), 0u) << ctl.err();
    std::vector<csv_row> ring;
    std::string head;
    ASSERT_TRUE(parse_dump(read_file(folder.file("frame_record.csv")), head, ring));
    ASSERT_TRUE(game->wait(60000));
    const placed_capture cap = place(capture_names()[0], read_truth_log(truth_path));
    expect_same_rows_as_ring(cap, ring);  // complete up to the press that stopped it
    EXPECT_GE(cap.rows.size(), 200u);
    EXPECT_EQ(cap.metadata["capture"]["stopped_by"], "hotkey");
}

// Longer than the ring three times over: the recorder keeps at most one frame
// per poll (~1.2 ms under Wine), so this runs for minutes; CTest runs it as a
// test of its own.
TEST_F(capture_test, LongRun_ThreeRingsLongLosesAndRepeatsNoFrame) {
    constexpr size_t ring = 65536;
    start_game("--pattern ramp --fps 1000 --seconds 1500");
    // How fast the recorder stores frames here decides how long three rings take.
    const ctl_result probe = run_controller("capture " + target() + " --seconds 3 --output \"" + folder.file("probe.csv") + "\"", folder);
    ASSERT_EQ(probe.exit_code, 0u) << probe.err;
    const nlohmann::json probed = nlohmann::json::parse(read_file(folder.file("probe.json")));
    const double rate = probed["capture"]["frames"].get<double>() / probed["capture"]["duration_s"].get<double>();
    ASSERT_GT(rate, 200.0) << "the recorder stores too few frames on this machine for a run of reasonable length";
    // A quarter to spare: on a loaded machine the rate drops once the probe is over.
    const double seconds = 4.0 * ring / rate;
    SCOPED_TRACE("recorder rate " + std::to_string(rate) + "/s, capture " + std::to_string(seconds) + " s");

    child_process ctl(windows_path(CTL_EXE), capture_command("--seconds " + std::to_string(seconds)), folder);
    ASSERT_TRUE(ctl.wait(static_cast<DWORD>((seconds + 120) * 1000)));
    EXPECT_EQ(ctl.exit_code(), 0u) << ctl.err();
    std::vector<csv_row> ring_rows;
    std::string head;
    ASSERT_TRUE(parse_dump(read_file(folder.file("frame_record.csv")), head, ring_rows));
    ASSERT_EQ(ring_rows.size(), ring);
    TerminateProcess(game->handle(), 0);  // the truth log keeps what it wrote; the ring's frames are long in it
    game->wait(30000);

    const std::vector<std::string> names = capture_names();
    ASSERT_EQ(names.size(), 1u);
    std::vector<csv_row> rows;
    ASSERT_TRUE(parse_dump(read_file(folder.file(names[0])), head, rows));
    const nlohmann::json m =
        nlohmann::json::parse(read_file(folder.file(names[0].substr(0, names[0].size() - 4) + ".json")));
    // Short of three rings only when the recorder slowed down; what follows still holds.
    EXPECT_GE(rows.size(), 3 * ring) << m["merge"].dump();
    EXPECT_EQ(m["merge"]["gaps"], 0);
    EXPECT_EQ(m["capture"]["frames"], rows.size());

    // The last ring's worth, exactly as the DLL's own last dump has it.
    size_t at = rows.size();
    while (at > 0 && rows[at - 1].values != ring_rows.front().values) --at;
    ASSERT_GT(at, 0u) << "the ring's oldest frame is not in the capture";
    --at;
    ASSERT_EQ(rows.size() - at, ring - 0) << "frames of the last ring missing or repeated";
    for (size_t i = 1; i < ring; ++i) {
        ASSERT_EQ(rows[at + i].values, ring_rows[i].values) << "row " << at + i;
        ASSERT_EQ(rows[at + i].frame, ring_rows[i].frame) << "row " << at + i;
    }
    // Everything before: the game's frames in order, each once.
    const std::vector<long long> placed = place_rows(read_truth_log(truth_path), rows);
    size_t previous = 0, longest_miss = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (placed[r] < 0) break;  // past what the killed game's truth log kept
        const size_t frame = static_cast<size_t>(placed[r]);
        if (r > 0) {
            ASSERT_GT(frame, previous) << "row " << r << " repeats or reorders a frame";
            longest_miss = std::max(longest_miss, frame - previous - 1);
        }
        previous = frame;
    }
    // No row lost between dumps: each row's interval, which the DLL takes from
    // the row before it in the ring, is the capture's own clock step. (Frames
    // the recorder itself never saw, when a loaded machine holds it off, leave
    // a long interval and are no loss of the capture's.)
    for (size_t r = 1; r < rows.size(); ++r)
        ASSERT_NEAR((rows[r].clock - rows[r - 1].clock) * 1000, rows[r].frame, 0.25)
            << "row " << r << ": rows lost or repeated before it; longest stretch of unseen frames " << longest_miss;
}

}  // namespace
