#include "console/layout.h"

#include <cstdio>
#include <cstdlib>

namespace mivok::console {

namespace {

// Widths and counts beyond this are not a layout anyone means; they would only make a record
// of absurd length.
constexpr int maxNumber = 999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Walks the layout text once. Columns in messages count from 1, as an editor shows them.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool run(std::vector<Descriptor>& out, bool& keepOpen) {
        skipBlanks();
        if (!take('(')) {
            return fail("expected '(' at the start of the layout");
        }
        Previous previous = Previous::open;
        while (true) {
            skipBlanks();
            if (atEnd()) {
                return fail("missing ')' at the end of the layout");
            }
            const char c = peek();
            if (c == ')') {
                if (previous == Previous::comma) {
                    return fail("a descriptor is missing after ','");
                }
                ++pos_;
                break;
            }
            if (c == ',') {
                if (previous == Previous::open || previous == Previous::comma) {
                    return fail("a descriptor is missing before ','");
                }
                ++pos_;
                previous = Previous::comma;
            } else if (c == '/') {
                ++pos_;
                out.push_back(Descriptor{DescriptorKind::recordEnd, 0, 0, {}});
                previous = Previous::slash;
            } else if (c == '\\') {
                ++pos_;
                skipBlanks();
                if (atEnd() || peek() != ')') {
                    --pos_;
                    return fail("'\\' must stand last, just before ')'");
                }
                keepOpen = true;
                previous = Previous::backslash;
            } else if (c == '\'') {
                // A literal needs no comma after it: ','A8 is a literal followed by A8.
                if (previous == Previous::descriptor) {
                    return fail("expected ',' or '/' between descriptors");
                }
                if (!literal(out)) {
                    return false;
                }
                previous = Previous::literal;
            } else {
                if (previous == Previous::descriptor) {
                    return fail("expected ',' or '/' between descriptors");
                }
                if (!descriptor(out)) {
                    return false;
                }
                previous = Previous::descriptor;
            }
        }
        skipBlanks();
        if (!atEnd()) {
            return fail("unexpected text after ')'");
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    enum class Previous { open, comma, slash, backslash, literal, descriptor };

    bool descriptor(std::vector<Descriptor>& out) {
        const std::size_t start = pos_;
        int count = 1;
        bool counted = false;
        if (isDigit(peek())) {
            if (!number(count)) {
                return false;
            }
            counted = true;
            skipBlanks();
        }
        if (atEnd()) {
            return fail("missing ')' at the end of the layout");
        }
        const char letter = upper(peek());
        const std::size_t letterAt = pos_;
        ++pos_;
        if (letter != 'X' && letter != 'A' && letter != 'I' && letter != 'F') {
            pos_ = letterAt;
            return fail(peek() == '\'' ? "a literal cannot be repeated" : "unknown descriptor");
        }
        if (counted && count == 0) {
            pos_ = start;
            return fail(letter == 'X' ? "a count of blanks must be at least 1"
                                      : "a repeat count must be at least 1");
        }
        if (letter == 'X') {
            out.push_back(Descriptor{DescriptorKind::blanks, count, 0, {}});
            return true;
        }
        Descriptor d;
        skipBlanks();
        const bool hasWidth = !atEnd() && isDigit(peek());
        if (letter == 'A') {
            d.kind = DescriptorKind::text;
            if (hasWidth && !positive(d.width, "a width must be at least 1")) {
                return false;
            }
        } else {
            d.kind = letter == 'I' ? DescriptorKind::integer : DescriptorKind::fixed;
            if (!hasWidth) {
                return fail("expected a width");
            }
            if (!positive(d.width, "a width must be at least 1")) {
                return false;
            }
            if (letter == 'F') {
                skipBlanks();
                if (!take('.')) {
                    return fail("expected '.' and the number of decimals");
                }
                skipBlanks();
                if (atEnd() || !isDigit(peek())) {
                    return fail("expected the number of decimals");
                }
                if (!number(d.decimals)) {
                    return false;
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            out.push_back(d);
        }
        return true;
    }

    bool literal(std::vector<Descriptor>& out) {
        const std::size_t start = pos_;
        ++pos_;
        std::string chars;
        while (true) {
            if (atEnd()) {
                pos_ = start;
                return fail("the literal is not closed");
            }
            const char c = text_[pos_++];
            if (c == '\'') {
                // Two quotes in a row stand for one quote inside the literal.
                if (!atEnd() && peek() == '\'') {
                    ++pos_;
                    chars += '\'';
                    continue;
                }
                break;
            }
            chars += c;
        }
        out.push_back(Descriptor{DescriptorKind::literal, 0, 0, std::move(chars)});
        return true;
    }

    bool positive(int& value, const char* message) {
        const std::size_t at = pos_;
        if (!number(value)) {
            return false;
        }
        if (value < 1) {
            pos_ = at;
            return fail(message);
        }
        return true;
    }

    // Digits at the position; blanks between digits carry no meaning either.
    bool number(int& value) {
        const std::size_t start = pos_;
        value = 0;
        while (!atEnd() && (isDigit(peek()) || peek() == ' ')) {
            if (peek() != ' ') {
                value = value * 10 + (peek() - '0');
                if (value > maxNumber) {
                    pos_ = start;
                    return fail("number too large");
                }
            }
            ++pos_;
        }
        return true;
    }

    void skipBlanks() {
        while (!atEnd() && peek() == ' ') {
            ++pos_;
        }
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }
    bool take(char c) {
        if (!atEnd() && peek() == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool fail(const char* message) {
        error_ = "column " + std::to_string(pos_ + 1) + ": " + message;
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

Layout::Layout(std::string_view text) {
    std::string error;
    std::optional<Layout> parsed = parse(text, &error);
    if (!parsed) {
        std::fprintf(stderr, "mivok: bad layout \"%.*s\": %s\n", static_cast<int>(text.size()),
                     text.data(), error.c_str());
        std::abort();
    }
    *this = std::move(*parsed);
}

std::optional<Layout> Layout::parse(std::string_view text, std::string* error) {
    Layout layout;
    layout.text_ = std::string(text);
    Parser parser(text);
    if (!parser.run(layout.descriptors_, layout.keepOpen_)) {
        if (error != nullptr) {
            *error = parser.error();
        }
        return std::nullopt;
    }
    return layout;
}

bool isDataDescriptor(DescriptorKind kind) {
    switch (kind) {
    case DescriptorKind::text:
    case DescriptorKind::integer:
    case DescriptorKind::fixed: return true;
    case DescriptorKind::blanks:
    case DescriptorKind::literal:
    case DescriptorKind::recordEnd: return false;
    }
    return false;
}

bool Layout::hasDataDescriptor() const {
    for (const Descriptor& d : descriptors_) {
        if (isDataDescriptor(d.kind)) {
            return true;
        }
    }
    return false;
}

}  // namespace mivok::console
