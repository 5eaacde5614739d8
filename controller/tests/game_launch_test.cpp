// Splitting --launch's "EXE [ARGS]" into the program and its arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game_launch.h"

namespace {

TEST(LaunchCommand, TheExecutableIsQuotedOrTheShortestLeadingWordsThatNameAFile) {
    const std::set<std::wstring> files = {L"C:\\Games\\My Game\\game.exe", L"game.exe"};
    const auto exists = [&](const std::wstring& path) { return files.count(path) > 0; };
    struct launch_case {
        std::wstring text, exe, arguments;
    };
    const launch_case cases[] = {
        {L"game.exe", L"game.exe", L""},
        {L"  game.exe  -windowed -fps 60", L"game.exe", L"-windowed -fps 60"},
        {L"C:\\Games\\My Game\\game.exe -benchmark", L"C:\\Games\\My Game\\game.exe", L"-benchmark"},
        {L"\"C:\\Other Place\\run.exe\" a \"b c\"", L"C:\\Other Place\\run.exe", L"a \"b c\""},
        {L"missing.exe -x", L"missing.exe", L"-x"},  // no file: the first word, for the error to name
        {L"", L"", L""},
    };
    for (const launch_case& c : cases) {
        const launch_command split = split_launch_command(c.text, exists);
        EXPECT_EQ(split.exe, c.exe) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(split.arguments, c.arguments) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
