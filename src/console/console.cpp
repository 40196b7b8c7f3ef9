#include "console/console.h"

#include <cstdio>

#include "console/fields.h"

namespace mivok::console {

namespace {

// The status every bad answer reports.
constexpr int dataFormatStatus = 14;

std::string formatItem(const Descriptor& d, const Item& item) {
    // An item that does not fit its descriptor is a slip of the program; it shows as asterisks
    // rather than as a number nobody asked for.
    const auto mismatch = [&d] {
        return std::string(static_cast<std::size_t>(d.width > 0 ? d.width : 1), '*');
    };
    switch (d.kind) {
    case DescriptorKind::text:
        if (const auto* text = std::get_if<std::string_view>(&item)) {
            return formatText(*text, d.width);
        }
        return mismatch();
    case DescriptorKind::integer:
        if (const auto* value = std::get_if<std::int16_t>(&item)) {
            return formatInteger(*value, d.width);
        }
        return mismatch();
    case DescriptorKind::fixed:
        if (const auto* value = std::get_if<float>(&item)) {
            return formatFixed(*value, d.width, d.decimals);
        }
        return mismatch();
    case DescriptorKind::blanks:
    case DescriptorKind::literal:
    case DescriptorKind::recordEnd: break;
    }
    return {};
}

// Reads one field into one target. The target's type names the kind of field the caller meant,
// so it also names the error a bad field reports.
bool readField(const Descriptor& d, std::string_view field, const Target& target, int& error) {
    if (auto* const* integer = std::get_if<std::int16_t*>(&target)) {
        error = Console::errorIntegerField;
        if (d.kind != DescriptorKind::integer) {
            return false;
        }
        const std::optional<std::int16_t> value = readIntegerField(field);
        if (!value) {
            return false;
        }
        **integer = *value;
        return true;
    }
    float* real = std::get<float*>(target);
    error = Console::errorRealField;
    if (d.kind != DescriptorKind::fixed) {
        return false;
    }
    const std::optional<float> value = readRealField(field, d.decimals);
    if (!value) {
        return false;
    }
    *real = *value;
    return true;
}

}  // namespace

Console::Console(video::Screen& screen, LineSource& source, ConsoleListener* listener)
    : screen_(screen), source_(source), listener_(listener) {}

void Console::write(const Layout& layout, std::initializer_list<Item> items) {
    write(layout, std::span<const Item>(items.begin(), items.size()));
}

void Console::write(const Layout& layout, std::span<const Item> items) {
    if (ended_) {
        return;
    }
    const std::vector<Descriptor>& descriptors = layout.descriptors();
    // Without a data descriptor no item is ever used up: start the layout once only.
    const bool reverts = layout.hasDataDescriptor();
    std::string record;  // its first character is the carriage control
    std::size_t next = 0;
    std::size_t i = 0;
    while (true) {
        if (i == descriptors.size()) {
            if (next == items.size() || !reverts) {
                break;
            }
            showRecord(record);
            record.clear();
            i = 0;
        }
        const Descriptor& d = descriptors[i++];
        if (isDataDescriptor(d.kind)) {
            if (next == items.size()) {
                break;
            }
            record += formatItem(d, items[next++]);
            continue;
        }
        switch (d.kind) {
        case DescriptorKind::blanks: record.append(static_cast<std::size_t>(d.width), ' '); break;
        case DescriptorKind::literal: record += d.text; break;
        case DescriptorKind::recordEnd:
            showRecord(record);
            record.clear();
            break;
        case DescriptorKind::text:
        case DescriptorKind::integer:
        case DescriptorKind::fixed: break;
        }
    }
    showRecord(record);
    recordOpen_ = layout.keepsRecordOpen();
}

void Console::showRecord(std::string_view record) {
    // The advance comes before a record, never after one, and not at all on a fresh line.
    if (!freshLine_) {
        advance();
    }
    const std::string_view shown = record.empty() ? record : record.substr(1);
    for (const char c : shown) {
        screen_.put(c);
    }
    if (listener_ != nullptr && !shown.empty()) {
        listener_->text(shown);
    }
    freshLine_ = false;
}

void Console::advance() {
    screen_.newLine();
    if (listener_ != nullptr) {
        listener_->lineAdvance();
    }
}

void Console::endLine() {
    advance();
    freshLine_ = true;
    recordOpen_ = false;
}

ReadOutcome Console::read(const Layout& layout, std::initializer_list<Target> targets) {
    return readLine(layout, targets, true);
}

ReadOutcome Console::readNoResume(const Layout& layout, std::initializer_list<Target> targets) {
    return readLine(layout, targets, false);
}

ReadOutcome Console::readLine(const Layout& layout, std::initializer_list<Target> targets,
                              bool resume) {
    if (ended_) {
        return ReadOutcome::ended;
    }
    // The answer is typed on the prompt's line only when the prompt left its record open.
    if (!recordOpen_ && !freshLine_) {
        advance();
        freshLine_ = true;
    }
    recordOpen_ = false;
    if (listener_ != nullptr) {
        listener_->waiting();
    }
    TypedLine typed = source_.readLine(screen_);
    switch (typed.status) {
    case LineStatus::line: break;
    case LineStatus::endOfInput:
        // As if the user had answered "quit": Enter, then the stop.
        endLine();
        stop();
        return ReadOutcome::ended;
    case LineStatus::interrupted:
        ended_ = true;
        exitStatus_ = 130;
        return ReadOutcome::ended;
    }
    if (typed.text.size() > maxLineLength) {
        typed.text.resize(maxLineLength);
    }
    const std::string echoed = echoText(typed.text);
    if (!source_.echoes()) {
        for (const char c : echoed) {
            screen_.put(c);
        }
    }
    screen_.newLine();
    freshLine_ = true;
    if (listener_ != nullptr) {
        listener_->answer(echoed);
    }

    const std::string_view line = typed.text;
    std::size_t pos = 0;
    const Target* target = targets.begin();
    for (const Descriptor& d : layout.descriptors()) {
        if (target == targets.end()) {
            break;
        }
        if (d.kind == DescriptorKind::blanks) {
            pos += static_cast<std::size_t>(d.width);
            continue;
        }
        if (!isDataDescriptor(d.kind)) {
            continue;
        }
        const std::string_view field = takeField(line, pos, d.width);
        int error = 0;
        if (!readField(d, field, *target, error)) {
            if (resume) {
                return ReadOutcome::resume;
            }
            reportError(error);
            return ReadOutcome::ended;
        }
        ++target;
    }
    return ReadOutcome::accepted;
}

void Console::reportError(int code) {
    // The empty first record puts an empty line between the rejected answer and the report.
    static const Layout k{
        "(1X/' ? Error: ',A,' error in file ',A/'   Error Code',I5,', Status ',A5)"};
    char status[8];
    std::snprintf(status, sizeof status, "%04X", dataFormatStatus);
    write(k, {std::string_view("Data format"), std::string_view("USER"),
              static_cast<std::int16_t>(code), std::string_view(status)});
    endLine();
    ended_ = true;
    exitStatus_ = 0;
}

void Console::stop() {
    if (ended_) {
        return;
    }
    static const Layout k{"(1X,A)"};
    write(k, {std::string_view("Stop - Program terminated.")});
    endLine();
    ended_ = true;
    exitStatus_ = 0;
}

}  // namespace mivok::console
