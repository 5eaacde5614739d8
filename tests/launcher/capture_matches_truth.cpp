// Checks one capture file against the stand-in game's truth log, for tests
// that drive the tools from outside (a shell or Python script): every row is a
// frame of the game, in the game's order, each once, and the first row's frame
// value is 0.00. Exit status 0 when it matches, 1 when not, 2 on bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "test_processes.h"
#include "truth_log.h"

namespace {

int mismatch(const char* capture, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", capture, why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: capture_matches_truth CAPTURE.csv TRUTH.csv\n");
        return 2;
    }
    const char* capture = argv[1];
    std::string header;
    std::vector<csv_row> rows;
    if (!parse_dump(read_file(capture), header, rows)) return mismatch(capture, "not a CSV file with CR LF lines");
    if (header != "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu") return mismatch(capture, "header " + header);
    if (rows.empty()) return mismatch(capture, "no rows");
    if (rows.front().frame != 0.0) return mismatch(capture, "the first row's frame value is not 0.00");
    const truth_log truth = read_truth_log(argv[2]);
    if (truth.frames.empty()) return mismatch(capture, std::string("no frames in the truth log ") + argv[2]);
    const std::vector<long long> at = place_rows(truth, rows);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (at[r] < 0) return mismatch(capture, "row " + std::to_string(r + 1) + " is no frame of the game:" + rows[r].values);
        if (r > 0 && at[r] <= at[r - 1])
            return mismatch(capture, "row " + std::to_string(r + 1) + " repeats or reorders a frame");
    }
    std::printf("%zu rows: frames %lld to %lld of the game's %zu, in order\n", rows.size(), at.front(), at.back(),
                truth.frames.size());
    return 0;
}
