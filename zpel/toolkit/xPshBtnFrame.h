// A frame holding a line of id buttons; their clicks come out as the
// frame's own clicked(id).
#pragma once

#include "compat/xPtrList.h"
#include "xFrame.h"
#include "xPshBtn.h"

class xPshBtnFrame : public xFrame {
    Q_OBJECT
  public:
    // Starts as a column with the frame's defaults; rows set orientation 1.
    xPshBtnFrame(const xWidgetResInfo* path, QWidget* parent, const char* name, bool autoDelete);
    ~xPshBtnFrame() override;

    xPshBtn* addButton(const char* text, int id);
    void addButton(xPshBtn* button);
    void addButton(xPshBtn* button, int id);
    void removeButton(int id);

    const xPtrList<xPshBtn>& buttons() const { return buttons_; }

  public slots:
    void buttonClicked(int id);

  signals:
    void clicked(int id);

  private:
    xWidgetResInfo path_;
    xPtrList<xPshBtn> buttons_;
};
