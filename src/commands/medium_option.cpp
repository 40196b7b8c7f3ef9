#include "commands/medium_option.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "commands/notation.h"
#include "commands/numbers.h"

namespace mivok::commands {

namespace {

constexpr double maxFeedLossDb = 200;

constexpr const char* feedForm = "a length with its unit, e.g. 20m, 65ft or 300mm";

// A length with its unit: km, m, cm, mm, ft or in.
std::optional<double> feedLength(const std::string& text, std::string& error) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    double value = 0;
    const auto [at, ec] = std::from_chars(begin, end, value);
    struct Unit {
        std::string_view name;
        double metres;
    };
    static constexpr Unit units[] = {{"km", 1e3},  {"m", 1},       {"cm", 0.01},
                                     {"mm", 1e-3}, {"ft", 0.3048}, {"in", 0.0254}};
    const std::string_view unit(at, static_cast<std::size_t>(end - at));
    if (ec == std::errc{} && at != begin) {
        for (const Unit& u : units) {
            if (unit == u.name && value > 0 && std::isfinite(value * u.metres) &&
                value * u.metres <= 1e6) {
                return value * u.metres;
            }
        }
    }
    error = "--feed: " + inQuotes(text) + " is not a length above 0 and up to 1000 km: expected " +
            feedForm;
    return std::nullopt;
}

std::optional<Feed> feedOf(const MediumSetting& s, double lengthM, double feedOhm,
                           std::string& error) {
    const media::Medium& m = s.medium;
    Feed feed;
    feed.lengthM = lengthM;
    feed.zo = m.kind == media::MediumKind::cable ? m.zo : feedOhm;
    const media::Synthesis w = media::synthesiseWidth(m, feed.zo, s.f0Hz, media::ZoBasis::atF0);
    if (!w.ok()) {
        error = "--feed: a feed of " + shortDoubleText(feed.zo) +
                " Ohm (--ref) cannot be made in this medium: " + w.refusal;
        return std::nullopt;
    }
    feed.width = w.width;
    feed.line = media::propagation(m, w.width, s.f0Hz);
    // Beyond some hundreds of dB the load is not seen at all, and the line's hyperbolic functions
    // run out of range: such a feed is refused.
    const double lossDb = feed.line.gamma.real() * lengthM * 20 / std::log(10.0);
    if (!(lossDb <= maxFeedLossDb)) {
        error = "--feed: " + shortDoubleText(lengthM) + " m of this medium lose " +
                fixedText(lossDb, 0) + " dB at --freq, expected a feed of at most " +
                shortDoubleText(maxFeedLossDb) + " dB";
        return std::nullopt;
    }
    return feed;
}

}  // namespace

void addMediumOptions(CLI::App& command, MediumOptions& o) {
    command
        .add_option("--medium", o.medium,
                    "the lines' medium, for their widths, physical lengths and loss at --freq: "
                    "microstrip:er=4.4,h=1.6mm,t=35um[,tand=..][,sigma=..], "
                    "stripline:er=..,b=..,t=.., cpw:er=..,h=..,s=..[,grounded], "
                    "coax:er=..,D=.. (or vf=..), or cable:zo=50,vf=0.66,loss=L1@F1,L2@F2 "
                    "(e.g. loss=4.3dB/100m@10MHz,14.6dB/100m@100MHz); lossless without tand, "
                    "sigma or loss")
        ->type_name("MEDIUM");
    command
        .add_option("--feed", o.feed,
                    "a fixed run of the medium between the load and the transformer, e.g. 20m "
                    "(a cable's own Zo, else --ref)")
        ->type_name("LENGTH");
}

bool readMediumOptions(const MediumOptions& o, const std::optional<double>& frequencyHz,
                       double feedOhm, std::optional<MediumSetting>& setting, std::string& error) {
    setting.reset();
    if (o.medium.empty()) {
        if (!o.feed.empty()) {
            error =
                "--feed: needs --medium, the line the feed is made of, e.g. --medium "
                "cable:zo=50,vf=0.66";
            return false;
        }
        return true;
    }
    media::MediumParse parsed = media::parseMedium(o.medium);
    if (!parsed.medium) {
        error = parsed.error;
        return false;
    }
    if (!frequencyHz) {
        error = "--medium: needs --freq, expected the design frequency, e.g. --freq 2.4GHz";
        return false;
    }
    MediumSetting s{*parsed.medium, o.medium, *frequencyHz, {}, {}, {}};
    if (!o.feed.empty()) {
        const auto length = feedLength(o.feed, error);
        if (!length) {
            return false;
        }
        s.feed = feedOf(s, *length, feedOhm, error);
        if (!s.feed) {
            return false;
        }
    }
    setting = std::move(s);
    return true;
}

std::complex<double> throughFeed(const MediumSetting& s, std::complex<double> load) {
    if (!s.feed) {
        return load;
    }
    const media::Port in =
        media::throughLine(s.feed->line, s.feed->lengthM, media::Port::impedance(load));
    return in.v / in.i;
}

std::string mediumLine(const MediumSetting& s) {
    // The text as given where it is plain ASCII (a medium that was read has no control
    // characters), else as an error line quotes it.
    const bool plain =
        std::all_of(s.text.begin(), s.text.end(), [](char ch) { return ch > ' ' && ch < 127; });
    const std::string text = plain ? s.text : media::quoted(s.text);
    std::string line = s.medium.lossy() ? "with its loss" : "lossless";
    if (s.feed) {
        line += "; feed " + shortDoubleText(s.feed->lengthM) + " m of " +
                shortDoubleText(s.feed->zo) + " Ohm";
    }
    // Under the medium's text where the two do not fit in the table's 80 columns.
    const std::size_t indent = 11;
    if (indent + text.size() + 2 + line.size() > 80) {
        return text + "\n" + std::string(indent, ' ') + line;
    }
    return text + ", " + line;
}

}  // namespace mivok::commands
