// The modal one-button message box, under the root path whatever its parent:
// the button, Enter and Return answer 1, Escape 0.
#pragma once

#include "xDialog.h"
#include "xLabel.h"
#include "xPshBtnFrame.h"

class QShortcut;

class xMessageBox : public xDialog {
    Q_OBJECT
  public:
    // caption null: "Message"; button text null: one button "Yes" (id 1).
    xMessageBox(const char* caption, const char* text, const char* buttonText = nullptr,
                QWidget* parent = nullptr, const char* name = nullptr);
    ~xMessageBox() override;

    // Builds a box, runs it modally, deletes it and returns the result.
    static int message(const char* caption, const char* text, const char* buttonText = nullptr,
                       QWidget* parent = nullptr, const char* name = nullptr);

    xLabel* label() const { return label_; }
    xPshBtnFrame* buttonRow() const { return row_; }

  public slots:
    void gotButton(int id);
    void gotEscape();
    void gotEnter();

  private:
    xLabel* label_ = nullptr;
    xPshBtnFrame* row_ = nullptr;
};
