// The band model against other tools: `interop ngspice DIR` runs the designs' netlists in ngspice
// and compares V(in) with the sweep; `interop scikit-rf DIR SCRIPT MODULES` writes the designs'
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

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "ngspice") {
        return runNgspice(argv[2]);
    }
    if (mode == "scikit-rf" && argc == 5) {
        return runScikitRf(argv[2], argv[3], argv[4]);
    }
    std::cerr << "usage: interop ngspice DIR | interop scikit-rf DIR SCRIPT MODULES\n";
    return 2;
}
