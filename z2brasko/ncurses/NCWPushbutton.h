// Push buttons, check boxes and radio buttons: a one-line mark and the
// label, answering Enter and Space.
#pragma once

#include <memory>

#include "NCWidget.h"

class NCButtonGroup;

class NCWPushbutton : public NCWidget {
  public:
    NCWPushbutton(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label);

    bool InitLayout() override;
    bool Draw() override;
    bool HandleInput(int& key) override;
    void setEnabling(bool on) override { SetSelectable(on); }
    void setLabel(const ZSLValue& label) override;

  private:
    std::string label;
};

// The part that check boxes and radio buttons share: the state, the marks
// and the enabling that keeps a disabled one out of the focus.
class NCWToggle : public NCWidget {
  public:
    NCWToggle(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
              bool checked, const char* marks);

    bool Draw() override;
    ZSLValue getValue() override { return ZSLBoolean(checked); }
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool on) override;
    virtual void setChecked(bool on);
    bool isChecked() const { return checked; }

  protected:
    bool InitToggleLayout();

    std::string label;
    bool checked;
    bool enabled = true;
    const char* marks;
};

class NCWCheckbox : public NCWToggle {
  public:
    NCWCheckbox(ZGui* gui, const ZSLValue& id, NCWidget* parent, const std::string& label,
                bool checked);

    bool InitLayout() override { return InitToggleLayout(); }
    bool HandleInput(int& key) override;
};

class NCWRadiobutton : public NCWToggle {
  public:
    NCWRadiobutton(ZGui* gui, const ZSLValue& id, NCWidget* parent, const ZSLValue& groupId,
                   const std::string& label, bool checked);
    ~NCWRadiobutton() override;

    bool InitLayout() override;
    bool HandleInput(int& key) override;
    void setChecked(bool on) override;
    // Unchecked by its group: no word back to the group.
    void Uncheck();

  private:
    ZSLValue groupId;
    std::shared_ptr<NCButtonGroup> group;
};
