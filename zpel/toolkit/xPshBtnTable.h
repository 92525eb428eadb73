// Id buttons in a near-square grid of equal-sized columns, built from
// templates that are never shown themselves.
#pragma once

#include "compat/xPtrList.h"
#include "xFrame.h"
#include "xPshBtn.h"
#include "xPshBtnFrame.h"

class xPshBtnTable : public xFrame {
    Q_OBJECT
  public:
    xPshBtnTable(const xWidgetResInfo* path, QWidget* parent, const char* name = nullptr);
    ~xPshBtnTable() override;

    xPshBtn* addButton(const char* text, int id);
    void addButton(xPshBtn* button);
    void addButton(xPshBtn* button, int id);
    void removeButton(int id);

    // Builds the visible grid; 0 chooses the number of columns.  A given
    // number shows templates-count / columns buttons per column and no rest.
    void arrangeButtons(int columns);

    const xPtrList<xPshBtnFrame>& columns() const { return columns_; }

  public slots:
    void buttonClicked(int id);

  signals:
    void clicked(int id);

  private:
    xWidgetResInfo path_;
    xWidgetResInfo columnPath_;
    xPtrList<xPshBtn> templates_;
    xPtrList<xPshBtnFrame> columns_;
};
