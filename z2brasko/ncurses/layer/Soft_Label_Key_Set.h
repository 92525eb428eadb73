// The soft label keys of curses: sets of labels for the bottom line of the
// screen; the first set fixes the layout for the rest of the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "NCursesWindow.h"

namespace z2nc {

// Owns one set of labels and puts them on the screen as a whole or one at a time. A caller fills
// the keys through labelAt, whose references last as long as the set, and then calls show. Count,
// layout and label total are static, so all sets must agree on them. Curses failures come out as
// exceptions through check.
class Soft_Label_Key_Set {
  public:
    // The values go to slk_init unchanged, so their numbers must not be altered.
    enum Label_Layout {
        // Refused by the constructor; it marks that no layout has been chosen yet.
        NoLayout = -1,
        ThreeTwoThree = 0,
        FourFour = 1,
        FourFourFour = 2,
        FourFourFourIndexed = 3,
    };

    class Soft_Label_Key {
      public:
        explicit Soft_Label_Key(int number) : labelNumber(number) {}
        virtual ~Soft_Label_Key() = default;
        // Copies the text, which must not be null, so the caller's buffer need not last.
        void setText(const char* text) { labelText = std::make_unique<std::string>(text); }
        const char* text() const { return labelText ? labelText->c_str() : nullptr; }
        int number() const { return labelNumber; }

        std::unique_ptr<std::string> labelText;
        // As slk_set takes it: 0 left, 1 centred, 2 right.
        int labelJustification = 0;

      private:
        int labelNumber;
    };

    // Must come before the screen is set up when it is the first set.
    explicit Soft_Label_Key_Set(Label_Layout layout);
    // Takes over the layout of an earlier set and throws if there was none.
    Soft_Label_Key_Set();
    Soft_Label_Key_Set(const Soft_Label_Key_Set&) = delete;
    Soft_Label_Key_Set& operator=(const Soft_Label_Key_Set&) = delete;
    virtual ~Soft_Label_Key_Set() noexcept(false);

    Soft_Label_Key& labelAt(int number);
    int labelCount() const { return labelTotal; }
    void show();
    void hide();
    void show(int number);
    void hide(int number);
    void refresh() { check(::slk_refresh(), "slk_refresh"); }
    void noutrefresh() { check(::slk_noutrefresh(), "slk_noutrefresh"); }
    void touch() { check(::slk_touch(), "slk_touch"); }
    void restore() { check(::slk_restore(), "slk_restore"); }
    void clear() { check(::slk_clear(), "slk_clear"); }
    void attrset(attr_t attributes) { check(::slk_attrset(attributes), "slk_attrset"); }
    void attron(attr_t attributes) { check(::slk_attron(attributes), "slk_attron"); }
    void attroff(attr_t attributes) { check(::slk_attroff(attributes), "slk_attroff"); }
    attr_t attr() const { return ::slk_attr(); }
    [[noreturn]] static void raiseError(const char* message);
    static long count() { return keySetCount; }

  private:
    static void check(int code, const char* message) {
        if (code == ERR) raiseError(message);
    }
    void allocateLabels();
    void applyAttributes();
    void setLabel(Soft_Label_Key& key, bool show);
    void activateLabel(int number, bool show);
    void activateLabels(bool show);

    bool attributesApplied = false;
    std::vector<std::unique_ptr<Soft_Label_Key>> keyArray;

    static long keySetCount;
    // Keeps its value after the last set is gone, so the default constructor still works then.
    static int currentLayout;
    static int labelTotal;
};

} // namespace z2nc
