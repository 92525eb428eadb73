// The UI builtins over a recording user interface: which operation each
// form calls with which arguments, and the forms that are not handled.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RecordingGui.h"
#include "UITestSupport.h"
#include "ZSLUIInterpreter.h"

namespace {
// Runs script texts through the interpreter and checks both what reaches the user interface and
// what the script gets back. The fixture parses and evaluates a text, the interpreter calls the
// RecordingGui, and the recorded line shows the decoded arguments while the result carries the
// operation's name. Scripts in a table share one fixture, so the recorded calls, and the log texts
// where they are checked, must be cleared before each script.
struct Case {
    const char* script;
    const char* call; // "" when no operation may be called
    const char* result;
};

class UIInterpreterTest : public ::testing::Test {
  protected:
    UIInterpreterTest() : gui(new RecordingGui), interpreter(gui) {}
    // Gives the text form of the result, so strings keep their quotes and an unhandled form reads
    // "nil". A text that does not parse fails the test and is not evaluated.
    std::string run(const std::string& script) {
        ZSLValue v = parsed(script);
        EXPECT_FALSE(v.isNull()) << script;
        return v.isNull() ? "" : interpreter.evaluate(v).toString();
    }
    // Must stay declared before interpreter: members are initialized in declaration order, and the
    // interpreter is constructed from this pointer. The tests use it to look into the recorder.
    RecordingGui* gui;
    ZSLUIInterpreter interpreter;
    // Declared last, so it starts catching after the interpreter is built and stops before the
    // interpreter is destroyed.
    UILogCatcher log;
};
} // namespace

// Arguments are evaluated before the call, so `VBox(1 + 2) arrives as `VBox(3), and an omitted
// optional one arrives as null. The order may change on the way: QueryWidget(`Id(1), `Id(`w)) is
// recorded with the widget first and the dialog second. A sole argument of PollInput is its value,
// even when it is an `Id term.
TEST_F(UIInterpreterTest, BuiltinsDecodeTheirArguments) {
    const Case cases[] = {
        {"SetCharset()", "SetCharset(null)", "\"SetCharset\""},
        {"SetKeyboard(\"de\", 1)", "SetKeyboard(\"de\")", "\"SetKeyboard\""},
        {"SetMouse($[\"a\":1])", "SetMouse($[\"a\":1])", "\"SetMouse\""},
        {"SetModulename(\"m\")", "setModulename(\"m\")", "nil"},
        {"Dialog(`VBox(1 + 2))", "Dialog(`VBox(3), null)", "\"Dialog\""},
        {"Dialog(.a.b, `VBox())", "Dialog(`VBox(), .a.b)", "\"Dialog\""},
        {"Dialog(`Id(1), `VBox())", "Dialog(`Id(1), null)", "\"Dialog\""},
        {"UserInput()", "UserInput(null)", "\"UserInput\""},
        {"UserInput(`Id(2))", "UserInput(`Id(2))", "\"UserInput\""},
        {"UserInput(7, `Id(2))", "UserInput(null)", "\"UserInput\""},
        {"ShowDialog(\"x\")", "ShowDialog(null)", "\"ShowDialog\""},
        {"HideDialog(`Id(3))", "HideDialog(`Id(3))", "\"HideDialog\""},
        {"CloseDialog(`Id(3), 9)", "CloseDialog(`Id(3))", "\"CloseDialog\""},
        {"QueryDialog(1)", "QueryDialog(null)", "\"QueryDialog\""},
        {"PollInput(true)", "PollInput(null, true)", "\"PollInput\""},
        {"PollInput(`Id(4), true)", "PollInput(`Id(4), true)", "\"PollInput\""},
        {"PollInput(false, true)", "PollInput(null, false)", "\"PollInput\""},
        {"PollInput(`Id(4))", "PollInput(null, `Id(4))", "\"PollInput\""},
        {"ScreenShot(\"f.png\")", "ScreenShot(null, \"f.png\")", "\"ScreenShot\""},
        {"ScreenShot(`Id(1), \"f.png\")", "ScreenShot(`Id(1), \"f.png\")", "\"ScreenShot\""},
        {"QueryWidget(`Id(`w))", "QueryWidget(`Id(`w), null)", "\"QueryWidget\""},
        {"QueryWidget(`Id(1), `Id(`w))", "QueryWidget(`Id(`w), `Id(1))", "\"QueryWidget\""},
        {"ChangeDialog($[])", "ChangeDialog($[], null)", "\"ChangeDialog\""},
        {"ChangeDialog(`Id(1), $[])", "ChangeDialog($[], `Id(1))", "\"ChangeDialog\""},
        // Two arguments never carry a dialog id.
        {"ChangeWidget(`Id(`w), 5)", "ChangeWidget(5, `Id(`w), null)", "\"ChangeWidget\""},
        {"ChangeWidget(`Id(`d), `Id(`w), 5)", "ChangeWidget(5, `Id(`w), `Id(`d))",
         "\"ChangeWidget\""},
        {"ChangeWidget(`Id(`d), 5, 6)", "ChangeWidget(5, null, `Id(`d))", "\"ChangeWidget\""},
        {"ChangeWidget(5, 6)", "ChangeWidget(5, null, null)", "\"ChangeWidget\""},
        {"ControlWidget(`Id(`w), `Disable())", "ControlWidget(`Disable(), `Id(`w), null)",
         "\"ControlWidget\""},
        {"ControlWidget(`Id(`d), `Id(`w), `Enable())", "ControlWidget(`Enable(), `Id(`w), `Id(`d))",
         "\"ControlWidget\""},
        {"ReplaceDialog(`Id(2))", "ReplaceDialog(`Id(2), null)", "\"ReplaceDialog\""},
        {"ReplaceDialog(`Id(1), `Id(2))", "ReplaceDialog(`Id(2), `Id(1))", "\"ReplaceDialog\""},
        {"i18n(_(\"Yes\"))", "", "\"Yes\""},
        {"_(\"No\")", "", "\"No\""},
    };
    for (const Case& c : cases) {
        gui->calls.clear();
        EXPECT_EQ(run(c.script), c.result) << c.script;
        // front must not be called on an empty vector; a row that expects no operation compares
        // empty text instead.
        std::string call = gui->calls.empty() ? "" : gui->calls.front();
        EXPECT_EQ(call, c.call) << c.script;
        // Only the first call is compared above, so this bound catches an operation that is called
        // twice.
        EXPECT_LE(gui->calls.size(), 1u) << c.script;
    }
}

