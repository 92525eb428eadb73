// The picture size that fixes the aspect ratio, before the bars are added.
#pragma once

#include <QSize>
#include <optional>

// `aspect` 1 is 16:9, 2 is 4:3; `fixar` 0 meets halfway, 1 keeps the
// height, 2 keeps the width. Nothing when no change is due or a value is
// unsupported (warned).
std::optional<QSize> aspectRatioFix(int aspect, int fixar, QSize picture);
