// Rich text of the Qt front-end, sized in lines and characters of its font.
#include "ZRichText.h"

#include <QScrollBar>

#include "ZGuiQt.h"

// Shows read-only rich text whose size limits come from the font's metrics, so the font is set
// before anything is measured. A given width or line count fixes that direction; zero leaves a
// minimum and lets it stretch.
ZRichText::ZRichText(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& text,
                     int width, int lines)
    : QTextBrowser(parent), ZWidget(gui, id, static_cast<QWidget*>(this)) {
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
    setFont(gui->uiFont());
    document()->setDocumentMargin(2);
    // The empty tag pair gives setText, which guesses the format, some markup to find in text
    // without tags.
    setText(text + "<b></b>");
    QFontMetrics metrics(font());
    QSize least(0, 0), most(4000, 4000);
    if (lines != 0) {
        // One line is added to the count: 5 lines reserve 6 line spacings, and the equal maximum
        // below keeps that height fixed.
        least.setHeight((lines + 1) * metrics.lineSpacing());
        most.setHeight(least.height());
    } else {
        least.setHeight(3 * metrics.lineSpacing());
        vStretchable_ = true;
    }
    if (width != 0) {
        least.setWidth((width + 1) * metrics.maxWidth());
        most.setWidth(least.width());
    } else {
        least.setWidth(15 * metrics.maxWidth());
        hStretchable_ = true;
    }
    QPalette paper = palette();
    paper.setBrush(QPalette::Base, QBrush(QColor(234, 234, 234)));
    setPalette(paper);
    setMinimumSize(least);
    setMaximumSize(most);
    resize(sizeHint());
}

void ZRichText::setLabel(const ZSLValue& value) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    setText(ZGuiQt::toQString(ZGui::getString(value, "")));
}

QVariant ZRichText::loadResource(int, const QUrl&) {
    return QVariant();
}
