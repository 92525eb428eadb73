// A scrolling view of rich text.  It opens no links and loads nothing: a
// text from a package description must not make the program read files.
#pragma once

#include <QTextBrowser>

#include "ZWidget.h"

class ZGuiQt;

class ZRichText : public QTextBrowser, public ZWidget {
  public:
    ZRichText(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& text, int width,
              int lines);

    void setLabel(const ZSLValue& value) override;
    void setKeyboardFocus() override { setFocus(); }
    QVariant loadResource(int type, const QUrl& name) override;
};
