// Id paths, widget search, value collection and widget commands on small
// widget trees, and the shared argument readers of ZGui.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingGui.h"
#include "UITestSupport.h"
#include "ZWidget.h"

namespace {
// A widget with an optional id, a value and children, that notes what the
// commands did to it.
class TestWidget : public ZWidget {
  public:
    // Id and value are given as script text and parsed; a null pointer gives a null value, which
    // means no id or nothing to report.
    TestWidget(ZGui* gui, const char* id, const char* value = nullptr)
        : ZWidget(gui, id ? parsed(id) : ZSLValue(ZSLNull()), this),
          value_(value ? parsed(value) : ZSLValue(ZSLNull())) {}
    // Takes ownership of the child and returns the same pointer, so calls can be chained to build
    // a branch downwards.
    TestWidget* add(TestWidget* child) {
        kids_.emplace_back(child);
        return child;
    }
    // Builds a new list of borrowed pointers in the order of insertion, which is the sibling order
    // that the query test expects.
    std::vector<ZWidget*> children() override {
        std::vector<ZWidget*> v;
        for (auto& k : kids_)
            v.push_back(k.get());
        return v;
    }
    ZSLValue getValue() override { return value_; }
    void setValue(const ZSLValue& v) override { value_ = v; }
    // The notes are appended to, so a widget that is wrongly told twice reads "DD" and fails the
    // comparison with "D".
    void setEnabling(bool on) override { notes += on ? "E" : "D"; }
    void setLabel(const ZSLValue& v) override { notes += "L" + v.toString(); }
    void setKeyboardFocus() override { notes += "F"; }

    std::string notes;

  private:
    ZSLValue value_;
    std::vector<std::unique_ptr<TestWidget>> kids_;
};

// Keeps a null handle apart from the ZSL value nil, whose text is "nil". The command tests depend
// on this difference.
std::string text(const ZSLValue& v) {
    return v.isNull() ? "null" : v.toString();
}

// dialog (no id)
//   VBox Id(f)            value "F" only in the values test
//     Label Id(t) "T"
//     HBox (no id)
//       Entry Id(u) "U"
//   Entry Id(t) "top"
//   Entry Id(1) 1
//   Entry Id("1") "one"
struct Tree {
    // Declared before dialog, which takes its address, and therefore destroyed after all the
    // widgets.
    RecordingGui gui;
    TestWidget dialog{&gui, nullptr};
    // These pointers are borrowed: dialog owns the whole tree through its children.
    TestWidget* f;
    TestWidget* ft;
    TestWidget* box;
    TestWidget* fu;
    TestWidget* t;
    TestWidget* n1;
    TestWidget* s1;
    // Without fValue the widget f has a null value, so a query makes no entry for it.
    explicit Tree(const char* fValue = nullptr) {
        f = dialog.add(new TestWidget(&gui, "`Id(`f)", fValue));
        ft = f->add(new TestWidget(&gui, "`Id(`t)", "\"T\""));
        box = f->add(new TestWidget(&gui, nullptr));
        fu = box->add(new TestWidget(&gui, "`Id(`u)", "\"U\""));
        t = dialog.add(new TestWidget(&gui, "`Id(`t)", "\"top\""));
        // The integer 1 and the string "1" are different ids, and this pair of widgets shows when
        // they are mixed up.
        n1 = dialog.add(new TestWidget(&gui, "`Id(1)", "1"));
        s1 = dialog.add(new TestWidget(&gui, "`Id(\"1\")", "\"one\""));
    }
};
} // namespace

