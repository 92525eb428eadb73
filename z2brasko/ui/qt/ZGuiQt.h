// The graphical front-end: a Qt application that implements the abstract
// user interface with a stack of dialogs.  It lives in the UI thread only.
#pragma once

#include <QApplication>
#include <QFont>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "Charset.h"
#include "MouseSettingsSink.h"
#include "ZGui.h"

class QEventLoop;
class QPushButton;
class QWidget;
class ZDialog;
class ZWidget;

class ZGuiQt : public QApplication, public ZGui {
    Q_OBJECT
  public:
    // QApplication keeps a reference to the count and may reorder the
    // vector: both must outlive this object.
    // The keyboard map file is another one only in tests.
    ZGuiQt(int& argc, char** argv, std::string keyboardMap = keyboardMapFile);
    ~ZGuiQt() override;

    ZSLValue Dialog(const ZSLTerm& widgetTerm, const ZSLPath& options) override;
    ZSLValue ScreenShot(const ZSLTerm& dialogId, const ZSLValue& fileName) override;
    ZSLValue ShowDialog(const ZSLTerm& dialogId) override;
    ZSLValue HideDialog(const ZSLTerm& dialogId) override;
    ZSLValue CloseDialog(const ZSLTerm& dialogId) override;
    ZSLValue ReplaceDialog(const ZSLTerm& showId, const ZSLTerm& closeId) override;
    ZSLValue UserInput(const ZSLTerm& dialogId) override;
    ZSLValue PollInput(const ZSLTerm& dialogId, const ZSLValue& accept) override;
    ZSLValue ChangeDialog(const ZSLValue& values, const ZSLTerm& dialogId) override;
    ZSLValue QueryDialog(const ZSLTerm& dialogId) override;
    ZSLValue SetCharset(const ZSLValue& charset) override;
    ZSLValue SetKeyboard(const ZSLValue& keyboard) override;
    ZSLValue SetMouse(const ZSLValue& mouse) override;
    ZSLValue QueryWidget(const ZSLTerm& widgetId, const ZSLTerm& dialogId) override;
    ZSLValue ChangeWidget(const ZSLValue& value, const ZSLTerm& widgetId,
                          const ZSLTerm& dialogId) override;
    ZSLValue ControlWidget(const ZSLValue& command, const ZSLTerm& widgetId,
                           const ZSLTerm& dialogId) override;
    void* openButtonGroup(const ZSLValue& id) override;
    void setCurrentButtonGroup(void* group) override;
    void* currentButtonGroup() override;
    void* findButtonGroup(const ZSLValue& id, bool create) override;
    void returnNow() override;

    ZDialog* findDialog(const ZSLTerm& dialogId);
    ZDialog* currentDialog() const { return currentDialog_; }
    void forgetCurrentDialog() { currentDialog_ = nullptr; }
    void installDialogFilter(QObject* widget);
    QFont& uiFont() { return uiFont_; }
    int uiCharset() const { return uiCharset_; }
    void setMouseSettingsSink(std::unique_ptr<MouseSettingsSink> sink) {
        mouseSink_ = std::move(sink);
    }
    bool currentDialogShown() const;
    void deleteDialog(ZDialog* dialog);
    bool hasWindowManager() const { return hasWindowManager_; }
    const std::vector<ZDialog*>& dialogs() const { return dialogs_; }

    // The widget factory: the widget that `term` describes, built under
    // `parent`, or null.
    ZWidget* createWidget(QWidget* parent, const ZSLValue& term);

    static QString toQString(const std::string& text);
    static std::string fromQString(const QString& text);
    void setWaitCursor();
    void restoreCursors();

    // The builders of the terms this front-end makes itself.
    ZWidget* createDialogWidget(QWidget* parent, const ZSLTerm& term);
    ZWidget* applyFontSize(QWidget* parent, const ZSLTerm& term);
    ZWidget* applyFixedFont(QWidget* parent, const ZSLTerm& term);
    ZWidget* createPushbutton(QWidget* parent, const ZSLTerm& term);
    ZWidget* createCheckbox(QWidget* parent, const ZSLTerm& term);
    ZWidget* createRadiobutton(QWidget* parent, const ZSLTerm& term);
    ZWidget* createLabel(QWidget* parent, const ZSLTerm& term, bool heading);
    ZWidget* createRichText(QWidget* parent, const ZSLTerm& term);
    ZWidget* createImage(QWidget* parent, const ZSLTerm& term, bool zarn);
    ZWidget* createTextentry(QWidget* parent, const ZSLTerm& term, bool password);
    ZWidget* createProgressBar(QWidget* parent, const ZSLTerm& term);
    ZWidget* createBox(QWidget* parent, const ZSLTerm& term, bool horizontal);
    ZWidget* createFrame(QWidget* parent, const ZSLTerm& term);
    ZWidget* createSelectionBox(QWidget* parent, const ZSLTerm& term, bool multi);
    // The first default push button of the open dialogs, the topmost first.
    QPushButton* findDefaultButton();

  public slots:
    void close();
    void exitEventLoop();

  private:
    ZWidget* findWidgetIn(ZDialog* dialog, const ZSLTerm& widgetId);
    void moveDialog(ZDialog* dialog, bool toTop);

    bool inputReturned_ = false;
    bool hasWindowManager_ = true;
    ZDialog* currentDialog_ = nullptr;
    QSize defaultSize_;
    QFont uiFont_;
    int uiCharset_ = unicodeCharset;
    std::string keyboardMap_;
    std::unique_ptr<MouseSettingsSink> mouseSink_;
    // The last one is the topmost; the list owns them.
    std::vector<ZDialog*> dialogs_;
    std::unique_ptr<QWidget> mainWidget_;
    // The loop of the UserInput that waits now, if any.
    QEventLoop* inputLoop_ = nullptr;
};
