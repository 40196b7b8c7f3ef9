#include "media/medium.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace mivok::media {

namespace {

constexpr std::size_t quoteLimit = 40;
// dB to neper: one neper is 20 / ln 10 dB.
constexpr double dbPerNeper = 8.685889638065035;
constexpr double metresPerFoot = 0.3048;

std::string errorLine(std::string_view text, std::string_view what, std::string_view expected) {
    return "--medium: \"" + quoted(text) + "\" is not " + std::string(what) + ": expected " +
           std::string(expected);
}

// A plain decimal number (no sign other than '-', no inf or nan), with the rest of the text
// after it in `rest`.
std::optional<double> leadingNumber(std::string_view text, std::string_view& rest) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    // from_chars reads "inf" and "nan"; they are not numbers of a medium.
    for (const char* p = first; p < end; ++p) {
        if (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N') {
            return std::nullopt;
        }
    }
    rest = text.substr(static_cast<std::size_t>(end - first));
    return value;
}

std::optional<double> plainNumber(std::string_view text) {
    std::string_view rest;
    auto value = leadingNumber(text, rest);
    if (!value || !rest.empty()) {
        return std::nullopt;
    }
    return value;
}

struct Unit {
    std::string_view name;
    double factor;
};

constexpr Unit lengthUnits[] = {
    {"m", 1}, {"mm", 1e-3}, {"um", 1e-6}, {"mil", 25.4e-6}, {"in", 25.4e-3}};
constexpr Unit frequencyUnits[] = {{"Hz", 1}, {"kHz", 1e3}, {"MHz", 1e6}, {"GHz", 1e9}};
// Metres of each loss unit's length.
constexpr Unit lossUnits[] = {
    {"dB/m", 1}, {"dB/100m", 100}, {"dB/ft", metresPerFoot}, {"dB/100ft", 100 * metresPerFoot}};

// A number followed by one of `units`: the number and the unit's factor.
template <std::size_t n>
std::optional<std::pair<double, double>> withUnit(std::string_view text, const Unit (&units)[n]) {
    std::string_view unit;
    auto value = leadingNumber(text, unit);
    if (!value) {
        return std::nullopt;
    }
    for (const Unit& u : units) {
        if (unit == u.name) {
            return std::pair{*value, u.factor};
        }
    }
    return std::nullopt;
}

std::optional<double> lengthMetres(std::string_view text) {
    auto v = withUnit(text, lengthUnits);
    return v ? std::optional(v->first * v->second) : std::nullopt;
}

struct LossPoint {
    double nepersPerMetre = 0;
    double hz = 0;
};

// "4.3dB/100m@10MHz"
std::optional<LossPoint> lossPoint(std::string_view text) {
    const auto at = text.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    auto db = withUnit(text.substr(0, at), lossUnits);
    auto hz = withUnit(text.substr(at + 1), frequencyUnits);
    if (!db || !hz || db->first <= 0 || hz->first <= 0) {
        return std::nullopt;
    }
    return LossPoint{db->first / dbPerNeper / db->second, hz->first * hz->second};
}

struct Item {
    std::string_view key;
    std::string_view value;
    std::string_view whole;
    bool flag = false;  // a key without '='
};

std::vector<std::string_view> splitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

struct KindForm {
    std::string_view name;
    MediumKind kind;
    std::string_view what;  // "a microstrip"
    std::string_view form;  // the whole notation
};

constexpr KindForm kinds[] = {
    {"microstrip", MediumKind::microstrip, "a microstrip",
     "microstrip:er=4.4,h=1.6mm,t=35um[,tand=0.02][,sigma=5.8e7]"},
    {"stripline", MediumKind::stripline, "a stripline",
     "stripline:er=2.2,b=3.2mm,t=17um[,tand=..][,sigma=..]"},
    {"cpw", MediumKind::cpw, "a coplanar waveguide",
     "cpw:er=9.8,h=0.635mm,s=0.2mm[,grounded][,tand=..]"},
    {"coax", MediumKind::coax, "a coaxial line",
     "coax:er=2.25,D=2.95mm or coax:vf=0.66,D=2.95mm[,tand=..][,sigma=..]"},
    {"cable", MediumKind::cable, "a cable",
     "cable:zo=50,vf=0.66,loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz"},
};

class Reader {
public:
    Reader(const KindForm& form, std::string_view whole) : form_(form), whole_(whole) {}

    std::string error;

    bool ok() const { return error.empty(); }

    void fail(std::string_view text, std::string_view what, std::string_view expected) {
        if (error.empty()) {
            error = errorLine(text, what, expected);
        }
    }