// A form that does not fit must show three things together: a nil result, no operation called and
// exactly one log entry.
TEST_F(UIInterpreterTest, FormsThatDoNotFitAreNotHandled) {
    const char* scripts[] = {
        "SetModulename(1)",       "SetModulename()",      "GetLanguage(1)", "Dialog()",
        "Dialog(.opts)",          "Dialog(\"text\")",     "PollInput()",    "ScreenShot()",
        "QueryWidget()",          "QueryWidget(\"w\")",   "ChangeDialog()", "ChangeWidget(`Id(`w))",
        "ControlWidget(`Id(`w))", "ReplaceDialog(\"x\")", "i18n(1, 2)",
    };
    for (const char* script : scripts) {
        gui->calls.clear();
        log.texts.clear();
        EXPECT_EQ(run(script), "nil") << script;
        // The streamed message is evaluated only when the expectation fails, that is when calls
        // has a first element.
        EXPECT_TRUE(gui->calls.empty()) << script << ": " << gui->calls.front();
        // Has to be an ASSERT, because the next line reads the first text.
        ASSERT_EQ(log.texts.size(), 1u) << script;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(log.texts[0].rfind("Cannot evaluate unknown term ", 0), 0u) << log.texts[0];
    }
}

// The backquote makes a term data, which evaluates to itself with its nested terms unchanged.
// Without the backquote, showdialog() is evaluated, but its case differs from the builtin and the
// result is nil.
TEST_F(UIInterpreterTest, QuotedTermsAreDataAndNamesAreExact) {
    EXPECT_EQ(run("`Dialog(`VBox())"), "`Dialog(`VBox())");
    EXPECT_EQ(run("`ShowDialog()"), "`ShowDialog()");
    EXPECT_TRUE(gui->calls.empty());
    EXPECT_EQ(run("showdialog()"), "nil");
    EXPECT_TRUE(gui->calls.empty());
}

TEST_F(UIInterpreterTest, LanguageIsTheProcessEnvironment) {
    const char* saved = getenv("LANG");
    // Copied because the pointer from getenv may stop being valid once the environment is changed.
    std::string keep = saved ? saved : "";
    unsetenv("LANG");
    EXPECT_EQ(run("GetLanguage()"), "\"\"");
    EXPECT_EQ(run("SetLanguage(\"de_DE.UTF-8\")"), "true");
    EXPECT_STREQ(getenv("LANG"), "de_DE.UTF-8");
    // A wrong type or a second argument gives false and leaves LANG alone, which the GetLanguage
    // call below confirms.
    EXPECT_EQ(run("SetLanguage(1)"), "false");
    EXPECT_EQ(run("SetLanguage(\"a\", \"b\")"), "false");
    EXPECT_EQ(run("GetLanguage()"), "\"de_DE.UTF-8\"");
    EXPECT_TRUE(gui->calls.empty());
    // The environment outlives this test, so LANG is put back. An unset variable is unset again
    // and not left as an empty one.
    if (saved)
        setenv("LANG", keep.c_str(), 1);
    else
        unsetenv("LANG");
}

// ShowDialog runs in a block nested in the one that declares n. It must see n as 1 and reach the
// same recorder as a call from the outer scope.
TEST_F(UIInterpreterTest, ChildScopesShareTheUserInterface) {
    EXPECT_EQ(run("{ integer n = 1; if (true) { ShowDialog(`Id(n)); } return n; }"), "1");
    ASSERT_EQ(gui->calls.size(), 1u);
    EXPECT_EQ(gui->calls[0], "ShowDialog(`Id(1))");
    interpreter.shutdownUI();
    EXPECT_EQ(gui->calls.back(), "shutdown");
}
