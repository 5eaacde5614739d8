#include "command_line_errors.h"

#include <algorithm>

#include "spelling.h"

namespace {

std::vector<std::string> command_names(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    return names;
}

std::vector<std::string> long_options(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

std::string joined(const std::vector<std::string>& words, const std::string& last_joint) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? last_joint : ", ") + words[i];
    return out;
}

std::string suggestion(const std::vector<std::string>& close) {
    return close.empty() ? std::string() : "; did you mean " + joined(close, " or ") + "?";
}

}  // namespace

std::string command_list(const CLI::App& app) { return joined(command_names(app), " or "); }

std::string unknown_command_text(const CLI::App& app, const std::string& given) {
    const std::vector<std::string> close = closest_spellings(given, command_names(app));
    if (!close.empty()) return "unknown command '" + given + "'" + suggestion(close);
    return "unknown command '" + given + "'; the commands are " + joined(command_names(app), " and ");
}

std::string leftover_text(const CLI::App& app, const CLI::App* command, const std::vector<std::string>& leftovers,
                          const std::vector<std::string>& arguments) {
    if (leftovers.empty()) return "unexpected arguments";
    auto left_over = [&](const std::string& argument) {
        return std::find(leftovers.begin(), leftovers.end(), argument) != leftovers.end();
    };
    // The first unknown option as typed; a stray value only when no option is unknown.
    auto first = std::find_if(arguments.begin(), arguments.end(), [&](const std::string& a) {
        return left_over(a) && a.size() > 1 && a[0] == '-';
    });
    if (first == arguments.end()) first = std::find_if(arguments.begin(), arguments.end(), left_over);
    const std::string given = first == arguments.end() ? leftovers.front() : *first;
    const std::string where = command ? command->get_name() + " " : std::string();
    if (given.size() < 2 || given[0] != '-')
        return "unexpected argument '" + given + "' (try '" + where + "--help')";

    const std::string option = given.substr(0, given.find('='));
    const std::vector<std::string> close = closest_spellings(option, long_options(command ? *command : app));
    if (!close.empty()) return "unknown option " + option + suggestion(close);
    if (command) {
        std::vector<std::string> owners;
        for (const CLI::App* other : app.get_subcommands({})) {
            const std::vector<std::string> names = long_options(*other);
            if (std::find(names.begin(), names.end(), option) != names.end()) owners.push_back(other->get_name());
        }
        if (!owners.empty())
            return "unknown option " + option + " for " + command->get_name() + " (" + joined(owners, " and ") +
                   (owners.size() == 1 ? " has" : " have") + " it)";
    }
    return "unknown option " + option + " (try '" + where + "--help')";
}