// Appending joins the arguments: `Id(a, 1) and `Id(b, "c") give one id of four parts. A null on
// one side, or an id without arguments, leaves the other side as it is.
TEST(WidgetIds, AppendAndMatchPrefixes) {
    struct {
        const char *prefix, *id, *path;
    } appends[] = {
        {nullptr, "`Id(a)", "`Id(a)"},
        {"`Id(a)", nullptr, "`Id(a)"},
        {"`Id(a)", "`Id()", "`Id(a)"},
        {"`Id(a, 1)", "`Id(b, \"c\")", "`Id(a, 1, b, \"c\")"},
    };
    for (auto& c : appends) {
        ZSLTerm prefix = c.prefix ? parsedTerm(c.prefix) : ZSLTerm(ZSLNull());
        ZSLTerm id = c.id ? parsedTerm(c.id) : ZSLTerm(ZSLNull());
        // Taken before the call, since an append in place would change the prefix itself.
        std::string before = text(prefix);
        EXPECT_EQ(text(ZWidget::appendIdPath(prefix, id)), c.path);
        EXPECT_EQ(text(prefix), before) << "the prefix is never changed";
    }
    struct {
        const char *searched, *widget;
        bool match;
        const char* rest;
    } matches[] = {
        {"`Id(a, b)", nullptr, true, "`Id(a, b)"},
        {nullptr, "`Id(a)", false, ""},
        {"`Id(a)", "`Id(a, b)", false, ""},
        {"`Id(a, b)", "`Id(a)", true, "`Id(b)"},
        {"`Id(a, b, c)", "`Id(a, b)", true, "`Id(c)"},
        {"`Id(a)", "`Id(a)", true, "null"},
        {"`Id(1, b)", "`Id(\"1\")", false, ""},
        {"`Id(x, b)", "`Id(a)", false, ""},
    };
    // A match removes the widget's parts from the front: `Id(a, b, c) against `Id(a, b) leaves
    // `Id(c), and an exact match leaves null. A widget without an id matches and consumes nothing,
    // while one with more parts than the searched id does not match.
    for (auto& c : matches) {
        ZSLTerm searched = c.searched ? parsedTerm(c.searched) : ZSLTerm(ZSLNull());
        ZSLTerm widget = c.widget ? parsedTerm(c.widget) : ZSLTerm(ZSLNull());
        ZSLTerm rest{ZSLNull()};
        bool m = ZWidget::matchIdPrefix(searched, widget, rest);
        EXPECT_EQ(m, c.match) << c.searched << " / " << (c.widget ? c.widget : "null");
        if (m) {
            EXPECT_EQ(text(rest), c.rest);
        }
    }
}

// The search passes through widgets without an id but does not skip one that has an id: `Id(`f,
// `u) reaches the entry inside the id-less box, while `Id(`u) finds nothing. `Id(`t) gives the
// top-level widget and not the one inside f. A part left over at the end, as in `Id(`f, `t, `z),
// means no widget.
TEST(WidgetIds, FindWidgetByPath) {
    Tree tree;
    struct {
        const char* id;
        TestWidget* found;
    } cases[] = {
        {"`Id(`f, `t)", tree.ft}, {"`Id(`t)", tree.t},      {"`Id(`f)", tree.f},
        {"`Id(`f, `u)", tree.fu}, {"`Id(`u)", nullptr},     {"`Id(1)", tree.n1},
        {"`Id(\"1\")", tree.s1},  {"`Id(`f, `x)", nullptr}, {"`Id(`f, `t, `z)", nullptr},
    };
    for (auto& c : cases)
        EXPECT_EQ(tree.dialog.findWidget(parsedTerm(c.id)), c.found) << c.id;

    // With no id anywhere the search runs through the whole chain and must still end with a null
    // pointer, also for a null id.
    RecordingGui gui;
    TestWidget bare(&gui, nullptr);
    bare.add(new TestWidget(&gui, nullptr))->add(new TestWidget(&gui, nullptr));
    EXPECT_EQ(bare.findWidget(ZSLTerm(ZSLNull())), nullptr);
    EXPECT_EQ(bare.findWidget(parsedTerm("`Id(a)")), nullptr);
}

