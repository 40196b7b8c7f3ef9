#include "commands/design_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "commands/notation.h"
#include "commands/numbers.h"
#include "commands/report.h"

namespace mivok::commands {

namespace {

using Json = nlohmann::json;

// A design's JSON with a long sweep can be large; a design needs none of it.
constexpr std::size_t maxDesignFileBytes = std::size_t{256} << 20;

bool readWhole(const std::string& path, const std::string& name, std::string& text,
               std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "--design: " + name + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t got = 0;
    bool tooLarge = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (got > maxDesignFileBytes - text.size()) {
            tooLarge = true;
            break;
        }
        text.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (tooLarge) {
        error = "--design: " + name +
                ": larger than 256 MiB, expected the JSON of mivok design (a shorter sweep)";
        return false;
    }
    if (failed) {
        error = "--design: " + name + ": cannot be read: " + std::strerror(readErrno);
        return false;
    }
    return true;
}

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<double> numberAt(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

// The designs in the order the table lists them: by rank when the run had a sweep (designs
// without a band after the ranked ones, in their order).
std::vector<const Json*> tableOrder(const Json& designs) {
    std::vector<const Json*> order;
    bool swept = false;
    for (const Json& d : designs) {
        order.push_back(&d);
        swept = swept || member(d, "sweep") != nullptr;
    }
    if (swept) {
        const auto rankOf = [&](const Json* d) {
            const Json* rank = member(*d, "rank");
            return rank != nullptr && rank->is_number_integer()
                       ? rank->get<long>()
                       : static_cast<long>(order.size()) + 1;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](const Json* a, const Json* b) { return rankOf(a) < rankOf(b); });
    }
    return order;
}

// --pick: 1 to `count`, or nothing for a file of one design.
std::optional<std::size_t> pickOf(const std::string& text, std::size_t count,
                                  const std::string& name, std::string& error) {
    std::size_t pick = 0;
    if (text.empty()) {
        if (count != 1) {
            error = "--pick: needed with a file of " + std::to_string(count) +
                    " designs, expected e.g. --pick 1 (the first row of its table)";
            return std::nullopt;
        }
        pick = 1;
    } else {
        const char* end = text.data() + text.size();
        const auto [at, ec] = std::from_chars(text.data(), end, pick);
        if (ec != std::errc{} || at != end || pick < 1 || pick > count) {
            error = "--pick: " + inQuotes(text) + " is not a design of " + name +
                    ": expected 1 to " + std::to_string(count);
            return std::nullopt;
        }
    }
    return pick;
}

// The typed load of the design's run as --load and --load-format.
bool readLoad(const Json& document, const std::string& name, AnalyzeOptions& o,
              std::string& error) {
    const Json* file = member(document, "load_file");
    const Json* load = member(document, "load_given");
    if (file != nullptr && !file->is_null()) {
        const Json* fileName = member(*file, "name");
        error = "--design: the load of " + name + " is the Touchstone file " +
                (fileName != nullptr && fileName->is_string() ? fileName->get<std::string>()
                                                              : "given") +
                ", which analyze does not take: expected --load Z for it";
        return false;
    }
    const Json* format = load == nullptr ? nullptr : member(*load, "format");
    const Json* values = load == nullptr ? nullptr : member(*load, "values");
    if (format == nullptr || !format->is_string() || values == nullptr || !values->is_array() ||
        values->size() != 2 || !(*values)[0].is_number() || !(*values)[1].is_number()) {
        error = "--design: " + name + " has no load_given, expected --load Z";
        return false;
    }
    o.loadFormat = format->get<std::string>();
    o.load =
        shortestText((*values)[0].get<double>()) + "," + shortestText((*values)[1].get<double>());
    return true;
}

// The transformer of design `d` as --circuit, --line and --stub; `what` names it in messages.
bool readTransformer(const Json& d, const std::string& what, AnalyzeOptions& o,
                     std::string& error) {
    const Json* circuit = member(d, "circuit");
    const auto zo = numberAt(d, "zo");
    const auto bo = numberAt(d, "bo");
    const Json* stub = member(d, "stub");
    if (circuit == nullptr || !circuit->is_number_integer() || !zo || !bo || stub == nullptr) {
        error = "--design: " + what + " has no circuit, zo, bo and stub";
        return false;
    }
    const int number = circuit->get<int>();
    o.line = shortestText(*zo) + "," + shortestText(*bo);
    if (number == 10) {
        o.circuit = "10";
    } else {
        const Json* kind = member(*stub, "kind");
        const auto zs = numberAt(*stub, "zs");
        const auto bs = numberAt(*stub, "bs");
        if ((number != 21 && number != 22 && number != 31 && number != 32) || kind == nullptr ||
            !zs || !bs) {
            error = "--design: " + what + " is not a circuit of the analysis";
            return false;
        }
        // The analysis catalogue numbers the stub's end and its kind: 20 and 25 at the load,
        // 30 and 35 at the input, open and shorted.
        const int end = number / 10 == 2 ? 20 : 30;
        o.circuit = std::to_string(end + (*kind == "open" ? 0 : 5));
        o.stub = shortestText(*zs) + "," + shortestText(*bs);
    }
    return true;
}

}  // namespace

bool readDesignFile(AnalyzeOptions& o, std::string& error) {
    for (const auto& [given, name] : {std::pair{&o.circuit, "--circuit"},
                                      {&o.line, "--line"},
                                      {&o.stub, "--stub"},
                                      {&o.stubKind, "--stub-kind"}}) {
        if (!given->empty()) {
            error = std::string(name) + " and --design: two transformers, expected one of them";
            return false;
        }
    }
    const bool standardInput = o.design == "-";
    const std::string name = standardInput ? "standard input" : o.design;
    std::string text;
    if (!readWhole(standardInput ? "/dev/stdin" : o.design, name, text, error)) {
        return false;
    }
    const Json document = Json::parse(text, nullptr, false);
    const Json* version = member(document, "mivok");
    const Json* command = member(document, "command");
    const Json* designs = member(document, "designs");
    if (document.is_discarded() || version == nullptr || command == nullptr ||
        *command != "design" || designs == nullptr || !designs->is_array()) {
        error = "--design: " + name + " is not the JSON of a design: expected the output of " +
                "mivok design --json";
        return false;
    }
    if (*version != schemaVersion) {
        error = "--design: " + name + " has layout version " + version->dump() + ", expected " +
                std::to_string(schemaVersion);
        return false;
    }
    if (designs->empty()) {
        error = "--design: " + name + " has no design";
        return false;
    }
    const std::size_t count = designs->size();
    const auto pick = pickOf(o.pick, count, name, error);
    if (!pick) {
        return false;
    }
    const std::size_t picked = *pick;
    const Json& d = *tableOrder(*designs)[picked - 1];
    if (!readTransformer(d, "design " + std::to_string(picked) + " of " + name, o, error)) {
        return false;
    }
    if (o.mode.empty()) {
        o.mode = "input";
    }
    if (o.load.empty() && o.mode == "input" && !readLoad(document, name, o, error)) {
        return false;
    }
    if (o.common.freq.empty()) {
        if (const auto hz = numberAt(document, "frequency_hz")) {
            o.common.freq = shortestText(*hz) + "Hz";
        }
    }
    return true;
}

}  // namespace mivok::commands
