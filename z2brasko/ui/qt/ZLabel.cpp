// Labels of the Qt front-end: a label never grows in height, and once its
// dialog was shown it keeps its size whatever text it gets.
#include "ZLabel.h"

#include "ZGuiQt.h"

ZLabel::ZLabel(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const QString& text, bool heading)
    : QLabel(text, parent), ZWidget(gui, id, static_cast<QWidget*>(this)) {
    hStretchable_ = true;
    QFont font = gui->uiFont();
    if (heading) {
        font.setWeight(QFont::Bold);
        font.setPointSizeF(font.pointSizeF() + 2.0);
    }
    setFont(font);
    setMargin(2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumSize(sizeHint());
    setMaximumSize(4000, sizeHint().height());
}

void ZLabel::setLabel(const ZSLValue& value) {
    setText(ZGuiQt::toQString(ZGui::getString(value, "")));
    if (!static_cast<ZGuiQt*>(gui_)->currentDialogShown()) setMinimumSize(sizeHint());
}