// The walk starts with a null prefix and extends it by the id of each widget it enters. The box
// has no id, so the entry below it is stored under `Id(`f, `u).
TEST(WidgetValues, QueryCollectsFullPathsDepthFirst) {
    Tree tree;
    tree.gui.queryMap = ZSLMap();
    tree.dialog.queryValues(ZSLTerm(ZSLNull()));
    const char* want = "$[`Id(`f, `t):\"T\", `Id(`f, `u):\"U\", `Id(`t):\"top\", `Id(1):1, "
                       "`Id(\"1\"):\"one\"]";
    EXPECT_EQ(text(tree.gui.queryMap), want);
    // A path written back into a widget's own id would make the keys of this second run longer.
    tree.gui.queryMap = ZSLMap();
    tree.dialog.queryValues(ZSLTerm(ZSLNull()));
    EXPECT_EQ(text(tree.gui.queryMap), want) << "querying changes no id";

    // A container with a value of its own gets an entry too, under its own path.
    Tree valued("\"F\"");
    valued.gui.queryMap = ZSLMap();
    valued.dialog.queryValues(ZSLTerm(ZSLNull()));
    EXPECT_EQ(text(valued.gui.queryMap->value(parsed("`Id(`f)"))), "\"F\"");

    // Without a map nothing is stored and nothing breaks.
    valued.gui.queryMap = ZSLMap(ZSLNull());
    valued.dialog.queryValues(ZSLTerm(ZSLNull()));
    EXPECT_TRUE(valued.gui.queryMap.isNull());
}

// Values are found by full path. `Id(`u) alone names no widget here, so that entry keeps "U", and
// the integer key 1 leaves the widget with the string id "1" untouched.
TEST(WidgetValues, ChangeWritesByPathAndIntoIdlessChildren) {
    Tree tree;
    ZSLValue values = parsed("$[`Id(`f, `t):\"new\", `Id(1):2, `Id(`u):\"lost\", `Id(`f):\"box\"]");
    ASSERT_TRUE(values->isMap());
    tree.dialog.changeValues(ZSLTerm(ZSLNull()), ZSLMap(static_cast<ZSLMapRep*>(values.rep())));
    EXPECT_EQ(text(tree.ft->getValue()), "\"new\"");
    EXPECT_EQ(text(tree.n1->getValue()), "2");
    EXPECT_EQ(text(tree.s1->getValue()), "\"one\"");
    EXPECT_EQ(text(tree.fu->getValue()), "\"U\"");
    EXPECT_EQ(text(tree.f->getValue()), "\"box\"");
    // The id-less HBox inside Id(f) receives the value stored for Id(f).
    EXPECT_EQ(text(tree.box->getValue()), "\"box\"");
    // There is nothing to compare here; the call must simply accept a null map.
    tree.dialog.changeValues(ZSLTerm(ZSLNull()), ZSLMap(ZSLNull()));
}

// `Enable and `Disable reach the addressed widget and everything below it, while `SetFocus and
// `SetLabel stop at the widget itself. A null result marks a term that was not carried out, such
// as `SetLabel without its argument; a value that is no term gives nil and does nothing.
TEST(WidgetCommands, ReachSubtreesOrOnlyTheAddressedWidget) {
    struct {
        const char* command;
        const char* result;
        const char *f, *ft, *fu;
    } cases[] = {
        {"`Disable()", "nil", "D", "D", "D"},
        {"`Enable()", "nil", "E", "E", "E"},
        {"`SetFocus()", "nil", "F", "", ""},
        {"`SetLabel(\"x\")", "nil", "L\"x\"", "", ""},
        {"`SetLabel()", "null", "", "", ""},
        {"`Other(1)", "null", "", "", ""},
        {"5", "nil", "", "", ""},
    };
    for (auto& c : cases) {
        // A fresh tree for each command, because notes accumulate.
        Tree tree;
        ZSLValue result = tree.f->controlWidget(parsed(c.command));
        EXPECT_EQ(text(result), c.result) << c.command;
        EXPECT_EQ(tree.f->notes, c.f) << c.command;
        EXPECT_EQ(tree.ft->notes, c.ft) << c.command;
        EXPECT_EQ(tree.fu->notes, c.fu) << c.command;
        // This widget is a sibling of f, so no command sent to f may reach it.
        EXPECT_EQ(tree.t->notes, "") << c.command;
    }
    Tree tree;
    EXPECT_EQ(text(tree.f->controlWidget(ZSLValue(ZSLNull()))), "nil");
}

