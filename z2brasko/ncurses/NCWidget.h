// The base of every curses widget: the widget of the UI core, a focus item
// and a layout node in one, with the widget tree, the widget's window, its
// display attributes, the default drawing and the lending of children.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "NCDispatchable.h"
#include "NCLayout.h"
#include "NCursesWindow.h"
#include "ZWidget.h"

// Serves focus, layout and the UI core from one set of tree links, so all three see the same
// parents and children. A derived class changes its behaviour by overriding InitLayout, CreateWin,
// Draw or the value setters, while Init, DelWin and CheckWin call these in the right order for the
// whole tree. Windows come and go during a widget's life, so drawing must cope with having none.
class NCWidget : public ZWidget, public NCDispatchable, public NCLayout {
  public:
    NCWidget(ZGui* gui, const ZSLValue& id, NCWidget* parent);
    ~NCWidget() override;

    // ZWidget
    std::vector<ZWidget*> children() override;
    ZSLValue getValue() override { return ZSLNull(); }
    void setValue(const ZSLValue& value) override;
    void setEnabling(bool on) override;
    void setLabel(const ZSLValue& label) override;
    void setKeyboardFocus() override;

    // Own operations
    virtual void* ButtonGroupFor(ZSLValue& groupId);
    virtual bool Init();
    virtual bool CreateWin();
    virtual bool DestroyWin();
    virtual bool Redraw();
    // Returns false without a window; the focus callbacks rely on that when they call it early.
    virtual bool Draw();
    virtual void AddItem(const ZSLTerm& item);
    virtual void Closing(NCWidget* other);

    // NCDispatchable
    void SelectableChanged() override;
    void ActiveChanged() override;
    NCDispatcher* Dispatcher() override;
    NCDispatchable* ParentDispatchable() override { return parent; }
    NCDispatchable* NextDispatchable() override;
    NCDispatchable* PrevDispatchable() override;

    // NCLayout
    bool InitLayout() override;
    NCLayout* ParentLayout() override { return parent; }
    NCLayout* NextChildLayout(NCLayout* previous) override;

    void writeDebugForm(std::ostream& os) const override;

    // Builds children from the arguments of `term` from index `first` on.
    void CreateChildren(const ZSLTerm& term, int first, bool stretch);
    void DelWin();
    // Windows that exist are kept and repainted, missing ones are created, parents before
    // children.
    void CheckWin();
    void GetChildrenFrom(NCWidget* other);
    void GiveChildrenTo(NCWidget* other);

    NCWidget* rootWidget();
    NCWidget* Parent() const { return parent; }
    NCWidget* FirstChild() const { return firstChild; }
    NCWidget* NextSibling() const { return nextSibling; }
    // Still owned by the widget: the pointer is dead after DestroyWin, which Init reaches for the
    // whole tree.
    z2nc::NCursesWindow* Win() const { return win.get(); }
    z2nc::NCursesWindow* ParentWin() const { return parent ? parent->Win() : nullptr; }
    z2nc::NCursesWindow* RootWin() { return rootWidget()->Win(); }
    bool HasWin() const { return win != nullptr; }
    void CopyAttributes(const NCWidget& other);
    const std::string& TypeName() const { return typeName; }

  protected:
    void SetBackground();
    void unhandled(const char* operation, const std::string& argument) const;

    std::string typeName = "NCWidget";
    NCWidget* parent;
    // Siblings are singly linked in order of creation, and the last one holds null.
    NCWidget* nextSibling = nullptr;
    NCWidget* firstChild = nullptr;
    // Set in the lender, lentFrom in the borrower; both are cleared together when the loan ends.
    NCWidget* lentTo = nullptr;
    NCWidget* lentFrom = nullptr;
    std::unique_ptr<z2nc::NCursesWindow> win;
    // Null where the widget leaves its focus to an ancestor's dispatcher.
    std::unique_ptr<NCDispatcher> dispatcher;
    chtype normalAttr;
    chtype activeAttr;
    chtype passiveAttr;

  private:
    void unlinkFromParent();
    void refused(const char* operation, const std::string& message) const;
};

std::ostream& operator<<(std::ostream& os, const NCWidget* widget);
