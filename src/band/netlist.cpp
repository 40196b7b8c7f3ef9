#include "band/netlist.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "media/lossy.h"
#include "text/numbers.h"

namespace mivok::band {

namespace {

// The shortest decimal that reads back as the same double, always with a plain exponent: SPICE
// would read a suffix such as M as milli.
std::string number(double v) { return text::shortestText(v); }

// One LTRA element between (a, 0) and (b, 0) and its model, with G = 0: R (Ohm/m), L (H/m) and
// C (F/m) over `length` m.
void ltraLine(std::string& out, std::string_view name, std::string_view a, std::string_view b,
              double r, double l, double c, double length) {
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
    out += " LTRA R=" + number(r) + " G=0 L=" + number(l) + " C=" + number(c) +
           " LEN=" + number(length) + "\n";
}

// A lossless line as one LTRA element of unit length: L = Zo TD, C = TD / Zo with TD the delay
// of the length at f0.
void ltra(std::string& out, std::string_view name, std::string_view a, std::string_view b,
          double zo, double degrees, double f0Hz) {
    const double td = degrees / (360 * f0Hz);
    ltraLine(out, name, a, b, 0, zo * td, td / zo, 1);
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

// A physical element's LTRA: R, L and C per metre of the medium's line at f0, over its length.
// LTRA refuses G != 0, so a lossy medium's G is carried in R as G |Zo|^2, which keeps the line's
// attenuation at f0 to first order in the loss (a cable with a real Zo has half its loss in G:
// left out, the netlist's line would lose half as much); said so in a comment. With everything
// fixed at its f0 value, the line holds at f0 only.
std::string physicalLtra(std::string& out, std::string_view name, std::string_view a,
                         std::string_view b, const PhysicalLine& p, double f0Hz) {
    const media::Propagation prop = media::propagation(p.medium, p.width, f0Hz);
    const double w = 2 * std::numbers::pi * f0Hz;
    const Complex series = prop.gamma * prop.zo;  // R + j w L
    const Complex shunt = prop.gamma / prop.zo;   // G + j w C
    const bool lossy = p.medium.lossy();
    const double g = lossy ? shunt.real() : 0;
    const double r = lossy ? series.real() + g * std::norm(prop.zo) : 0;
    const double l = series.imag() / w;
    const double c = shunt.imag() / w;
    if (!(std::isfinite(r) && r >= 0 && std::isfinite(l) && l > 0 && std::isfinite(c) && c > 0 &&
          std::isfinite(g))) {
        return "a line of the medium without a defined R, L and C at f0 has no netlist form";
    }
    out += "* ";
    out += name;
    if (lossy) {
        out += ": R, L and C per metre of the medium at f0, its G = " + number(g) +
               " S/m carried in R as G |Zo|^2 since LTRA refuses G other than 0: the loss holds at "
               "f0 to first order, the line at f0 only\n";
    } else {
        out += ": L and C per metre of the medium at f0: exact at f0 only\n";
    }
    ltraLine(out, name, a, b, r, l, c, p.lengthM);
    return {};
}

// Why an element has no netlist form, or nothing.
std::string elementError(const Element& e) {
    if (e.physical) {
        return std::isfinite(e.physical->lengthM) && e.physical->lengthM >= 0
                   ? ""
                   : "a line or stub of negative length has no netlist form";
    }
    if (!(e.deg >= 0) || !std::isfinite(e.deg)) {
        return "a line or stub of negative length has no netlist form";
    }
    if (!(e.zo > 0) || !std::isfinite(e.zo)) {
        return "a line or stub without a positive impedance has no netlist form";
    }
    return {};
}

bool noLength(const Element& e) { return e.physical ? e.physical->lengthM == 0 : e.deg == 0; }

// One element of a cascade between `a` and `b` (a stub: between `a` and ground, its far end
// `b`), named `name`.
std::string cascadeElement(std::string& out, const Element& e, const std::string& name,
                           std::string_view a, std::string_view b, double f0Hz) {
    if (noLength(e)) {
        if (e.kind == ElementKind::line) {
            element(out, "V" + name, a, b, 0);
        } else if (e.kind == ElementKind::shortedStub) {
            element(out, "V" + name, a, "0", 0);
        }
        return {};
    }
    if (e.physical) {
        return physicalLtra(out, name, a, b, *e.physical, f0Hz);
    }
    ltra(out, name, a, b, e.zo, e.deg, f0Hz);
    return {};
}

// The cascade from node `in` to node `load`: the lines in series through nodes n1, n2, ...,
// each stub from its node to ground.
std::string cascadeElements(std::string& out, const Cascade& c) {
    std::size_t lastLine = c.elements.size();
    for (std::size_t k = 0; k < c.elements.size(); ++k) {
        if (c.elements[k].kind == ElementKind::line) {
            lastLine = k;
        }
    }
    if (lastLine == c.elements.size()) {
        element(out, "Vlink", "in", "load", 0);  // stubs alone: the input is the load's node
    }
    std::string node = lastLine == c.elements.size() ? "load" : "in";
    for (std::size_t k = 0; k < c.elements.size(); ++k) {
        const Element& e = c.elements[k];
        const std::string index = std::to_string(k + 1);
        std::string error;
        if (e.kind == ElementKind::line) {
            const std::string next = k == lastLine ? "load" : "n" + index;
            error = cascadeElement(out, e, "line" + index, node, next, c.f0Hz);
            node = next;
        } else {
            const std::string end =
                e.kind == ElementKind::openStub ? "stubend" + index : std::string("0");
            error = cascadeElement(out, e, "stub" + index, node, end, c.f0Hz);
        }
        if (!error.empty()) {
            return error;
        }
    }
    return {};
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
    if (design.cascade) {
        for (const Element& e : design.cascade->elements) {
            if (e.kind == ElementKind::shortedStub) {
                return true;
            }
        }
    } else {
        const std::optional<Stub>& stub = design.transformer.stub;
        if (stub && stub->kind == StubKind::shorted) {
            return true;
        }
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
    const double f0Hz = designF0Hz(design);
    if (!(f0Hz > 0) || !std::isfinite(f0Hz)) {
        n.error = "the netlist needs a positive design frequency";
        return n;
    }
    if (design.cascade) {
        for (const Element& e : design.cascade->elements) {
            if (n.error.empty()) {
                n.error = elementError(e);
            }
        }
    } else if (!(t.line.bo >= 0) || (t.stub && !(t.stub->bs >= 0))) {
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
    if (design.cascade) {
        n.error = cascadeElements(out, *design.cascade);
    } else {
        const bool atInput = t.stub && t.stub->at == StubAt::input;
        if (atInput) {
            stub(out, *t.stub, "in", t.f0Hz);
        }
        line(out, t.line, "in", "load", t.f0Hz);
        if (t.stub && !atInput) {
            stub(out, *t.stub, "load", t.f0Hz);
        }
    }
    if (n.ok()) {
        n.error = loadElements(out, design.load);
    }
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
