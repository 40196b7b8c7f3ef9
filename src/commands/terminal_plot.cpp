#include "commands/terminal_plot.h"

#include "frontend/terminal_picture.h"

namespace mivok::commands {

std::string terminalPicture(const std::vector<plot::PlotDesign>& designs, double referenceOhm) {
    std::vector<frontend::TitledPicture> pictures;
    for (const plot::PlotDesign& d : designs) {
        plot::Pixels pixels = plot::renderPixels({d}, referenceOhm, frontend::terminalPictureWidth,
                                                 frontend::terminalPictureHeight);
        pictures.push_back({d.title, {pixels.width, pixels.height, std::move(pixels.rgba)}});
    }
    return frontend::terminalPictures(pictures);
}

}  // namespace mivok::commands
