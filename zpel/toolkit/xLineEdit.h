// A labelled edit line: a label above (or beside) an edit field in a frame.
#pragma once

#include <QLabel>

#include "xEdit.h"
#include "xFrame.h"

class xLineEdit : public xFrame {
    Q_OBJECT
  public:
    // name is the object name and the label's text; layout 0 puts the label
    // above the field, nonzero beside it.
    xLineEdit(const xWidgetResInfo* path, QWidget* parent = nullptr, const char* name = nullptr,
              int layout = 0);
    ~xLineEdit() override;

    void setLabel(const char* text);
    QByteArray label() const;
    void setWidth(int n);
    int width() const { return width_; }
    const char* text() { return edit_->text(); }
    void setText(const char* text) { edit_->setText(text); }
    xEdit* edit() const { return edit_; }
    QLabel* labelWidget() const { return label_; }

    virtual void setEnabled(bool enabled);
    virtual void fitFrame(QSize* size);
    using xFrame::fitFrame;

  public slots:
    virtual void gotReturn();
    virtual void gotEscape();

  signals:
    void returnPressed();
    void escapePressed();
    void tabPressed();

  private:
    xWidgetResInfo path_;
    xWidgetResInfo editPath_;
    xEdit* edit_ = nullptr;
    QLabel* label_ = nullptr;
    int width_ = 9;
};
