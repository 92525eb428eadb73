// The file selection dialog: directories beside files, "File:", "Path:" and
// "Filter:" lines, "Show Hidden Files" and "File Must Exist", and "Select",
// "Filter" and "Cancel".  Relative names always resolve against the
// dialog's own directory, never the working directory.
#pragma once

#include <QByteArray>

#include "xCheckBox.h"
#include "xDialog.h"
#include "xLineEdit.h"
#include "xListBox.h"
#include "xPshBtnFrame.h"

class xFileDialog : public xDialog {
    Q_OBJECT
  public:
    xFileDialog(const xWidgetResInfo* path, const char* dir, const char* file, const char* filter,
                QWidget* parent, const char* name, bool mustExist, bool modal);
    xFileDialog(const xWidgetResInfo* path, QWidget* parent, const char* name, bool mustExist,
                bool modal);

    using xDialog::exec;
    int exec(const char* file);
    QByteArray selectedFile();
    void setShowHidden(bool on);
    void setMustExist(bool on);

    static QByteArray getOpenFileName(const xWidgetResInfo* path, const char* dir, const char* file,
                                      const char* filter, QWidget* parent = nullptr,
                                      const char* name = nullptr);
    static QByteArray getSaveFileName(const xWidgetResInfo* path, const char* dir, const char* file,
                                      const char* filter, QWidget* parent = nullptr,
                                      const char* name = nullptr);

    xLineEdit* fileLine() const { return fileLine_; }
    xLineEdit* pathLine() const { return pathLine_; }
    xLineEdit* filterLine() const { return filterLine_; }
    xListBox* directoryList() const { return dirList_; }
    xListBox* fileList() const { return fileList_; }
    xCheckBox* hiddenBox() const { return hiddenBox_; }
    xCheckBox* mustExistBox() const { return mustExistBox_; }
    xPshBtnFrame* buttonRow() const { return buttons_; }

  public slots:
    void moveToDirectory(const char* name);
    void moveToDirectory(int i);
    void haveSelection();
    void haveSelection(int i);
    void haveHighlight(int i);
    void haveButton(int id);
    void setFilter();
    void newPath();
    void toggleHidden();

  signals:
    void fileSelected(const char* file);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build(const char* dir, const char* file, const char* filter, bool mustExist);
    void refill();
    // A name against the dialog's directory, "." and ".." taken out.
    QByteArray resolved(const QByteArray& name) const;
    // The File line's name: the listed name as its bytes while the line
    // still shows it, else what the user typed.
    QByteArray chosenName() const;
    void pick(const QByteArray& name);
    static QByteArray runStatic(const xWidgetResInfo* path, const char* dir, const char* file,
                                const char* filter, QWidget* parent, const char* name,
                                bool mustExist, const char* caption);

    xWidgetResInfo path_;
    xLineEdit *fileLine_ = nullptr, *pathLine_ = nullptr, *filterLine_ = nullptr;
    xFrame* listRow_ = nullptr;
    xFrame* options_ = nullptr;
    xListBox *dirList_ = nullptr, *fileList_ = nullptr;
    xCheckBox *hiddenBox_ = nullptr, *mustExistBox_ = nullptr;
    xPshBtnFrame* buttons_ = nullptr;
    // The directory, the filter and the names listed are bytes as the file
    // system has them: a name that is no UTF-8 is listed and given back.
    QByteArray dir_, filter_;
    bool hidden_ = false;
    QByteArray picked_, pickedShown_;
    // A name the caller gave stays in the File line until the user picks a
    // listed file: the highlight the list gets by itself does not replace it.
    bool keepPreset_ = false;
};
