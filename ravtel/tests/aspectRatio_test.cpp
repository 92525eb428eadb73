// Fixing the aspect ratio: each way of fixing, the cases with nothing to
// do, and the unsupported values.
#include "aspectRatio.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList warnings;

void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
}

TEST(AspectRatio, NewPictureSizes) {
    struct Case {
        int aspect, fixar;
        QSize picture;
        std::optional<QSize> fixed;
        const char* warned;
    } cases[] = {
        {2, 0, {400, 200}, QSize(333, 250), nullptr}, // too flat: height halfway to 300
        {2, 0, {200, 400}, QSize(366, 274), nullptr}, // too tall: width halfway to 533
        {2, 0, {400, 300}, std::nullopt, nullptr},
        {1, 2, {320, 240}, QSize(320, 180), nullptr},
        {1, 1, {320, 180}, std::nullopt, nullptr},
        {2, 1, {300, 300}, QSize(400, 300), nullptr},
        {2, 2, {400, 300}, std::nullopt, nullptr},
        {0, 0, {400, 200}, std::nullopt, "main: unsupported value for aspect ratio: 0"},
        {2, 3, {400, 200}, std::nullopt, "main: Unsupported aspect ratio fix 3"},
    };
    qInstallMessageHandler(collect);
    for (const Case& c : cases) {
        warnings.clear();
        EXPECT_EQ(aspectRatioFix(c.aspect, c.fixar, c.picture), c.fixed)
            << c.aspect << " " << c.fixar << " " << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(warnings, c.warned ? QStringList{c.warned} : QStringList{});
    }
    qInstallMessageHandler(nullptr);
}

} // namespace
