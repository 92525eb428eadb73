// Keyboard focus in a curses dialog: the part of every widget that can take
// the focus, and the dispatcher of each dialog that moves it and runs the
// key loop, handing a key up the tree until somebody uses it.
#pragma once

#include <ostream>

class NCDispatcher;

class NCDispatchable {
  public:
    NCDispatchable(bool selectable, bool dispatchRoot)
        : dispatchRoot_(dispatchRoot), selectable_(selectable) {}
    NCDispatchable(const NCDispatchable&) = delete;
    NCDispatchable& operator=(const NCDispatchable&) = delete;
    virtual ~NCDispatchable() = default;

    virtual void SelectableChanged() = 0;
    virtual void ActiveChanged() = 0;
    virtual NCDispatcher* Dispatcher() = 0;
    virtual NCDispatchable* ParentDispatchable() = 0;
    virtual NCDispatchable* NextDispatchable() = 0;
    virtual NCDispatchable* PrevDispatchable() = 0;
    virtual bool HandleInput(int& /*key*/) { return false; }
    virtual void InputDone() {}

    void SetDispatchRoot(bool on);
    void SetSelectable(bool on);
    void SetActive(bool on);
    bool IsDispatchRoot() const { return dispatchRoot_; }
    bool IsSelectable() const { return selectable_; }
    bool IsActive() const { return active_; }
    // Store a flag and notify, without the rules above.
    void setActiveRaw(bool on);
    void setSelectableRaw(bool on);

    // The item's own debug form, for the dispatcher's repair lines.
    virtual void writeDebugForm(std::ostream& os) const;

  private:
    friend class NCDispatcher;
    bool dispatchRoot_;
    bool selectable_;
    bool active_ = false;
};

class NCDispatcher {
  public:
    explicit NCDispatcher(NCDispatchable& root);
    NCDispatcher(const NCDispatcher&) = delete;
    NCDispatcher& operator=(const NCDispatcher&) = delete;
    virtual ~NCDispatcher();

    void Next();
    void Prev();
    bool ActivateItem(NCDispatchable* item);
    void SetActive(NCDispatchable& item, bool on);
    void ActivateNone() { ActivateItem(nullptr); }
    void SetRootActive(bool on);
    void SetReturn() { returnFlag = true; }
    void ProcessInput(bool wait);
    // Called for a resized terminal (true) and for Ctrl-L (false), which no
    // widget sees: the whole screen is laid out and drawn again.
    static void (*screenChanged)(bool resized);
    bool Dispatch(int& key);
    NCDispatchable* NextSelectableItem(NCDispatchable* from = nullptr);
    NCDispatchable* PrevSelectableItem(NCDispatchable* from = nullptr);

    NCDispatchable* ActiveItem() const { return activeItem; }
    bool ReturnRequested() const { return returnFlag; }
    // The last waiting key loop ended because the terminal gave no key.
    bool InputFailed() const { return inputFailed; }

  private:
    void MarkItem(NCDispatchable* item, bool on);
    NCDispatchable* NextSelectable(NCDispatchable* from);
    NCDispatchable* PrevSelectable(NCDispatchable* from);

    NCDispatchable& root;
    NCDispatchable* activeItem = nullptr;
    bool returnFlag = false;
    bool inputFailed = false;
};
