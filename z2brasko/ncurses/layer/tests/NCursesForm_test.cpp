// The form layer on a real terminal (run inside a tmux pane by
// screen_test.sh): posting in either state, one key at a time, the key map,
// the frame check, the attributes fields get and the fields a form deletes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NCursesAttributes.h"
#include "NCursesForm.h"
#include "TestScreen.h"

using namespace z2nc;

namespace {

// Answers the code of a form exception, or E_OK when nothing is thrown; other exception types pass
// through. A wrong message fails the test without stopping it, so the code is still returned.
int codeOf(auto&& action) {
    try {
        action();
    } catch (const NCursesFormException& e) {
        EXPECT_STREQ(e.message, "form library error");
        return e.errorCode;
    }
    return E_OK;
}

// Counts the bells and the fields deleted, which the base class hides.
class CountingForm : public NCursesForm {
  public:
    using NCursesForm::NCursesForm;
    void onUnhandledRequest(int key) override {
        ++unhandled;
        lastKey = key;
    }
    int unhandled = 0;
    int lastKey = 0;
};

// Shared by the whole program and only raised by the destructor, so a test that reads it sets it
// to 0 first.
int deletedFields = 0;
class CountedField : public NCursesFormField {
  public:
    using NCursesFormField::NCursesFormField;
    ~CountedField() noexcept(false) override { ++deletedFields; }
};

// The constructor installs the object in current and the destructor leaves null there, not an
// earlier object, so two must not overlap. Each role answers a different attribute, so a check can
// tell which one was used.
struct Colours : NCursesAttributes {
    Colours() { current = this; }
    ~Colours() override { current = nullptr; }
    chtype foregroundAttr() const override { return A_BOLD; }
    chtype backgroundAttr() const override { return A_UNDERLINE; }
    chtype inactiveAttr() const override { return A_DIM; }
    chtype labelAttr() const override { return A_REVERSE; }
    chtype dialogBackgroundAttr() const override { return A_BLINK; }
};

// Cuts the blanks that pad a field's value. For "a" and nine blanks the last other character is at
// 0, so one character is kept. With blanks only, npos + 1 wraps to 0 and the result is empty, as
// it is for null.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
} // namespace

TEST(FormLayer, PostingInEitherState) {
    testScreen();
    NCursesFormField* fields[] = {new NCursesFormField(1, 10, 0, 0), new NCursesFormField()};
    { NCursesForm neverPosted(fields, 3, 20, 1, 1); }
    // The form in the block above is gone by now, which frees the same fields for this one: the
    // library lets a field belong to one form at a time.
    auto posted = std::make_unique<NCursesForm>(fields, 3, 20, 1, 1);
    NCursesForm& form = *posted;
    EXPECT_EQ(form.post(), E_OK);
    EXPECT_EQ(form.post(), E_POSTED);
    EXPECT_EQ(form.unpost(), E_OK);
    EXPECT_EQ(form.unpost(), E_NOT_POSTED);
    EXPECT_EQ(form.count(), 1);
    // The default-constructed field only ends the array, so count() is 1 and 0 is the one valid
    // index.
    EXPECT_EQ(codeOf([&] { form.fieldAt(1); }), E_BAD_ARGUMENT);
    EXPECT_EQ(codeOf([&] { form.fieldAt(-1); }), E_BAD_ARGUMENT);
    EXPECT_EQ(codeOf([&] { form.frame(); }), -1);
    // The form goes first, because the library refuses to free a field that is still connected.
    posted.reset();
    delete fields[0];
    delete fields[1];
}

TEST(FormLayer, KeysOneAtATime) {
    testScreen();
    NCursesFormField* fields[] = {new NCursesFormField(1, 10, 0, 0), new NCursesFormField()};
    // The caller's fields outlive the form.
    auto form_ = std::make_unique<CountingForm>(fields, 3, 20, 1, 1, false, false);
    CountingForm& form = *form_;
    form.post();
    int request = 0;
    EXPECT_EQ(form.processKey('a', request), E_OK);
    EXPECT_EQ(request, 'a');
    // What is typed is read back before the field is left.
    EXPECT_EQ(trimmed(fields[0]->value()), "a");
    EXPECT_EQ(form.processKey(24, request), E_OK);
    EXPECT_EQ(request, NCursesForm::exitRequest);
    // The library's MAX_COMMAND is KEY_MAX + 128 = 511 + 128 = 639, so 640 lies just past its own
    // requests.
    EXPECT_EQ(request, 640);
    EXPECT_EQ(trimmed(fields[0]->value()), "a");
    EXPECT_EQ(form.processKey(KEY_F(1), request), E_UNKNOWN_COMMAND);
    EXPECT_EQ(form.unhandled, 1);
    EXPECT_EQ(form.lastKey, KEY_F(1));
    form_.reset();
    delete fields[0];
    delete fields[1];
}

