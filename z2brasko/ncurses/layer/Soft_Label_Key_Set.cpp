// Soft label key sets: the layout check across sets, labels shown and
// blanked through slk_set, the application's label attribute given once.
#include "Soft_Label_Key_Set.h"

#include "NCursesAttributes.h"

namespace z2nc {

// Drives the one soft label line of curses from sets of labels. A set made while no other exists
// calls slk_init and fixes the layout and label total against which further sets are checked and
// filled. Showing or hiding applies the application's attribute once per set, passes each label
// through setLabel and ends with slk_noutrefresh, so the terminal changes only at a later
// doupdate.
long Soft_Label_Key_Set::keySetCount = 0;
int Soft_Label_Key_Set::currentLayout = -1;
int Soft_Label_Key_Set::labelTotal = 0;

void Soft_Label_Key_Set::raiseError(const char* message) {
    throw NCursesException(message, -1);
}

Soft_Label_Key_Set::Soft_Label_Key_Set(Label_Layout layout) {
    if (layout == NoLayout) raiseError("Invalid SLK Layout");
    if (keySetCount++ == 0) {
        currentLayout = layout;
        if (::slk_init(layout) == ERR) {
            // A constructor that throws gets no destructor call, so the count is taken back by
            // hand.
            --keySetCount;
            raiseError("slk_init");
        }
        // The layouts 3-2-3 and 4-4 have 8 labels, the two 4-4-4 forms 12.
        labelTotal = layout == ThreeTwoThree || layout == FourFour ? 8 : 12;
    } else if (layout != currentLayout) {
        --keySetCount;
        raiseError("All SLKs must have same layout");
    }
    allocateLabels();
}

Soft_Label_Key_Set::Soft_Label_Key_Set() {
    if (currentLayout == NoLayout) raiseError("No default SLK layout");
    ++keySetCount;
    allocateLabels();
}

Soft_Label_Key_Set::~Soft_Label_Key_Set() noexcept(false) {
    --keySetCount;
    // Once curses mode has ended there is no label line to clear.
    if (!::isendwin()) check(::slk_clear(), "slk_clear");
}

void Soft_Label_Key_Set::allocateLabels() {
    keyArray.clear();
    for (int n = 1; n <= labelTotal; ++n)
        keyArray.push_back(std::make_unique<Soft_Label_Key>(n));
    attributesApplied = false;
}

Soft_Label_Key_Set::Soft_Label_Key& Soft_Label_Key_Set::labelAt(int number) {
    if (number < 1 || number > labelTotal || number > static_cast<int>(keyArray.size()))
        raiseError("Invalid Label index");
    // Labels count from 1 and the array from 0, so label 8 sits at index 7.
    return *keyArray[number - 1];
}

void Soft_Label_Key_Set::applyAttributes() {
    if (attributesApplied) return;
    if (NCursesAttributes* application = NCursesAttributes::current)
        check(::slk_attrset(application->labelAttr()), "slk_attrset");
    // Set even when there is no application object, so one created later does not change this set.
    attributesApplied = true;
}

void Soft_Label_Key_Set::setLabel(Soft_Label_Key& key, bool show) {
    // Hiding sends an empty text to curses and leaves the key's own text for the next show.
    const char* text = show ? key.text() : "";
    check(::slk_set(key.number(), text, key.labelJustification), "slk_set");
}

void Soft_Label_Key_Set::activateLabel(int number, bool show) {
    applyAttributes();
    setLabel(labelAt(number), show);
    check(::slk_noutrefresh(), "slk_noutrefresh");
}

void Soft_Label_Key_Set::activateLabels(bool show) {
    applyAttributes();
    for (int n = 1; n <= labelTotal; ++n)
        setLabel(labelAt(n), show);
    if (show)
        check(::slk_restore(), "slk_restore");
    else
        check(::slk_clear(), "slk_clear");
    check(::slk_noutrefresh(), "slk_noutrefresh");
}

void Soft_Label_Key_Set::show() {
    activateLabels(false);
    activateLabels(true);
}
void Soft_Label_Key_Set::hide() {
    activateLabels(false);
}
void Soft_Label_Key_Set::show(int number) {
    activateLabel(number, false);
    activateLabel(number, true);
}
void Soft_Label_Key_Set::hide(int number) {
    activateLabel(number, false);
}

} // namespace z2nc
