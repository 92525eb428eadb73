// Focus rules and the key loop.  An item never looks active while its
// dialog is not receiving input.
#include "NCDispatchable.h"

#include "NCursesCurses.h"
#include "debugStream.h"

// Moves the keyboard focus among a dialog's items and feeds them keys. SetActive on an item goes
// to its dispatcher, which keeps a single activeItem and reports changes through ActiveChanged.
// ProcessInput reads keys, uses some to move the focus and passes the others to Dispatch, which
// climbs from the active item through its parents. The dispatcher remembers activeItem even while
// the root is inactive, so the focus can come back to the same place.
void NCDispatchable::SetDispatchRoot(bool on) {
    if (on) {
        dispatchRoot_ = true;
        selectable_ = false;
        return;
    }
    // Done while the root flag is still set, so SetActive treats this as the root and not as an
    // ordinary item.
    SetActive(false);
    dispatchRoot_ = false;
}

void NCDispatchable::SetSelectable(bool on) {
    if (dispatchRoot_ || selectable_ == on) return;
    // The focus is given up first, while the item can still serve as the starting point for
    // finding a successor.
    if (!on) SetActive(false);
    selectable_ = on;
    SelectableChanged();
}

void NCDispatchable::SetActive(bool on) {
    if (active_ == on) return;
    // ActivateItem refuses an item that is not selectable, so asking for the focus makes it
    // selectable first.
    if (!dispatchRoot_ && on) SetSelectable(true);
    if (NCDispatcher* dispatcher = Dispatcher()) {
        if (dispatchRoot_)
            dispatcher->SetRootActive(on);
        else
            dispatcher->SetActive(*this, on);
        return;
    }
    // Without a dispatcher the flag is just stored; a dispatcher made later looks for it in its
    // constructor.
    active_ = on;
    ActiveChanged();
}

void NCDispatchable::setActiveRaw(bool on) {
    active_ = on;
    ActiveChanged();
}

void NCDispatchable::setSelectableRaw(bool on) {
    selectable_ = on;
    SelectableChanged();
}

void NCDispatchable::writeDebugForm(std::ostream& os) const {
    os << "NCDispatchable(" << static_cast<const void*>(this) << ")";
}

NCDispatcher::NCDispatcher(NCDispatchable& rootItem) : root(rootItem) {
    root.SetDispatchRoot(true);
    for (NCDispatchable* item = root.NextDispatchable(); item && item != &root;
         item = item->NextDispatchable()) {
        // Several items may have been made active before the dispatcher existed: the first in the
        // ring keeps the focus and the others are cleared.
        if (!item->active_) continue;
        if (!activeItem) {
            activeItem = item;
            MarkItem(item, true);
        } else {
            MarkItem(item, false);
        }
    }
}

NCDispatcher::~NCDispatcher() {
    root.SetDispatchRoot(false);
}

void NCDispatcher::MarkItem(NCDispatchable* item, bool on) {
    if (!item) return;
    // While the root is inactive this stores false even for the item that holds the focus.
    item->active_ = root.active_ && on;
    item->ActiveChanged();
}

NCDispatchable* NCDispatcher::NextSelectable(NCDispatchable* from) {
    for (NCDispatchable* item = from->NextDispatchable(); item && item != from;
         item = item->NextDispatchable())
        if (item->selectable_) return item;
    // The starting item is tried last, so a sole selectable item yields itself; null means there
    // is none.
    return from->selectable_ ? from : nullptr;
}

NCDispatchable* NCDispatcher::PrevSelectable(NCDispatchable* from) {
    for (NCDispatchable* item = from->PrevDispatchable(); item && item != from;
         item = item->PrevDispatchable())
        if (item->selectable_) return item;
    return from->selectable_ ? from : nullptr;
}

NCDispatchable* NCDispatcher::NextSelectableItem(NCDispatchable* from) {
    return NextSelectable(from ? from : activeItem ? activeItem : &root);
}

NCDispatchable* NCDispatcher::PrevSelectableItem(NCDispatchable* from) {
    return PrevSelectable(from ? from : activeItem ? activeItem : &root);
}

bool NCDispatcher::ActivateItem(NCDispatchable* item) {
    if (item == activeItem) return true;
    if (item && !item->selectable_) return false;
    // The old item is told before the new one, so the two are never marked together. A null item
    // just clears the focus.
    MarkItem(activeItem, false);
    activeItem = item;
    MarkItem(activeItem, true);
    return true;
}

void NCDispatcher::Next() {
    ActivateItem(NextSelectable(activeItem ? activeItem : &root));
}

void NCDispatcher::Prev() {
    ActivateItem(PrevSelectable(activeItem ? activeItem : &root));
}

void NCDispatcher::SetActive(NCDispatchable& item, bool on) {
    if (on) {
        ActivateItem(&item);
        return;
    }
    if (&item != activeItem) {
        debugStream << "SetActive"
                    << " "
                    << "***OOPS: deactivate item != active" << std::endl;
        debugStream << "  item:   ";
        item.writeDebugForm(debugStream);
        debugStream << std::endl << "  active: ";
        if (activeItem)
            activeItem->writeDebugForm(debugStream);
        else
            debugStream << "NCDispatchable(nil)";
        debugStream << std::endl;
        MarkItem(activeItem, false);
        activeItem = &item;
    }
    // Giving up the focus passes it on: with A, B and C selectable, deactivating B activates C,
    // while a sole item leaves nothing active.
    NCDispatchable* next = NextSelectable(&item);
    ActivateItem(next == &item ? nullptr : next);
}

void NCDispatcher::SetRootActive(bool on) {
    root.active_ = on;
    root.ActiveChanged();
    if (!activeItem) return;
    activeItem->active_ = on;
    activeItem->ActiveChanged();
}

void (*NCDispatcher::screenChanged)(bool) = nullptr;

void NCDispatcher::ProcessInput(bool wait) {
    if (!root.active_) return;
    // A return requested before the loop starts is forgotten; it has to come while keys are being
    // handled.
    returnFlag = false;
    // With nodelay on, wgetch gives ERR once no key is waiting, so a poll handles the pending keys
    // and then ends.
    if (!wait) ::nodelay(::stdscr, true);
    int key;
    do {
        key = ::wgetch(::stdscr);
        if (key == KEY_RESIZE || key == 12) {
            if (screenChanged) screenChanged(key == KEY_RESIZE);
            // In a do-while loop this jumps to the condition, so a return requested by
            // screenChanged still ends the loop.
            continue;
        }
        if (key == 6 || key == 9)
            Next();
        else if (key == 2)
            Prev();
        else
            Dispatch(key);
        root.InputDone();
    } while (!returnFlag && key != ERR);
    // In a poll ERR merely means no more keys; only for a waiting read does it count as a failure.
    inputFailed = wait && key == ERR;
    if (!wait) ::nodelay(::stdscr, false);
    // Keys typed ahead are dropped, so they do not reach whatever reads the terminal next.
    if (returnFlag) ::flushinp();
}

bool NCDispatcher::Dispatch(int& key) {
    if (!root.active_) return root.HandleInput(key);
    NCDispatchable* item = activeItem ? activeItem : &root;
    bool used = false;
    while (item) {
        // The key goes by reference, so a handler that changes it changes what its parents and the
        // caller's ERR test see.
        used = item->HandleInput(key);
        if (used) break;
        item = item->ParentDispatchable();
    }
    return used;
}
