// The band model against other tools: `interop ngspice DIR` runs the designs' netlists in ngspice
// and compares V(in) with the sweep; `interop ngspice-lossy DIR` runs the netlists of cascades
// with lines of a lossy or dispersive medium at f0 and compares V(in) with the RLC lines the
// netlist writes, evaluated here; `interop scikit-rf DIR SCRIPT MODULES` writes the designs'
// S-parameters as Touchstone files and lets scikit-rf compare them with its own cascade. Exit 0
// when they agree, 1 when not, 77 (skipped) when the tool is missing.

#include <sys/wait.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "band/netlist.h"
#include "band/network.h"
#include "band/sweep.h"
#include "media/lossy.h"
#include "media/physical.h"

namespace {

using namespace mivok::band;

constexpr int skipped = 77;

struct Named {
    std::string name;
    Design design;
};

std::vector<Named> designs() {
    const double f0 = 2e9;
    const Complex zd{50, 0};
    return {
        {"c10",
         {Transformer{f0, {187.08, 25.066}, std::nullopt}, Load::seriesCircuit({60, -80}, f0), zd}},
        {"c10-r",
         {Transformer{f0, {70.71, 90}, std::nullopt}, Load::seriesCircuit({100, 0}, f0), zd}},
        {"c21-open",
         {Transformer{f0, {70.7107, 90}, Stub{StubKind::open, StubAt::load, 50, 26.565}},
          Load::seriesCircuit({50, 50}, f0), zd}},
        {"c22-shorted",
         {Transformer{f0, {105.6516, 32.4948}, Stub{StubKind::shorted, StubAt::load, 50, 69.6}},
          Load::seriesCircuit({100, -30}, f0), zd}},
        {"c31-open",
         {Transformer{f0, {50, 54.7356}, Stub{StubKind::open, StubAt::input, 50, 144.74}},
          Load::parallelRC(100, 1.2e-12), zd}},
        {"c32-shorted",
         {Transformer{f0, {50, 125.2644}, Stub{StubKind::shorted, StubAt::input, 35, 54.7}},
          Load::seriesRL(60, 4e-9), zd}},
        {"c31-open-rc",
         {Transformer{f0, {50, 39.752}, Stub{StubKind::open, StubAt::input, 50, 124.19}},
          Load::seriesCircuit({60, -80}, f0), zd}},
    };
}

const Sweep sweep{1.0e9, 3.1e9, 22};

bool have(const std::string& command) {
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The points of an ASCII raw file: frequency and v(in) at each.
bool readRaw(const std::string& path, std::vector<double>& f, std::vector<Complex>& vin) {
    std::istringstream in(slurp(path));
    std::string line;
    int variables = 0, vinIndex = -1;
    while (std::getline(in, line)) {
        if (line.rfind("No. Variables:", 0) == 0) {
            variables = std::atoi(line.c_str() + 14);
        }
        if (line.rfind("Variables:", 0) == 0) {
            for (int k = 0; k < variables && std::getline(in, line); ++k) {
                std::istringstream l(line);
                int index;
                std::string name;
                l >> index >> name;
                if (name == "v(in)") {
                    vinIndex = index;
                }
            }
        }
        if (line.rfind("Values:", 0) == 0) {
            break;
        }
    }
    if (variables == 0 || vinIndex < 0) {
        return false;
    }
    // Each point: its index, then one "re,im" pair per variable.
    std::string token;
    while (in >> token) {
        for (int k = 0; k < variables; ++k) {
            std::string pair;
            if (!(in >> pair)) {
                return false;
            }
            const std::size_t comma = pair.find(',');
            if (comma == std::string::npos) {
                return false;
            }
            const Complex v{std::strtod(pair.c_str(), nullptr),
                            std::strtod(pair.c_str() + comma + 1, nullptr)};
            if (k == 0) {
                f.push_back(v.real());
            }
            if (k == vinIndex) {
                vin.push_back(v);
            }
        }
    }
    return !f.empty() && f.size() == vin.size();
}

int runNgspice(const std::string& dir) {
    if (!have("ngspice")) {
        std::cout << "ngspice is not installed (Debian package ngspice): skipped\n";
        return skipped;
    }
    double worst = 0;
    for (const Named& d : designs()) {
        const Netlist n = spiceNetlist(d.design, sweep, d.name);
        if (!n.ok()) {
            std::cout << d.name << ": " << n.error << "\n";
            return 1;
        }
        const std::string base = dir + "/" + d.name;
        std::ofstream(base + ".cir") << n.text;
        // ngspice 39 crashes at start when HOME is unset: this folder is its home.
        std::string command = "HOME='" + dir + "' SPICE_ASCIIRAWFILE=1 ngspice -b -r '";
        command += base;
        command += ".raw' '";
        command += base;
        command += ".cir' >'";
        command += base;
        command += ".log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::cout << d.name << ": ngspice failed, see " << base << ".log\n";
            return 1;
        }
        // A netlist ngspice has to warn about (a singular matrix for want of a DC path, stepping
        // gmin, a vector it cannot print) is not as written to be run.
        std::istringstream log(slurp(base + ".log"));
        for (std::string l; std::getline(log, l);) {
            if (l.find("singular") != std::string::npos || l.find("gmin") != std::string::npos ||
                l.find("Warning") != std::string::npos) {
                std::cout << d.name << ": ngspice says: " << l << "\n";
                return 1;
            }
        }
        std::vector<double> f;
        std::vector<Complex> vin;
        if (!readRaw(base + ".raw", f, vin) || f.size() != sweep.points) {
            std::cout << d.name << ": no " << sweep.points << " points of v(in) in " << base
                      << ".raw\n";
            return 1;
        }
        const std::vector<double> ours = frequencies(sweep);
        double dev = 0;
        for (std::size_t k = 0; k < f.size(); ++k) {
            if (std::abs(f[k] - ours[k]) > 1e-12 * ours[k]) {
                std::cout << d.name << ": ngspice point " << k << " at " << f[k] << " Hz, ours at "
                          << ours[k] << "\n";
                return 1;
            }
            const Complex z = inputImpedance(d.design, ours[k]);
            dev = std::max(dev, std::abs(vin[k] - z) / std::max(1.0, std::abs(z)));
        }
        std::printf("%-12s %zu points: V(in) differs from Zin by %.3g (relative)\n", d.name.c_str(),
                    f.size(), dev);
        worst = std::max(worst, dev);
    }
    if (!(worst <= 1e-6)) {
        std::cout << "FAIL: ngspice and the sweep differ by " << worst << "\n";
        return 1;
    }
    return 0;
}

// Touchstone 1.1 written here, independently of the program's own writer.
void writeTouchstone(const std::string& path, const std::vector<double>& f,
                     const std::vector<std::vector<Complex>>& rows) {
    std::ofstream out(path);
    out << "! written by the band interop test\n# Hz S RI R 50\n";
    char buf[64];
    for (std::size_t k = 0; k < f.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%.17g", f[k]);
        out << buf;
        for (Complex v : rows[k]) {
            std::snprintf(buf, sizeof buf, " %.17g %.17g", v.real(), v.imag());
            out << buf;
        }
        out << "\n";
    }
}

void writeDesign(const std::string& path, const Design& d) {
    const Transformer& t = d.transformer;
    std::ofstream out(path);
    out.precision(17);
    out << "f0 = " << t.f0Hz << "\nzo = " << t.line.zo << "\nbo = " << t.line.bo << "\n";
    if (t.stub) {
        out << "stub = " << (t.stub->kind == StubKind::open ? "open" : "shorted")
            << "\nat = " << (t.stub->at == StubAt::load ? "load" : "input")
            << "\nzs = " << t.stub->zs << "\nbs = " << t.stub->bs << "\n";
    }
    const char* kinds[] = {"resistor", "series_l", "series_c", "parallel_c", "tabulated"};
    out << "load = " << kinds[static_cast<int>(d.load.kind())] << "\nr = " << d.load.resistance()
        << "\nelement = " << d.load.element() << "\n";
}

int runScikitRf(const std::string& dir, const std::string& script, const std::string& modules) {
    const std::string python = "/usr/bin/python3";
    if (std::system((python + " -c 'import skrf' >/dev/null 2>&1").c_str()) != 0) {
        std::cout << "scikit-rf is not importable by " << python
                  << " (Debian package python3-scikit-rf): skipped\n";
        return skipped;
    }
    const std::vector<double> f = frequencies(sweep);
    std::string names;
    for (const Named& d : designs()) {
        std::vector<std::vector<Complex>> two, one;
        for (double fk : f) {
            const SParameters s = transformerS(d.design.transformer, fk);
            two.push_back({s.s11, s.s21, s.s12, s.s22});
            one.push_back({inputReflection(d.design, fk)});
        }
        const std::string base = dir + "/" + d.name;
        writeTouchstone(base + ".s2p", f, two);
        writeTouchstone(base + ".s1p", f, one);
        writeDesign(base + ".design", d.design);
        names += " " + d.name;
    }
    const int status =
        std::system((python + " '" + script + "' '" + modules + "' '" + dir + "'" + names).c_str());
    if (status == -1 || !WIFEXITED(status)) {
        return 1;
    }
    return WEXITSTATUS(status);
}

// Cascades on physical media: a lossy FR-4 microstrip with a lossless line among its elements, the
// HF cable of 20 m feeding 200 + j100 Ohm, and a lossless (dispersive) microstrip line.
std::vector<Named> physicalDesigns() {
    using mivok::media::Medium;
    auto on = [](const Medium& m, ElementKind kind, double zo, double deg, double f0,
                 bool feed = false) {
        const auto s = mivok::media::synthesiseWidth(m, zo, f0, mivok::media::ZoBasis::quasiStatic);
        return Element{kind, zo, deg,
                       PhysicalLine{m, s.width, mivok::media::physicalLength(deg, s.eeffAtF0, f0)},
                       feed};
    };
    Medium fr4;
    fr4.er = 4.4;
    fr4.h = 1.6e-3;
    fr4.t = 35e-6;
    fr4.tand = 0.02;
    fr4.sigma = 5.8e7;
    Medium board = fr4;
    board.tand = 0;
    board.sigma = 0;
    Medium cable;
    cable.kind = mivok::media::MediumKind::cable;
    cable.zo = 50;
    cable.vf = 0.66;
    cable.k1 = 1.2e-6;
    cable.k2 = 4.0e-11;
    const double f0 = 2e9, hf = 14.2e6;
    auto design = [](double f, std::vector<Element> elements, Load load) {
        Design d{Transformer{}, std::move(load), {50, 0}};
        d.cascade = Cascade{f, std::move(elements)};
        return d;
    };
    auto length = [&](double deg, double f) {
        return Element{ElementKind::line, 50, deg,
                       PhysicalLine{cable, 0, 0.66 * 299792458.0 / f * deg / 360}};
    };
    Element stub = length(0, hf);
    stub.kind = ElementKind::shortedStub;
    stub.physical->lengthM = 1.55;
    Element line = length(0, hf);
    line.physical->lengthM = 3.45;
    Element feed = length(0, hf);
    feed.physical->lengthM = 20;
    feed.feed = true;
    return {
        {"fr4-lossy", design(f0,
                             {on(fr4, ElementKind::openStub, 50, 60, f0),
                              on(fr4, ElementKind::line, 35, 80, f0),
                              {ElementKind::shortedStub, 70, 40},
                              on(fr4, ElementKind::line, 50, 120, f0, true)},
                             Load::seriesCircuit({60, -80}, f0))},
        {"cable-hf", design(hf, {stub, line, feed}, Load::seriesCircuit({200, 100}, hf))},
        {"fr4-lossless",
         design(f0, {on(board, ElementKind::line, 70, 90, f0)}, Load::seriesCircuit({100, 0}, f0))},
    };
}

// The value of `key=` in a model line.
double modelValue(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? std::nan("")
                                   : std::strtod(line.c_str() + at + key.size() + 2, nullptr);
}

// Zin at f of the netlist's own LTRA lines (R, L, C and LEN read back from its models, G = 0)
// in the design's cascade, into the design's load.
Complex netlistZin(const std::string& netlist, const Cascade& c, const Load& load, double f) {
    using mivok::media::Port;
    Port s = Port::impedance(load.impedance(f));
    for (std::size_t k = c.elements.size(); k-- > 0;) {
        const Element& e = c.elements[k];
        const std::string name =
            (e.kind == ElementKind::line ? "mline" : "mstub") + std::to_string(k + 1);
        const std::size_t at = netlist.find(".model " + name + " ");
        if (at == std::string::npos) {
            return {std::nan(""), 0};
        }
        const std::string model = netlist.substr(at, netlist.find('\n', at) - at);
        const auto p = mivok::media::rlgcLine(modelValue(model, "R"), modelValue(model, "L"), 0,
                                              modelValue(model, "C"), f);
        const double len = modelValue(model, "LEN");
        if (e.kind == ElementKind::line) {
            s = mivok::media::throughLine(p, len, s);
        } else {
            s = mivok::media::inParallel(
                s, mivok::media::stubInput(p, len,
                                           e.kind == ElementKind::openStub
                                               ? mivok::media::StubEnd::open
                                               : mivok::media::StubEnd::shorted));
        }
    }
    return s.v / s.i;
}

int runNgspiceLossy(const std::string& dir) {
    if (!have("ngspice")) {
        std::cout << "ngspice is not installed (Debian package ngspice): skipped\n";
        return skipped;
    }
    double worst = 0;
    double worstMedium = 0;
    for (const Named& d : physicalDesigns()) {
        const double f0 = d.design.cascade->f0Hz;
        const Netlist n = spiceNetlist(d.design, Sweep{0.5 * f0, 1.5 * f0, 3}, d.name);
        if (!n.ok()) {
            std::cout << d.name << ": " << n.error << "\n";
            return 1;
        }
        // The netlist's elements with a single point at f0, printed to 12 digits.
        std::string text = n.text.substr(0, n.text.find(".ac "));
        char point[128];
        std::snprintf(point, sizeof point, "ac lin 1 %.17g %.17g\n", f0, f0);
        text += ".control\nset numdgt=12\n";
        text += point;
        text += "print vr(in) vi(in)\n.endc\n.end\n";
        const std::string base = dir + "/" + d.name;
        std::ofstream(base + ".cir") << text;
        // ngspice 39 crashes at start when HOME is unset: this folder is its home.
        std::string command = "HOME='" + dir;
        command += "' ngspice -b '";
        command += base;
        command += ".cir' >'";
        command += base;
        command += ".log' 2>&1";
        // Its status is not 0 in batch mode with a .control block: the values tell.
        if (std::system(command.c_str()) == -1) {
            std::cout << d.name << ": ngspice could not be run\n";
            return 1;
        }
        double vr = std::nan(""), vi = std::nan("");
        std::istringstream log(slurp(base + ".log"));
        for (std::string l; std::getline(log, l);) {
            if (l.rfind("vr(in) = ", 0) == 0) {
                vr = std::strtod(l.c_str() + 9, nullptr);
            } else if (l.rfind("vi(in) = ", 0) == 0) {
                vi = std::strtod(l.c_str() + 9, nullptr);
            }
        }
        const Complex theirs{vr, vi};
        const Complex rlc = netlistZin(n.text, *d.design.cascade, d.design.load, f0);
        const Complex medium = inputImpedance(d.design, f0);
        const double dev = std::abs(theirs - rlc) / std::abs(rlc);
        if (!std::isfinite(dev)) {
            std::cout << d.name << ": no V(in) from ngspice, see " << base << ".log\n";
            return 1;
        }
        std::printf(
            "%-14s at f0: V(in) %.12g%+.12gj, the netlist's RLC lines differ by %.3g "
            "(relative); the medium's own lines give %.12g%+.12gj, %.3g away\n",
            d.name.c_str(), theirs.real(), theirs.imag(), dev, medium.real(), medium.imag(),
            std::abs(theirs - medium) / std::abs(medium));
        worst = std::max(worst, dev);
        // Without G the line keeps the medium's loss only through R: a cable whose Zo is real
        // would lose half of it, and its input would lie about 0.2 away.
        worstMedium = std::max(worstMedium, std::abs(theirs - medium) / std::abs(medium));
    }
    if (!(worst <= 1e-9)) {
        std::cout << "FAIL: ngspice and the netlist's lines differ by " << worst << "\n";
        return 1;
    }
    if (!(worstMedium <= 0.03)) {
        std::cout << "FAIL: the netlist's lines miss the medium's by " << worstMedium << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "ngspice") {
        return runNgspice(argv[2]);
    }
    if (mode == "ngspice-lossy") {
        return runNgspiceLossy(argv[2]);
    }
    if (mode == "scikit-rf" && argc == 5) {
        return runScikitRf(argv[2], argv[3], argv[4]);
    }
    std::cerr << "usage: interop ngspice DIR | interop ngspice-lossy DIR | interop scikit-rf DIR "
                 "SCRIPT MODULES\n";
    return 2;
}
