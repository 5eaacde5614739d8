// Suggestions for misspelt commands, options and game names.
#include <gtest/gtest.h>

#include "spelling.h"

namespace {

TEST(Spelling, EditDistanceCountsInsertsDeletesReplacesAndSwapsIgnoringCase) {
    struct distance_case {
        const char *a, *b;
        std::size_t edits;
    };
    const distance_case cases[] = {
        {"seconds", "secnds", 1},       {"capture", "captrue", 1},  // a swap of neighbours is one edit
        {"Game", "game", 0},            {"watch", "match", 1},      {"", "dump", 4},
        {"flush", "flesh", 1},          {"kitten", "sitting", 3},   {"ab", "ba", 1},
    };
    for (const distance_case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(edit_distance(c.a, c.b), c.edits);
        EXPECT_EQ(edit_distance(c.b, c.a), c.edits);
    }
}

TEST(Spelling, SuggestsCloseNamesClosestFirstAndNotMereSubstrings) {
    const std::vector<std::string> options = {"--seconds", "--delay", "--output", "--hotkey", "--count", "--pid",
                                              "--name",    "--dll",   "--timeout", "--lock-timeout"};
    EXPECT_EQ(closest_spellings("--secnds", options), std::vector<std::string>{"--seconds"});
    EXPECT_EQ(closest_spellings("--pd", options), std::vector<std::string>{"--pid"});
    EXPECT_EQ(closest_spellings("--lock-timout", options), std::vector<std::string>{"--lock-timeout"});
    EXPECT_EQ(closest_spellings("--frobnicate", options), std::vector<std::string>{});
    EXPECT_EQ(closest_spellings("--seconds", options), std::vector<std::string>{});  // itself is no suggestion

    const std::vector<std::string> games = {"stand_in_game", "explorer", "stand_in_gam", "services", "Stand_In_Game"};
    // Closest first; another case of the same name is the closest of all.
    EXPECT_EQ(closest_spellings("stand_in_game", games), (std::vector<std::string>{"Stand_In_Game", "stand_in_gam"}));
    EXPECT_EQ(closest_spellings("stnad_in_gmae", games),
              (std::vector<std::string>{"stand_in_game", "Stand_In_Game", "stand_in_gam"}));
    // A part of a long name is no close spelling of it.
    EXPECT_EQ(closest_spellings("game", games), std::vector<std::string>{});
    EXPECT_EQ(closest_spellings("cat", std::vector<std::string>{"capture", "watch"}), std::vector<std::string>{});
}

}  // namespace