// The term holds arguments of different types at known positions, so that each reader can be tried
// on one that fits and on one that does not. A wrong type and a position past the end are treated
// alike: the reader returns the given default, or null if it takes none.
TEST(GuiHelpers, ReadersIdsOptionsAndInput) {
    ZSLTerm term =
        parsedTerm("`W(`Id(a), \"s\", true, 42, `Child(), .x.defaultsize, 1.5, `Other())");
    EXPECT_EQ(text(ZGui::getIdArg(term, 0)), "`Id(a)");
    EXPECT_EQ(text(ZGui::getIdArg(term, 4)), "null");
    EXPECT_EQ(text(ZGui::getIdArg(term, 99)), "null");
    RecordingGui gui;
    EXPECT_EQ(gui.getStringArg(term, 1, "d"), "s");
    EXPECT_EQ(gui.getStringArg(term, 3, "d"), "d");
    EXPECT_EQ(gui.getStringArg(term, 9, "d"), "d");
    EXPECT_TRUE(gui.getBoolArg(term, 2, false));
    EXPECT_FALSE(gui.getBoolArg(term, 1, false));
    EXPECT_EQ(gui.getIntegerArg(term, 3, -1), 42);
    // The float 1.5 is not cut to 1; it counts as a wrong type and gives the default.
    EXPECT_EQ(gui.getIntegerArg(term, 6, -1), -1);
    EXPECT_EQ(text(ZGui::getTermArg(term, 4)), "`Child()");
    EXPECT_EQ(text(ZGui::getTermArg(term, 1)), "null");
    ZSLPath options = ZGui::getOptionsArg(term, 5);
    EXPECT_EQ(text(options), ".x.defaultsize");
    EXPECT_TRUE(ZGui::hasOption(options, "defaultsize"));
    // An option has to equal a whole path component, so the beginning of "defaultsize" is not
    // enough.
    EXPECT_FALSE(ZGui::hasOption(options, "default"));
    EXPECT_FALSE(ZGui::hasOption(ZSLPath(ZSLNull()), "defaultsize"));
    EXPECT_TRUE(ZGui::getOptionsArg(term, 1).isNull());
    EXPECT_EQ(text(ZGui::getIdTerm(parsed("`Other()"))), "null");

    // A term read from a file stays data: the readers never evaluate it.
    ZSLTerm unsafe = parsedTerm("`Label(`Shell(\"touch x\"))");
    EXPECT_EQ(gui.getStringArg(unsafe, 0, "d"), "d");

    ZSLTerm id = ZGui::createIdTerm(ZSLInteger(7));
    EXPECT_EQ(text(id), "`Id(7)");
    // The quote keeps the term data, so evaluating it later returns the id and does not look for a
    // function of that name.
    EXPECT_TRUE(id->isQuoted());
    // Null input is stored as nil, which keeps it apart from a pending input that is not set. Each
    // call also triggers returnNow, hence the count of 2 below.
    gui.returnUserInput(ZSLValue(ZSLNull()));
    EXPECT_EQ(text(gui.pendingInput), "nil");
    gui.returnUserInput(id);
    EXPECT_EQ(text(gui.pendingInput), "`Id(7)");
    EXPECT_EQ(gui.returns, 2);
    // With a null queryMap the value is dropped and no map is created.
    gui.storeQueriedValue(id, ZSLInteger(1));
    EXPECT_TRUE(gui.queryMap.isNull());
    gui.queryMap = ZSLMap();
    gui.storeQueriedValue(id, ZSLInteger(1));
    // This id is a separate term with equal content. Keys are compared by content, so the value 2
    // replaces 1 and the map keeps a single entry.
    gui.storeQueriedValue(ZGui::createIdTerm(ZSLInteger(7)), ZSLInteger(2));
    EXPECT_EQ(text(gui.queryMap), "$[`Id(7):2]");
    EXPECT_EQ(text(gui.SetMouse(ZSLInteger(1))), "\"SetMouse\"");
    // The qualified name bypasses the override and calls the base class, whose default answer is
    // false.
    EXPECT_EQ(text(gui.ZGui::SetMouse(ZSLInteger(1))), "false");
}
