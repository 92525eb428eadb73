// The one-line text and password entry: a curses form of a label field and
// an input field that the form library edits key by key.
#pragma once

#include <cwchar>

#include "NCWFormWidget.h"

class NCWTextentry : public NCWFormWidget {
  public:
    NCWTextentry(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                 const std::string& text, bool passwordMode, int maxLength, int fieldWidth);
    ~NCWTextentry() override;

    bool InitLayout() override;
    bool CreateWin() override;
    bool Draw() override;
    bool Redraw() override;
    bool HandleInput(int& key) override;
    ZSLValue getValue() override;
    void setValue(const ZSLValue& value) override;
    void setLabel(const ZSLValue& value) override;
    void setEnabling(bool on) override;
    bool IsPassword() const { return passwordMode; }

  private:
    void saveFormState() override { text = fieldText(); }
    // The input field's buffer, brought up to date with what is typed; the
    // stored text while the field still shows it as it was given.
    std::string fieldText();
    // The cursor after the text, where typing goes on.
    void toTextEnd();
    // Feeds one byte of a multibyte character; true once it is complete.
    bool feedByte(int byte, wchar_t& character);

    std::string label;
    std::string labelBuffer;
    std::string text;
    std::string textBuffer;
    bool passwordMode;
    int maxLength;
    int fieldWidth;
    bool enabled = true;
    std::mbstate_t pendingState{};
};
