// The settings dialog inside the main window: four pages and the access by
// option name or index over its 25 settings.
#pragma once

#include "MainWndSettingsGrab.h"
#include "MainWndSettingsMPEG.h"
#include "MainWndSettingsOutput.h"
#include "MainWndSettingsSound.h"

#include <QTabWidget>
#include <string>
#include <vector>

class MainWndSettingsData : public QTabWidget {
    Q_OBJECT
  public:
    explicit MainWndSettingsData(QWidget* parent = nullptr, const char* name = nullptr);
};

class MainWndSettings : public MainWndSettingsData {
    Q_OBJECT
  public:
    explicit MainWndSettings(QWidget* parent = nullptr, const char* name = nullptr);

    // Index -1 looks up by name. Values are cut to the engine's
    // LIBGRAB_TEXT - 1 bytes either way, as the engine keeps no more.
    bool accessOption(std::string* name, std::string* value, bool write, int index);
    bool setOption(const char* name, const char* value);
    // Sets a restored value only when its field's rule takes it; false
    // (and the field unchanged) otherwise.
    bool restoreOption(const char* name, const char* value);
    bool getOption(const char* name, std::string& value);
    bool optionAt(int index, std::string& name, std::string& value);

    void presetDefaults();
    void presetHiQ();
    void presetLowS();
    void presetWebTV();

    MainWndSettingsGrab* grab;
    MainWndSettingsOutput* output;
    MainWndSettingsSound* sound;
    MainWndSettingsMPEG* mpeg;

  private:
    enum class Kind { text, item, guarded, toggle, number, list, pair, mpeg };
    struct Row {
        const char* name;
        Kind kind;
        QWidget* control;
        QWidget* field = nullptr;
    };
    std::vector<Row> rows_;

    void write(const Row& row, const char* value);
    // Whether the field would take the value as the user could type it.
    bool fits(const Row& row, const char* value) const;
    std::string read(const Row& row) const;
    // Keeps the mirrored frame-limit fields from setting each other in turn.
    bool mirroring_ = false;
};
