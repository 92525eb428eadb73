// The two built-in pictures: the tall product picture and the wide banner.
#pragma once

#include <QLabel>

#include "ZWidget.h"

class ZGuiQt;

class ZImage : public QLabel, public ZWidget {
  public:
    enum Picture { Zarn, Velk };
    ZImage(ZGuiQt* gui, const ZSLValue& id, Picture picture, QWidget* parent);

    // The picture's pixmap, made on first use and kept until the program ends.
    static const QPixmap& pixmap(Picture picture);
};
