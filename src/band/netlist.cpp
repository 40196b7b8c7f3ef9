#include "band/netlist.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "text/numbers.h"

namespace mivok::band {

namespace {

// The shortest decimal that reads back as the same double, always with a plain exponent: SPICE
// would read a suffix such as M as milli.
std::string number(double v) { return text::shortestText(v); }

// One lossless LTRA element between (a, 0) and (b, 0) and its model: L = Zo TD, C = TD / Zo with
// TD the delay of the length at f0.
void ltra(std::string& out, std::string_view name, std::string_view a, std::string_view b,
          double zo, double degrees, double f0Hz) {
    const double td = degrees / (360 * f0Hz);
    out += "O";
    out += name;
    out += " ";
    out += a;
    out += " 0 ";
    out += b;
    out += " 0 m";
    out += name;
    out += "\n.model m";
    out += name;
    out += " LTRA R=0 G=0 L=" + number(zo * td) + " C=" + number(td / zo) + " LEN=1\n";
}

void element(std::string& out, std::string_view name, std::string_view a, std::string_view b,
             double value) {
    out += name;
    out += " ";
    out += a;
    out += " ";
    out += b;
    out += " " + number(value) + "\n";
}

// The line from `a` to `b`; a line of no length is a direct connection, which LTRA cannot
// express (its L and C would be 0), written as a source of 0 V.
void line(std::string& out, const Line& l, std::string_view a, std::string_view b, double f0Hz) {
    if (l.bo == 0) {
        element(out, "Vline", a, b, 0);
    } else {
        ltra(out, "line", a, b, l.zo, l.bo, f0Hz);
    }
}

// The stub between `node` and ground: an LTRA whose far end is left open or tied to ground. A
// stub of no length is nothing when open and a short when shorted.
void stub(std::string& out, const Stub& s, std::string_view node, double f0Hz) {
    if (s.bs == 0) {
        if (s.kind == StubKind::shorted) {
            element(out, "Vstub", node, "0", 0);
        }
        return;
    }
    ltra(out, "stub", node, s.kind == StubKind::open ? "stubend" : "0", s.zs, s.bs, f0Hz);
}

// The load between node `load` and ground, as the elements of its model.
std::string loadElements(std::string& out, const Load& load) {
    const double r = load.resistance();
    const double x = load.element();
    if (!std::isfinite(r) && !(load.kind() == Load::Kind::parallelCapacitor && r > 0)) {
        return "a load with an infinite or undefined resistance has no netlist form";
    }
    if (!std::isfinite(x)) {
        return "a load element with an infinite value has no netlist form";
    }
    switch (load.kind()) {
    case Load::Kind::resistor:
        if (r == 0) {
            element(out, "Vload", "load", "0", 0);  // a short circuit
        } else {
            element(out, "Rload", "load", "0", r);
        }
        break;
    case Load::Kind::seriesInductor:
    case Load::Kind::seriesCapacitor: {
        const char* name = load.kind() == Load::Kind::seriesInductor ? "Lload" : "Cload";
        if (r == 0) {
            element(out, name, "load", "0", x);
        } else {
            element(out, "Rload", "load", "lr", r);
            element(out, name, "lr", "0", x);
        }
        break;
    }
    case Load::Kind::parallelCapacitor:
        if (r == 0) {
            element(out, "Vload", "load", "0", 0);
            break;
        }
        if (std::isfinite(r)) {
            element(out, "Rload", "load", "0", r);
        }
        if (x != 0) {
            element(out, "Cload", "load", "0", x);
        }
        break;
    case Load::Kind::tabulated: return "a tabulated load has no netlist form";
    }
    return {};
}

// Whether node `in` reaches ground at DC. A lossless LTRA joins its two ends at DC, so every node
// of the netlist is one at DC: grounded by a shorted stub or by a load that passes DC.
bool dcPathToGround(const Design& design) {
    const std::optional<Stub>& stub = design.transformer.stub;
    if (stub && stub->kind == StubKind::shorted) {
        return true;
    }
    switch (design.load.kind()) {
    case Load::Kind::resistor:
    case Load::Kind::seriesInductor: return true;
    case Load::Kind::parallelCapacitor: return std::isfinite(design.load.resistance());
    case Load::Kind::seriesCapacitor:
    case Load::Kind::tabulated: return false;
    }
    return false;
}

}  // namespace

Netlist spiceNetlist(const Design& design, const Sweep& sweep, std::string_view title) {
    const Transformer& t = design.transformer;
    Netlist n;
    if (!design.load.lumped()) {
        n.error = "a tabulated load has no netlist form";
        return n;
    }
    if (!(t.f0Hz > 0) || !std::isfinite(t.f0Hz)) {
        n.error = "the netlist needs a positive design frequency";
        return n;
    }
    if (!(t.line.bo >= 0) || (t.stub && !(t.stub->bs >= 0))) {
        n.error = "a line or stub of negative length has no netlist form";
    } else if (!(t.line.zo > 0) || (t.stub && !(t.stub->zs > 0))) {
        n.error = "a line or stub without a positive impedance has no netlist form";
    }
    if (!n.ok()) {
        return n;
    }

    std::string& out = n.text;
    out += title;
    out += "\nIin 0 in AC 1\n";
    const bool atInput = t.stub && t.stub->at == StubAt::input;
    if (atInput) {
        stub(out, *t.stub, "in", t.f0Hz);
    }
    line(out, t.line, "in", "load", t.f0Hz);
    if (t.stub && !atInput) {
        stub(out, *t.stub, "load", t.f0Hz);
    }
    n.error = loadElements(out, design.load);
    if (!n.ok()) {
        out.clear();
        return n;
    }
    // Without a DC path the operating point before the AC analysis has a singular matrix, which
    // ngspice reports at length while it steps gmin; 1 TOhm to ground gives it one and changes
    // the input impedance by |Zin| / 1 TOhm relative.
    if (!dcPathToGround(design)) {
        element(out, "Rdc", "in", "0", 1e12);
    }
    out += ".ac lin " + std::to_string(sweep.points) + " " + number(sweep.startHz) + " " +
           number(sweep.stopHz) + "\n";
    out += ".print ac real(v(in)) imag(v(in))\n.end\n";
    return n;
}

}  // namespace mivok::band
