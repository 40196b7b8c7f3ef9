#pragma once
// A layout string such as "(6X,A)" or "(1X,A,' (',A8,','A8,') = '\)" compiled once into an
// immutable list of edit descriptors. The record writer and the field reader walk it.
//
// Descriptors: nX (n blanks), 'text' (a literal), A (a whole text item), Aw (a text item in w
// columns), Iw (a 16-bit integer in w columns), Fw.d (a real in w columns with d decimals),
// "/" (ends a record), and a trailing "\" (the last record stays open). A leading count repeats
// the descriptor after it (2I4, 2A12). Blanks outside literals carry no meaning. Commas are
// optional between a literal and the next descriptor (','A8).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivok::console {

enum class DescriptorKind {
    blanks,     // nX: `width` blanks
    literal,    // 'text': `text`
    text,       // A (width 0: the whole item) or Aw
    integer,    // Iw
    fixed,      // Fw.d
    recordEnd,  // "/"
};

// A, Aw, Iw and Fw.d take an item (or fill a target); the others do not.
bool isDataDescriptor(DescriptorKind kind);

struct Descriptor {
    DescriptorKind kind = DescriptorKind::blanks;
    int width = 0;
    int decimals = 0;
    std::string text;  // the literal's characters, quotes removed
};

class Layout {
public:
    // Compiles the layout. The program's layouts are its own constants and are all tested, so a
    // malformed one is a programming error: it is reported on standard error and the program
    // aborts. Use parse() for text from elsewhere.
    explicit Layout(std::string_view text);

    // Compiles `text`, or returns nothing and sets `error` to a message naming the column.
    static std::optional<Layout> parse(std::string_view text, std::string* error = nullptr);

    const std::vector<Descriptor>& descriptors() const { return descriptors_; }
    bool keepsRecordOpen() const { return keepOpen_; }  // ends with "\"
    const std::string& text() const { return text_; }
    // True when the layout holds at least one data descriptor (A, Aw, Iw, Fw.d).
    bool hasDataDescriptor() const;

private:
    Layout() = default;
    std::string text_;
    std::vector<Descriptor> descriptors_;
    bool keepOpen_ = false;
};

}  // namespace mivok::console
