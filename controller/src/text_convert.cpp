#include "text_convert.h"

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "ctl_error.h"

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::vector<std::string> utf8_arguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {"frame_times_ctl"};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(narrow(arguments[i]));
    LocalFree(arguments);
    return out;
}

namespace {

UINT console_page_before = 0;

void restore_console_page() {
    // What is still buffered is written in UTF-8 first.
    std::fflush(stdout);
    std::fflush(stderr);
    SetConsoleOutputCP(console_page_before);
}

}  // namespace

void use_utf8_console() {
    // Only a console decodes what it shows; files and pipes get the bytes as they are. The console's page
    // outlives this program, so it is set back at the exit.
    console_page_before = GetConsoleOutputCP();  // 0 without a console
    if (console_page_before != 0 && console_page_before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(restore_console_page);
}

std::wstring lowercase(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

namespace {

// Some system messages hold placeholders ("%1") for the caller's subject.
std::string fill_placeholders(std::string message, const std::string& subject) {
    for (size_t at; (at = message.find('%')) != std::string::npos;) {
        size_t end = at + 1;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
        if (end == at + 1) {
            message.erase(at, 1);
            continue;
        }
        message.replace(at, end - at, subject);
    }
    if (subject.empty()) {
        // "Bad EXE format for ." without its subject: drop the dangling word.
        for (size_t at; (at = message.find("  ")) != std::string::npos;) message.erase(at, 1);
        for (const char* dangling : {" for .", " for ,"})
            for (size_t at; (at = message.find(dangling)) != std::string::npos;) message.erase(at, 4);
        for (const char* loose : {" .", " ,"})
            for (size_t at; (at = message.find(loose)) != std::string::npos;) message.erase(at, 1);
        while (!message.empty() && message.front() == ' ') message.erase(0, 1);
    }
    return message;
}

}  // namespace

std::string with_system_error(const std::string& text, unsigned long code, const std::string& subject) {
    // Wide, so that a message in the system's language reaches the UTF-8 text intact.
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string detail = message ? narrow(message) : "";
    if (message) LocalFree(message);
    for (char& c : detail)
        if (c == '\r' || c == '\n') c = ' ';
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' || detail.back() == ' '))
        detail.pop_back();
    std::string out = text + " (Windows error " + std::to_string(code);
    detail = fill_placeholders(detail, subject);
    if (!detail.empty()) out += ": " + detail;
    return out + ")";
}

std::wstring absolute_path(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) throw ctl_error("cannot make '" + narrow(path) + "' an absolute path");
    return buffer;
}