TEST(FormLayer, KeyMap) {
    testScreen();
    auto** fields =
        new NCursesFormField* [2] { new NCursesFormField(1, 10, 0, 0), new NCursesFormField() };
    NCursesForm form(fields, 3, 20, 1, 1, false, true);
    // Codes 1 to 25 are control keys, 24 being Ctrl-X. Enter may arrive as 10, 13 or KEY_ENTER, so
    // all three share a request. The last three rows have no request and must come back unchanged.
    const int map[][2] = {
        {1, REQ_BEG_FIELD},
        {2, REQ_PREV_FIELD},
        {4, REQ_DOWN_FIELD},
        {5, REQ_END_FIELD},
        {6, REQ_NEXT_FIELD},
        {7, REQ_DEL_WORD},
        {8, REQ_DEL_PREV},
        {KEY_BACKSPACE, REQ_DEL_PREV},
        {9, REQ_INS_CHAR},
        {10, REQ_NEW_LINE},
        {13, REQ_NEW_LINE},
        {KEY_ENTER, REQ_NEW_LINE},
        {11, REQ_CLR_EOF},
        {12, REQ_LEFT_FIELD},
        {14, REQ_NEXT_CHOICE},
        {15, REQ_INS_LINE},
        {16, REQ_PREV_CHOICE},
        {18, REQ_RIGHT_FIELD},
        {20, REQ_PREV_WORD},
        {21, REQ_UP_FIELD},
        {22, REQ_DEL_CHAR},
        {23, REQ_NEXT_WORD},
        {24, 640},
        {25, REQ_DEL_LINE},
        {KEY_DOWN, REQ_DOWN_CHAR},
        {KEY_UP, REQ_UP_CHAR},
        {KEY_LEFT, REQ_PREV_CHAR},
        {KEY_RIGHT, REQ_NEXT_CHAR},
        {KEY_HOME, REQ_FIRST_FIELD},
        {KEY_CLEAR, REQ_CLR_FIELD},
        {KEY_NPAGE, REQ_NEXT_PAGE},
        {KEY_PPAGE, REQ_PREV_PAGE},
        {KEY_END, REQ_LAST_FIELD},
        {3, 3},
        {'x', 'x'},
        {KEY_F(2), KEY_F(2)},
    };
    for (const auto& row : map)
        EXPECT_EQ(form.mapKey(row[0]), row[1]) << row[0];
    // Requests are numbered upwards from KEY_MAX, 511, which keeps them apart from key codes: 511
    // + 23 = 534 and 511 + 8 = 519.
    EXPECT_EQ(REQ_BEG_FIELD, 534);
    EXPECT_EQ(REQ_LAST_FIELD, 519);
}

TEST(FormLayer, FramedFormWithoutRoom) {
    testScreen();
    NCursesFormField* fields[] = {new NCursesFormField(3, 10, 0, 0), new NCursesFormField()};
    // The frame takes two rows: 4 leave 2 for a field of 3, while 5 leave exactly 3. The failed
    // constructor must also let go of the fields, since the next form uses them.
    EXPECT_EQ(codeOf([&] { NCursesForm form(fields, 4, 20, 1, 1, true); }), E_NO_ROOM);
    {
        NCursesForm fits(fields, 5, 20, 1, 1, true);
        EXPECT_EQ(fits.frame(), OK);
    }
    delete fields[0];
    delete fields[1];
}

TEST(FormLayer, RefusedFieldAlwaysRaises) {
    testScreen();
    EXPECT_NE(codeOf([] { NCursesFormField field(0, 0, 0, 0); }), E_OK);
    EXPECT_NE(codeOf([] { NCursesFormField field(1, 5, -1, 0); }), E_OK);
}

TEST(FormLayer, DefaultAttributes) {
    testScreen();
    // Each call makes new fields, because each form below is built with true as its last argument
    // and deletes its own.
    auto make = [] {
        auto** fields = new NCursesFormField*[3];
        fields[0] = new NCursesFormField(1, 10, 0, 0);
        fields[1] = new NCursesFormField(1, 10, 1, 0);
        fields[2] = new NCursesFormField();
        // editable but not active: a label
        fields[1]->optionsOff(O_ACTIVE);
        return fields;
    };
    {
        NCursesFormField** fields = make();
        NCursesForm form(fields, 3, 20, 1, 1, false, true);
        EXPECT_EQ(fields[0]->padCharacter(), '_');
        EXPECT_EQ(fields[0]->fore(), A_NORMAL);
        EXPECT_EQ(fields[1]->padCharacter(), ' ');
        EXPECT_EQ(form.getbkgd() & A_ATTRIBUTES & ~A_COLOR, A_NORMAL);
    }
    // Must exist before the form is built to have its attributes used; declared first, it is also
    // destroyed after the form.
    Colours colours;
    NCursesFormField** fields = make();
    NCursesForm form(fields, 3, 20, 1, 1, false, true);
    EXPECT_EQ(fields[0]->fore(), A_BOLD);
    EXPECT_EQ(fields[0]->back(), A_UNDERLINE);
    EXPECT_EQ(fields[0]->padCharacter(), '_');
    EXPECT_EQ(fields[1]->back(), A_REVERSE);
    EXPECT_EQ(fields[1]->padCharacter(), ' ');
    EXPECT_EQ(form.getbkgd() & A_BLINK, A_BLINK);
    // Character bits never reach the library.
    fields[0]->setForeground(A_BOLD | 'x');
    EXPECT_EQ(fields[0]->fore(), A_BOLD);
    fields[0]->setBackground(A_REVERSE | 'y');
    EXPECT_EQ(fields[0]->back(), A_REVERSE);
}

TEST(FormLayer, AutoDeleteTakesTheTerminatorToo) {
    testScreen();
    deletedFields = 0;
    auto** fields = new NCursesFormField*[3];
    fields[0] = new CountedField(1, 10, 0, 0);
    fields[1] = new CountedField(1, 10, 1, 0);
    // The terminator is a counted field too, so the total is 2 + 1 = 3.
    fields[2] = new CountedField();
    { NCursesForm form(fields, 3, 20, 1, 1, false, true); }
    EXPECT_EQ(deletedFields, 3);
}
