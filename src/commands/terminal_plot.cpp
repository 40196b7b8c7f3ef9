#include "commands/terminal_plot.h"

#include <cmath>

#include "frontend/terminal_picture.h"

namespace mivok::commands {

namespace {

frontend::Rgb bytes(plot::Rgb c) {
    const auto part = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return {part(c.r), part(c.g), part(c.b)};
}

std::vector<frontend::CaptionLine> captionOf(const plot::PlotDesign& d, double referenceOhm) {
    std::vector<frontend::CaptionLine> lines;
    for (const plot::CaptionLine& line : plot::caption(d, referenceOhm)) {
        frontend::CaptionLine& out = lines.emplace_back();
        for (const plot::CaptionItem& item : line) {
            out.push_back(
                {item.mark ? std::optional(bytes(*item.mark)) : std::nullopt, item.dot, item.text});
        }
    }
    return lines;
}

}  // namespace

std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm) {
    const frontend::PictureTerminal terminal = frontend::pictureTerminal();
    std::vector<frontend::CaptionedPicture> pictures;
    for (const plot::PlotDesign& d : designs) {
        std::vector<frontend::CaptionLine> caption = captionOf(d, referenceOhm);
        const frontend::PictureRequest asked = frontend::pictureRequest(terminal, caption);
        plot::Pixels pixels = plot::terminalPicture(d, referenceOhm, asked.width, asked.height,
                                                    asked.colours, asked.labels);
        pictures.push_back(
            {{pixels.width, pixels.height, std::move(pixels.rgba)}, std::move(caption)});
    }
    return frontend::terminalPictures(terminal, pictures);
}

}  // namespace mivok::commands
