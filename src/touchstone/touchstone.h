#pragma once
// Touchstone files: reading the measured data of a 1-port (versions 1.x and 2.0) and writing
// 1-port and 2-port S-parameters in version 1.1. Everything here computes in double and knows
// nothing of the rest of the program.

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mivok::touchstone {

using Complex = std::complex<double>;

enum class Parameter { S, Y, Z };
enum class DataFormat { DB, MA, RI };

// What a file may hold: more data points than a sweep has, or a line longer than this, is
// refused (in bounded memory and time) rather than read.
inline constexpr std::size_t maxPoints = 1'000'000;
inline constexpr std::size_t maxLineBytes = 65'536;

// The data of a 1-port file as the file states it.
struct OnePort {
    int version = 1;  // 1 for 1.0 and 1.1, 2 for 2.0 and 2.1
    Parameter parameter = Parameter::S;
    DataFormat format = DataFormat::MA;
    std::string unitName = "GHz";  // the unit of the option line, as spelt there
    double unitHz = 1e9;
    // S data are referred to it; Z and Y data of version 1 are normalised to it.
    double reference = 50;
    std::vector<double> frequencyHz;  // strictly increasing
    // Each point's parameter as a complex number in the file's own terms (normalised Z or Y in
    // version 1, Ohm or S in version 2).
    std::vector<Complex> values;
    std::vector<int> lines;  // the line of the file each point stands on, from 1
};

// What reading gives: the data, or one line naming the file (and the line) and the fault.
struct ReadResult {
    std::optional<OnePort> data;
    std::string error;
};

// Reads the text of a 1-port file; `name` names it in the messages.
ReadResult parseOnePort(std::string_view text, std::string_view name);

// Reads the file at `path` (named as given in the messages).
ReadResult readOnePortFile(const std::string& path);

// The impedance (Ohm) of one of the file's values; an open circuit gives infinite parts.
Complex impedanceOf(const OnePort& data, Complex value);

// The reflection coefficient of one of the file's values referred to the file's reference.
Complex reflectionOf(const OnePort& data, Complex value);

// The value at `frequencyHz`: a data point, or the linear interpolation of the real and the
// imaginary parts of the file's values between the two points around it. Empty outside the
// file's range.
struct PointAt {
    Complex value;
    std::size_t below = 0;  // the point used, or the lower of the two interpolated
    std::size_t above = 0;  // equal to below for a data point
    double fraction = 0;    // how far between below and above, 0..1
};
std::optional<PointAt> valueAt(const OnePort& data, double frequencyHz);

// "2.4 GHz": a frequency in the file's own unit, for messages.
std::string frequencyInUnit(const OnePort& data, double frequencyHz);

// Touchstone 1.1 text of S-parameters over `frequencyHz`, "# Hz S RI R <reference>", with the
// comment lines of `comments` at the top (each without its "!"). Every number has 17
// significant digits. The 2-port row is S11 S21 S12 S22, the order of the format.
std::string onePortText(std::span<const double> frequencyHz, std::span<const Complex> s11,
                        double reference, std::span<const std::string> comments = {});
std::string twoPortText(std::span<const double> frequencyHz, std::span<const Complex> s11,
                        std::span<const Complex> s21, std::span<const Complex> s12,
                        std::span<const Complex> s22, double reference,
                        std::span<const std::string> comments = {});

}  // namespace mivok::touchstone
