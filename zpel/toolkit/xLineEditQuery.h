// The modal one-line question: a labelled field whose text can be reset
// from a defaults tag, with "OK", "Cancel", "Clear" and "Default" buttons.
#pragma once

#include <QByteArray>

#include "xDefaults.h"
#include "xDialog.h"
#include "xLineEdit.h"
#include "xPshBtnFrame.h"

// Asks for one line of text and keeps it readable after the dialog closes, since the edit line
// lives as long as the dialog. Callers run it, check the result for acceptance and then read the
// text; rejecting does not restore the earlier text.
class xLineEditQuery : public xDialog {
    Q_OBJECT
  public:
    xLineEditQuery(const xWidgetResInfo* path, QWidget* parent, const char* name, const char* tag,
                   xDefaults* defaults);
    xLineEditQuery(const xWidgetResInfo* path, const char* label, const char* text, QWidget* parent,
                   const char* name, const char* tag, xDefaults* defaults);
    ~xLineEditQuery() override;

    void setDefault();
    const char* text() { return line_->text(); }
    void setText(const char* text) { line_->setText(text); }
    xLineEdit* lineEdit() const { return line_; }
    xPshBtnFrame* buttons() const { return buttons_; }

  public slots:
    void done(int result) override;
    void reject() override;
    void accept() override;
    virtual void gotReturn();
    virtual void buttonClicked(int id);

  private:
    void initClass(const char* label, const char* text, const char* name, const char* tag,
                   xDefaults* defaults);

    xLineEdit* line_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    QByteArray tag_;
    // Not owned: the destructor leaves it alone. It must outlive the dialog's use, because
    // setDefault reads it again on each "Default" click.
    xDefaults* defaults_ = nullptr;
};
