#include "commands/usage.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <set>

#include "commands/notation.h"

namespace mivok::commands {

namespace {

// What a value of each kind looks like, for "expected a value, e.g. ...".
std::string exampleOf(const CLI::Option& option) {
    static const std::map<std::string, std::string> examples = {
        {"Z", "60-80j"},
        {"F", "2.4GHz"},
        {"FORMAT", "rpcp"},
        {"OHM", "50"},
        {"DIR", "exports"},
        {"FILE", "load.s1p"},
        {"N", "10"},
        {"ZO,BO", "50,90"},
        {"ZS,BS", "50,45"},
        {"MODE", "input"},
        {"KIND", "open"},
        {"LIST", "10,21"},
        {"VF", "0.66"},
        {"MIN,MAX", "15,150"},
        {"START:STOP[:N]", "1.8GHz:2.2GHz:401"},
        {"SIZE", "a4"},
        {"START:STOP", "2.40GHz:2.48GHz"},
        {"VSWR", "1.5"},
        {"OHM,DEG", "0.1,0.1"},
        {"ZO%,DEG", "1%,1deg"},
        {"GAMMA", "0.05"},
        {"DEG", "120"},
    };
    const std::string name = option.get_lnames().empty() ? "" : option.get_lnames().front();
    if (name == "plot") {
        return "chart.svg";
    }
    if (name == "design") {
        return "design.json";
    }
    if (name == "digits") {
        return "8";
    }
    if (name == "threads") {
        return "4";
    }
    const auto found = examples.find(option.get_type_name());
    return found == examples.end() ? "" : found->second;
}

std::string longName(const CLI::Option& option) { return "--" + option.get_lnames().front(); }

const CLI::Option* optionNamed(const CLI::App& command, const std::string& name) {
    for (const CLI::Option* option : command.get_options()) {
        if (!option->get_lnames().empty() && longName(*option) == name) {
            return option;
        }
    }
    return nullptr;
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        if (!option->get_lnames().empty()) {
            names.push_back(longName(*option));
        }
    }
    return names;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Three rows of the table of distances between the prefixes.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> last(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        last[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        before.swap(last);
        last.swap(row);
    }
    return last[b.size()];
}

std::optional<std::string> nearestWord(std::string_view word,
                                       const std::vector<std::string>& candidates) {
    // A slip is one edit in a short word, up to a third of the letters in a long one.
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    std::optional<std::string> best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& c : candidates) {
        const std::size_t d = editDistance(lower(word), c);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

std::string wordsFault(const CLI::App& command, std::span<const std::string> words) {
    std::set<std::string> given;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& word = words[k];
        if (word == "--") {
            break;
        }
        if (word == "-h") {
            continue;
        }
        if (!word.starts_with("--")) {
            // The values were stepped over with their options.
            return "unexpected argument " + inQuotes(word);
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (name == "--help" || name == "--version") {
            continue;
        }
        const CLI::Option* option = optionNamed(command, name);
        if (option == nullptr) {
            const auto near = nearestWord(name, optionNames(command));
            return "unknown option " + inQuotes(name) +
                   (near ? ": did you mean '" + *near + "'?" : "");
        }
        given.insert(name);
        const bool takesValue = option->get_expected_min() > 0;
        if (!takesValue) {
            if (equals != std::string::npos) {
                return name + ": takes no value";
            }
            continue;
        }
        if (equals != std::string::npos) {
            continue;
        }
        // A word that names an option is never the value of the one before it.
        const bool valueFollows =
            k + 1 < words.size() &&
            optionNamed(command, words[k + 1].substr(0, words[k + 1].find('='))) == nullptr &&
            words[k + 1] != "--help" && words[k + 1] != "--version";
        if (!valueFollows) {
            const std::string example = exampleOf(*option);
            return name + ": expected a value" + (example.empty() ? "" : ", e.g. " + example);
        }
        ++k;
    }
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_lnames().empty()) {
            continue;
        }
        const std::string name = longName(*option);
        if (option->get_required() && given.count(name) == 0) {
            std::string line = name;
            line += ": missing, expected e.g. ";
            line += name;
            line += " ";
            line += exampleOf(*option);
            return line;
        }
        for (const CLI::Option* other : option->get_excludes()) {
            if (given.count(name) != 0 && given.count(longName(*other)) != 0) {
                return name + " and " + longName(*other) +
                       ": exclude each other, expected one of them";
            }
        }
    }
    return {};
}

}  // namespace mivok::commands
