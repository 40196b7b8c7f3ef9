// The media's numbers for the scikit-rf checks.
//   media_oracle TABLE.csv   for each row (substrate, er, h, zo, f, ...): the width of the
//                            quasi-static Zo and the effective permittivity at f, "W,eeff"
//   media_oracle lines       reads "kind args... f length zl_re zl_im" lines on standard input
//                            and prints "zin_re,zin_im" for each (see skrf_lines.py)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "media/lossy.h"
#include "media/physical.h"

using namespace mivok::media;

namespace {

int table(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string name;
        std::string field;
        double values[4] = {};
        std::getline(row, name, ',');
        for (double& v : values) {
            std::getline(row, field, ',');
            v = std::stod(field);
        }
        Medium m;
        m.er = values[0];
        m.h = values[1];
        const Synthesis s = synthesiseWidth(m, values[2], values[3], ZoBasis::quasiStatic);
        if (!s.ok()) {
            std::cerr << s.refusal << '\n';
            return 1;
        }
        std::printf("%.12g,%.12g\n", s.width, atFrequency(m, s.width, values[3]).eeff);
    }
    return 0;
}

// "rlgc R L G C f length zl_re zl_im" or "cable zo vf k1 k2 f length zl_re zl_im"
int lines() {
    std::string kind;
    while (std::cin >> kind) {
        Propagation p;
        double f = 0;
        if (kind == "rlgc") {
            double r = 0, l = 0, g = 0, c = 0;
            std::cin >> r >> l >> g >> c >> f;
            p = rlgcLine(r, l, g, c, f);
        } else {
            Medium m;
            m.kind = MediumKind::cable;
            std::cin >> m.zo >> m.vf >> m.k1 >> m.k2 >> f;
            p = propagation(m, 0, f);
        }
        double length = 0, re = 0, im = 0;
        std::cin >> length >> re >> im;
        const Port in = throughLine(p, length, Port::impedance({re, im}));
        const Complex z = in.v / in.i;
        std::printf("%.17g,%.17g\n", z.real(), z.imag());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "lines") {
        return lines();
    }
    if (argc == 2) {
        return table(argv[1]);
    }
    std::cerr << "usage: media_oracle TABLE.csv | media_oracle lines\n";
    return 2;
}
