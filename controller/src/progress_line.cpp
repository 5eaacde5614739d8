#include "progress_line.h"

#include <cstdio>

namespace {

constexpr ULONGLONG log_interval_ms = 5000;

bool stderr_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

std::size_t console_columns(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return 80;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 80;
}

progress_line::progress_line() : console_(stderr_is_console()) {}

progress_line::~progress_line() {
    if (console_ && open_) std::fputc('\n', stderr);
}

void progress_line::show(const std::string& text) {
    if (console_ && text.size() >= console_columns(GetStdHandle(STD_ERROR_HANDLE))) {
        // A line that wraps cannot be redrawn (a carriage return goes back to
        // its last row only): it is written whole, each time.
        std::fprintf(stderr, "%s%s\n", open_ ? "\n" : "", text.c_str());
        open_ = false;
        shown_length_ = 0;
        return;
    }
    if (console_) {
        // Spaces wipe what a longer line before left.
        const size_t wipe = shown_length_ > text.size() ? shown_length_ - text.size() : 0;
        std::fprintf(stderr, "\r%s%*s", text.c_str(), static_cast<int>(wipe), "");
        shown_length_ = text.size();
        open_ = true;
        return;
    }
    const ULONGLONG now = GetTickCount64();
    if (last_written_ != 0 && now - last_written_ < log_interval_ms) {
        pending_ = text;
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    pending_.clear();
    last_written_ = now;
}

void progress_line::finish() {
    if (console_) {
        if (open_) std::fputc('\n', stderr);
        open_ = false;
    } else if (!pending_.empty()) {
        std::fprintf(stderr, "%s\n", pending_.c_str());
        pending_.clear();
    }
}