    // The items, each key at most once; the cable's second loss point joins its first.
    void split(std::string_view body) {
        for (std::string_view part : splitCommas(body)) {
            const auto eq = part.find('=');
            if (eq == std::string_view::npos) {
                // Only a loss with its value: a bare "loss" is a flag, and has no value to join.
                if (!items_.empty() && items_.back().key == "loss" && !items_.back().flag &&
                    items_.back().value.find(',') == std::string_view::npos) {
                    Item& loss = items_.back();
                    const auto begin = static_cast<std::size_t>(loss.value.data() - whole_.data());
                    const auto end =
                        static_cast<std::size_t>(part.data() - whole_.data()) + part.size();
                    loss.value = whole_.substr(begin, end - begin);
                    loss.whole = whole_.substr(
                        static_cast<std::size_t>(loss.whole.data() - whole_.data()),
                        end - static_cast<std::size_t>(loss.whole.data() - whole_.data()));
                    continue;
                }
                items_.push_back({part, {}, part, true});
            } else {
                items_.push_back({part.substr(0, eq), part.substr(eq + 1), part, false});
            }
        }
        for (std::size_t i = 0; i < items_.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (items_[i].key == items_[j].key) {
                    fail(items_[i].whole, "a new setting",
                         quoted(items_[i].key) + " given once in " + std::string(form_.form));
                }
            }
        }
    }

    // Every item must be one of `known`; flags only where `flags` names them.
    void only(std::initializer_list<std::string_view> known,
              std::initializer_list<std::string_view> flags) {
        for (const Item& item : items_) {
            bool found = false;
            for (std::string_view k : item.flag ? flags : known) {
                found = found || item.key == k;
            }
            if (!found) {
                fail(item.whole, std::string("a setting of ") + std::string(form_.what),
                     std::string(form_.form));
            }
        }
    }

    const Item* find(std::string_view key) const {
        for (const Item& item : items_) {
            if (item.key == key) {
                return &item;
            }
        }
        return nullptr;
    }

    bool has(std::string_view key) const { return find(key) != nullptr; }

    void require(std::string_view key) {
        if (!has(key)) {
            fail(whole_, std::string("a whole ") + std::string(form_.what).substr(2),
                 std::string(key) + "=.. in " + std::string(form_.form));
        }
    }

    // A number in [low, high] (open at the ends named), or a failure.
    double number(std::string_view key, double low, double high, bool lowOpen, bool highOpen,
                  std::string_view range, double otherwise = 0) {
        const Item* item = find(key);
        if (item == nullptr || !ok()) {
            return otherwise;
        }
        auto value = plainNumber(item->value);
        if (!value || (lowOpen ? *value <= low : *value < low) ||
            (highOpen ? *value >= high : *value > high)) {
            fail(item->whole, "a number in range", std::string(key) + " " + std::string(range));
            return otherwise;
        }
        return *value;
    }

    double length(std::string_view key, bool zeroAllowed) {
        const Item* item = find(key);
        if (item == nullptr || !ok()) {
            return 0;
        }
        auto value = lengthMetres(item->value);
        if (!value || *value < 0 || (!zeroAllowed && *value == 0)) {
            fail(item->whole, "a length",
                 std::string(key) + (zeroAllowed ? " >= 0" : " > 0") +
                     " with its unit: m, mm, um, mil or in (" + std::string(key) + "=1.6mm)");
            return 0;
        }
        // A conductor or a gap below a nanometre is no board or cable, and below about 1e-300 m
        // its loss overflows.
        if (*value > 0 && *value < 1e-9) {
            fail(item->whole, "a length", std::string(key) + " of at least 1 nm (0.001um)");
            return 0;
        }
        return *value;
    }

    const Item* item(std::string_view key) const { return find(key); }

private:
    const KindForm& form_;
    std::string_view whole_;
    std::vector<Item> items_;
};

constexpr std::string_view erRange = "from 1 to 1000";

void readLossSettings(Reader& r, Medium& m, bool conductors) {
    m.tand = r.number("tand", 0, 1, false, true, "from 0 up to 1");
    if (conductors) {
        m.sigma = r.number("sigma", 0, 1e12, true, false, "above 0 S/m, at most 1e12");
    }
}

