// contact_sheets: tiles the generated images of each catalogue folder into a few large pictures, so the whole
// art set can be looked over at once.
//
//   contact_sheets <manifest.tsv> <gfx folder> <output folder>
//
// One picture per top folder of the catalogue (gui, scenes, monster, classes...; images at the top level go
// into "top"), split into pages of at most 80 images. Each cell shows an image's first frames (up to four of
// its first row) on a checkerboard that shows its transparency, scaled up by whole steps when small and down
// when large, with the image's name under it.

#include "art/Canvas.h"
#include "art/Manifest.h"

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace art;

namespace {

// Reads the manifest, groups its entries by the first part of their names, and paints each group
// page by page onto a Canvas that is then copied into an sf::Image and saved. main owns the
// entries and the page loop, while thumbnail fills the picture area of one cell and relies on main
// for the cell's corner and an already loaded image. The sizes here depend on each other: the 248
// by 112 picture area must fit inside the 256 by 136 cell and leave room at the bottom for the
// label. A full page has ten rows of eight cells, 2048 by 1360 pixels.
constexpr int CELL_W = 256, CELL_H = 136, THUMB_W = 248, THUMB_H = 112, COLUMNS = 8, PER_PAGE = 80;

void thumbnail(Canvas& page, const sf::Image& img, const Entry& it, int x0, int y0)
{
    // Without a column count the sheet is one row of all its frames, the same reading gen_art uses
    // when it lays the sheet out.
    const int cols = it.cols > 0 ? it.cols : it.frames;
    const int shown = std::min({ 4, it.frames, cols });
    const int fw = std::min(it.fw, static_cast<int>(img.getSize().x)), fh = std::min(it.fh, static_cast<int>(img.getSize().y));
    const int srcW = shown * fw + (shown - 1) * 2; // two pixels between frames
    float scale = std::min(static_cast<float>(THUMB_W) / static_cast<float>(srcW), static_cast<float>(THUMB_H) / static_cast<float>(fh));
    // Whole steps keep every source pixel the same size. Four frames of 16 by 16 give srcW 70, so
    // 248 / 70 = 3.54 becomes 3 and the strip is drawn 210 by 48. Below 1 the fraction stays, or
    // the scale would become 0.
    if (scale >= 1)
        scale = std::min(6.0f, std::floor(scale));
    const int dw = std::max(1, static_cast<int>(static_cast<float>(srcW) * scale)),
              dh = std::max(1, static_cast<int>(static_cast<float>(fh) * scale));
    const int ox = x0 + (THUMB_W - dw) / 2 + 4, oy = y0 + (THUMB_H - dh) / 2 + 2;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int sx = static_cast<int>(static_cast<float>(x) / scale), sy = static_cast<int>(static_cast<float>(y) / scale);
            // Each frame takes fw + 2 source columns, the last two being the gap. With fw 16,
            // column 35 gives frame 1 and fx 17, which is gap, and column 36 starts frame 2.
            const int frame = sx / (fw + 2), fx = sx % (fw + 2);
            // The squares are counted in page pixels, so they stay 6 wide at any scale.
            const Rgba check = ((x / 6 + y / 6) % 2) ? rgb(150, 150, 160) : rgb(110, 110, 120);
            if (fx >= fw || frame >= shown) {
                page.set(ox + x, oy + y, rgb(40, 20, 60));
                continue;
            }
            const sf::Color c = img.getPixel(static_cast<unsigned>(frame * fw + fx), static_cast<unsigned>(std::min(sy, fh - 1)));
            page.set(ox + x, oy + y, mix(check, rgb(c.r, c.g, c.b), c.a / 255.0f));
        }
}

} // namespace

// Returns 2 for wrong arguments and 1 for any failure, including a single image that could not be
// loaded.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: contact_sheets <manifest.tsv> <gfx folder> <output folder>\n";
        return 2;
    }
    std::vector<Entry> items;
    std::string err;
    if (!readManifest(argv[1], items, err)) {
        std::cerr << "contact_sheets: " << err << "\n";
        return 1;
    }
    if (items.empty()) {
        std::cerr << "contact_sheets: no images in " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path gfx = argv[2], out = argv[3];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The lists point into items, so items must not grow or be reordered from here on.
    std::map<std::string, std::vector<const Entry*>> folders;
    for (const Entry& it : items) {
        const auto slash = it.name.find('/');
        folders[slash == std::string::npos ? "top" : it.name.substr(0, slash)].push_back(&it);
    }
    int written = 0, missing = 0;
    for (const auto& [folder, list] : folders) {
        // Rounds up: 170 images make three pages, the last with 10 images in two rows.
        const int pages = (static_cast<int>(list.size()) + PER_PAGE - 1) / PER_PAGE;
        for (int p = 0; p < pages; ++p) {
            const int first = p * PER_PAGE, count = std::min(PER_PAGE, static_cast<int>(list.size()) - first);
            const int rows = (count + COLUMNS - 1) / COLUMNS;
            Canvas page(COLUMNS * CELL_W, rows * CELL_H);
            page.unclip();
            page.rect(0, 0, page.w(), page.h(), rgb(24, 20, 32));
            for (int i = 0; i < count; ++i) {
                const Entry& it = *list[static_cast<size_t>(first + i)];
                const int x0 = (i % COLUMNS) * CELL_W, y0 = (i / COLUMNS) * CELL_H;
                page.frame(x0, y0, CELL_W, CELL_H, rgb(60, 54, 76));
                sf::Image img;
                // An unreadable image leaves a red block in its cell and is counted, and the run
                // goes on.
                if (img.loadFromFile((gfx / it.name).string()))
                    thumbnail(page, img, it, x0, y0);
                else
                    ++missing, page.rect(x0 + 4, y0 + 4, THUMB_W, THUMB_H, rgb(160, 30, 40));
                std::string label = it.name.substr(folder == "top" ? 0 : folder.size() + 1);
                // Drops a four-character extension such as .png.
                label = label.substr(0, label.size() - 4);
                const int maxChars = (CELL_W - 6) / 4;
                // Keeps the end of a long name: at most 62 characters, so one of 70 loses its
                // first 8.
                if (static_cast<int>(label.size()) > maxChars)
                    label = label.substr(label.size() - static_cast<size_t>(maxChars));
                tinyText(page, x0 + 3, y0 + CELL_H - 9, label, rgb(235, 230, 210));
            }
            sf::Image shot;
            shot.create(static_cast<unsigned>(page.w()), static_cast<unsigned>(page.h()));
            for (int y = 0; y < page.h(); ++y)
                for (int x = 0; x < page.w(); ++x) {
                    const Rgba c = page.pixels()[static_cast<size_t>(y * page.w() + x)];
                    shot.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), sf::Color(c.r, c.g, c.b));
                }
            const std::string file = folder + (pages > 1 ? "-" + std::to_string(p + 1) : "") + ".png";
            if (!shot.saveToFile((out / file).string())) {
                std::cerr << "contact_sheets: cannot write " << (out / file).string() << "\n";
                return 1;
            }
            ++written;
        }
    }
    std::cout << "contact_sheets: " << written << " pictures in " << out.string() << " (" << missing
              << " images missing)\n";
    return missing ? 1 : 0;
}
