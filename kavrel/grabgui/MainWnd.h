// The grabber's main window: the settings dialog, the presets, saving and
// restoring the settings, and the runs it starts.
#pragma once

#include "MainWndSettings.h"

#include <KConfig>
#include <QFrame>
#include <QPushButton>

class MainWndData : public QFrame {
    Q_OBJECT
  public:
    explicit MainWndData(QWidget* parent = nullptr, const char* name = nullptr);

    MainWndSettings* SettingsTab;
    QPushButton* RunButton;

  public slots:
    virtual void runConv() {}
    virtual void runTimer() {}
    virtual void saveSettings() {}
    virtual void runInfo() {}
    virtual void setDefaults() {}
    virtual void runGrab() {}
    virtual void setWebTV() {}
    virtual void openAboutBox() {}
    virtual void setHiQ() {}
    virtual void quit() {}
    virtual void setLowS() {}
};

class MainWnd : public MainWndData {
    Q_OBJECT
  public:
    explicit MainWnd(QWidget* parent = nullptr, const char* name = nullptr);

    // Gives every setting to the engine in the dialog's order.
    void copySettings();
    // The settings of a conversion-only run (Convert).
    void configureConversion();

  public slots:
    void runConv() override;
    void runTimer() override;
    void saveSettings() override;
    void runInfo() override;
    void setDefaults() override;
    void runGrab() override;
    void setWebTV() override;
    void openAboutBox() override;
    void setHiQ() override;
    void quit() override;
    void setLowS() override;
    void restoreSettings(KConfig* config);
    void saveSession();

  private:
    void writeSettings(KConfig* config);
};
