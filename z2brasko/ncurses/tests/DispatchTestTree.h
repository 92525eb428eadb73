// A tree of plain test items for the focus and key tests: the dialog
// box(a, box(b, c), d), walked in the widgets' cyclic order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NCDispatchable.h"

namespace dispatchtest {
class Item;
using Order = std::vector<Item*>;

class Item : public NCDispatchable {
  public:
    Item(std::string name, Item* parent, Order& order, bool selectable)
        : NCDispatchable(false, false), name(std::move(name)), parent(parent), order(order) {
        // Construction order becomes the cyclic focus order, so the tree must be built in the
        // order it is to be walked.
        order.push_back(this);
        if (selectable) setSelectableRaw(true);
    }
    void SelectableChanged() override {}
    void ActiveChanged() override { ++redraws; }
    // Only the topmost item's pointer counts; the answer is null until Dialog has set it.
    NCDispatcher* Dispatcher() override {
        Item* top = this;
        while (top->parent)
            top = top->parent;
        return top->dispatcher;
    }
    NCDispatchable* ParentDispatchable() override { return parent; }
    NCDispatchable* NextDispatchable() override { return order[(index() + 1) % order.size()]; }
    // Adding the size first keeps the unsigned index from wrapping below zero: with six items, 0
    // gives (0 + 6 - 1) % 6 = 5.
    NCDispatchable* PrevDispatchable() override {
        return order[(index() + order.size() - 1) % order.size()];
    }
    // Records the key as it arrived, before any change. The key is a reference, so an 'x' turned
    // into 'y' is what the caller goes on with.
    bool HandleInput(int& key) override {
        seen.push_back(key);
        if (key == usedKey) return true;
        if (key == 'x') key = 'y';
        return false;
    }
    void InputDone() override {
        if (onInputDone) onInputDone();
    }
    size_t index() const {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == this) return i;
        return 0;
    }

    std::string name;
    Item* parent;
    Order& order;
    NCDispatcher* dispatcher = nullptr;
    // Matches no key by default: characters and KEY_ codes are not negative, and ERR is -1.
    int usedKey = -2;
    int redraws = 0;
    std::vector<int> seen;
    std::function<void()> onInputDone;
};

// The dialog and its items; which of a to d are selectable is given.
struct Dialog {
    // An item is selectable when its whole name occurs in the string, so "root" and "box" are not
    // by default, and "" selects none.
    explicit Dialog(const std::string& selectable = "abcd") {
        auto item = [&](const char* name, Item* parent) {
            bool on = selectable.find(name) != std::string::npos;
            items.push_back(std::make_unique<Item>(name, parent, order, on));
            return items.back().get();
        };
        root = item("root", nullptr);
        a = item("a", root);
        box = item("box", root);
        b = item("b", box);
        c = item("c", box);
        d = item("d", root);
        dispatcher = std::make_unique<NCDispatcher>(*root);
        // Set before SetActive, so that the items can already find their dispatcher through the
        // root.
        root->dispatcher = dispatcher.get();
        root->SetActive(true);
    }
    std::string active() const {
        NCDispatchable* item = dispatcher->ActiveItem();
        return item ? static_cast<Item*>(item)->name : "none";
    }
    // Declared before the items, which hold a reference to it, and so destroyed after them; the
    // dispatcher, declared last, goes first.
    Order order;
    std::vector<std::unique_ptr<Item>> items;
    Item *root, *a, *box, *b, *c, *d;
    std::unique_ptr<NCDispatcher> dispatcher;
};
} // namespace dispatchtest
