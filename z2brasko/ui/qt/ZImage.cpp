// The built-in pictures are our own artwork, drawn as XPM text (two
// characters per pixel) the first time each is asked for.
#include "ZImage.h"

#include <QCoreApplication>
#include <QPixmap>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZGuiQt.h"

namespace {
struct Artwork {
    int width, height, colours;
    // Colour k of the palette and the colour index of a pixel.
    QColor (*colour)(int k, int colours);
    int (*pixel)(int x, int y, int width, int height, int colours);
};

// A tall picture: a night-blue sky fading to a warm horizon, with a pale
// disc low in it.
QColor zarnColour(int k, int colours) {
    double t = double(k) / (colours - 1);
    return QColor::fromRgbF(0.10 + 0.85 * t * t, 0.12 + 0.55 * t, 0.35 + 0.30 * (1 - t));
}
int zarnPixel(int x, int y, int width, int height, int colours) {
    double dx = x - width / 2.0, dy = y - height * 0.72;
    double level = double(y) / (height - 1);
    if (dx * dx + dy * dy < (width * 0.3) * (width * 0.3)) level = 1.0 - level * 0.15;
    return std::min(colours - 1, std::max(0, int(std::lround(level * (colours - 1)))));
}

// A wide banner: diagonal bands of green and grey.
QColor velkColour(int k, int colours) {
    double t = double(k) / (colours - 1);
    return QColor::fromRgbF(0.2 + 0.6 * t, 0.45 + 0.5 * t, 0.25 + 0.25 * std::sin(t * 3.14159));
}
int velkPixel(int x, int y, int width, int height, int colours) {
    int band = (x + 3 * y) % (width / 2);
    // NOLINTNEXTLINE(bugprone-integer-division): a whole number of bands
    double level = double(band) / (width / 2 - 1) * 0.8 + double(y) / (height - 1) * 0.2;
    return std::min(colours - 1, int(level * (colours - 1) + 0.5));
}

const Artwork artworks[] = {{143, 470, 255, zarnColour, zarnPixel},
                            {639, 70, 242, velkColour, velkPixel}};

std::string code(int k) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    return {digits[k / 64], digits[k % 64]};
}

QPixmap draw(const Artwork& art) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(art.width) + " " + std::to_string(art.height) + " " +
                    std::to_string(art.colours) + " 2");
    for (int k = 0; k < art.colours; ++k)
        lines.push_back(code(k) + " c " + art.colour(k, art.colours).name().toStdString());
    for (int y = 0; y < art.height; ++y) {
        std::string row;
        for (int x = 0; x < art.width; ++x)
            row += code(art.pixel(x, y, art.width, art.height, art.colours));
        lines.push_back(row);
    }
    std::vector<const char*> xpm;
    for (const std::string& l : lines)
        xpm.push_back(l.c_str());
    return QPixmap(xpm.data());
}
} // namespace

namespace {
// Pixmaps must go while the application still lives.
std::unique_ptr<QPixmap> made[2];
void release() {
    for (auto& p : made)
        p.reset();
}
} // namespace

const QPixmap& ZImage::pixmap(Picture picture) {
    if (!made[0] && !made[1]) qAddPostRoutine(release);
    if (!made[picture]) made[picture] = std::make_unique<QPixmap>(draw(artworks[picture]));
    return *made[picture];
}

ZImage::ZImage(ZGuiQt* gui, const ZSLValue& id, Picture picture, QWidget* parent)
    : QLabel(parent), ZWidget(gui, id, static_cast<QWidget*>(this)) {
    setPixmap(pixmap(picture));
}
