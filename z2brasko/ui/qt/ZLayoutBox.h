// Layout boxes: "VBox", "HBox" and "Frame" place their children in a grid
// whose rows or columns follow the children's stretch flags.  A box with an
// id is the group of the radio buttons inside it.
#pragma once

#include <QFrame>
#include <QString>

#include "ZWidget.h"

class ZButtonGroup;
class ZGuiQt;

class ZLayoutBox : public QFrame, public ZWidget {
  public:
    ZLayoutBox(ZGuiQt* gui, const ZSLValue& id, QWidget* parent, const ZSLTerm& term,
               int firstChild, bool horizontal, bool framed);

    std::vector<ZWidget*> children() override;
    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setKeyboardFocus() override { setFocus(); }
    void setTitle(const QString& title);
    QString title() const { return title_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ZButtonGroup* group_ = nullptr;
    QString title_;
};