void readCableLoss(Reader& r, Medium& m) {
    const Item* item = r.item("loss");
    if (item == nullptr || !r.ok()) {
        return;
    }
    constexpr std::string_view form = "loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz";
    const auto comma = item->value.find(',');
    if (comma == std::string_view::npos) {
        r.fail(item->whole, "two loss points", form);
        return;
    }
    auto p1 = lossPoint(item->value.substr(0, comma));
    auto p2 = lossPoint(item->value.substr(comma + 1));
    if (!p1 || !p2) {
        r.fail(item->whole, "two loss points",
               std::string(form) + " (dB/m, dB/100m, dB/ft or dB/100ft at Hz, kHz, MHz or GHz)");
        return;
    }
    // The frequencies the program designs at; beyond them the ratio of the two would not be a
    // number.
    for (const auto& p : {p1, p2}) {
        if (!(p->hz >= 1 && p->hz <= 1e15)) {
            r.fail(item->whole, "two loss points", "loss points at 1 Hz to 1e15 Hz");
            return;
        }
    }
    if (p1->hz > p2->hz) {
        std::swap(p1, p2);
    }
    if (p1->hz == p2->hz) {
        r.fail(item->whole, "two loss points", "two different frequencies");
        return;
    }
    // alpha = k1 sqrt(f) + k2 f through both points (skin effect and dielectric loss, neither
    // negative): the loss must rise at least as sqrt(f) and at most as f.
    const double s1 = std::sqrt(p1->hz);
    const double s2 = std::sqrt(p2->hz);
    const double det = s1 * p2->hz - s2 * p1->hz;
    m.k1 = (p1->nepersPerMetre * p2->hz - p2->nepersPerMetre * p1->hz) / det;
    m.k2 = (s1 * p2->nepersPerMetre - s2 * p1->nepersPerMetre) / det;
    if (!(m.k1 >= 0 && m.k2 >= 0) || !std::isfinite(m.k1) || !std::isfinite(m.k2)) {
        char range[160];
        std::snprintf(range, sizeof range,
                      "a loss that rises from the first point to the second by a factor from "
                      "%.4g (as sqrt f) to %.4g (as f)",
                      s2 / s1, p2->hz / p1->hz);
        r.fail(item->whole, "a cable's loss", range);
        m.k1 = 0;
        m.k2 = 0;
    }
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    std::size_t shown = 0;
    for (char c : text) {
        if (shown == quoteLimit) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
            out += escape;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
        ++shown;
    }
    return out;
}

MediumParse parseMedium(std::string_view text) {
    constexpr std::string_view anyForm =
        "microstrip:, stripline:, cpw:, coax: or cable: followed by its settings";
    const auto colon = text.find(':');
    const KindForm* form = nullptr;
    for (const KindForm& k : kinds) {
        if (colon != std::string_view::npos && text.substr(0, colon) == k.name) {
            form = &k;
        }
    }
    if (form == nullptr) {
        return {std::nullopt, errorLine(text, "a medium", anyForm)};
    }
    Reader r(*form, text);
    r.split(text.substr(colon + 1));
    Medium m;
    m.kind = form->kind;
    switch (form->kind) {
    case MediumKind::microstrip:
        r.only({"er", "h", "t", "tand", "sigma"}, {});
        r.require("er");
        r.require("h");
        r.require("t");
        m.er = r.number("er", 1, 1000, false, false, erRange);
        m.h = r.length("h", false);
        m.t = r.length("t", true);
        readLossSettings(r, m, true);
        break;
    case MediumKind::stripline:
        r.only({"er", "b", "t", "tand", "sigma"}, {});
        r.require("er");
        r.require("b");
        r.require("t");
        m.er = r.number("er", 1, 1000, false, false, erRange);
        m.b = r.length("b", false);
        m.t = r.length("t", true);
        readLossSettings(r, m, true);
        if (r.ok() && m.t >= m.b / 2) {
            r.fail(r.item("t")->whole, "a strip's thickness", "t below half of b");
        }
        if (r.ok() && m.sigma > 0 && m.t == 0) {
            r.fail(r.item("sigma")->whole, "a loss of a strip without thickness",
                   "t > 0 with sigma (the stripline's conductor loss needs the strip's thickness)");
        }
        break;
    case MediumKind::cpw:
        r.only({"er", "h", "s", "tand"}, {"grounded"});
        r.require("er");
        r.require("h");
        r.require("s");
        m.er = r.number("er", 1, 1000, false, false, erRange);
        m.h = r.length("h", false);
        m.s = r.length("s", false);
        m.grounded = r.has("grounded");
        readLossSettings(r, m, false);
        break;
    case MediumKind::coax:
        r.only({"er", "vf", "D", "tand", "sigma"}, {});
        r.require("D");
        if (r.ok() && r.has("er") == r.has("vf")) {
            r.fail(text, "a whole coaxial line", "one of er=.. or vf=.. with D=..");
        }
        m.er = r.number("er", 1, 1000, false, false, erRange, 1);
        if (r.has("vf")) {
            const double vf = r.number("vf", 0.03, 1, false, false, "from 0.03 to 1", 1);
            m.er = 1 / (vf * vf);
        }
        m.outerD = r.length("D", false);
        readLossSettings(r, m, true);
        break;
    case MediumKind::cable:
        r.only({"zo", "vf", "loss"}, {});
        r.require("zo");
        r.require("vf");
        m.zo = r.number("zo", 1, 1000, false, false, "from 1 to 1000 Ohm");
        m.vf = r.number("vf", 0.03, 1, false, false, "from 0.03 to 1", 1);
        m.er = 1 / (m.vf * m.vf);
        readCableLoss(r, m);
        break;
    }
    if (!r.ok()) {
        return {std::nullopt, r.error};
    }
    return {m, {}};
}

}  // namespace mivok::media
