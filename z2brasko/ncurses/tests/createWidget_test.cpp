// The widget factory: argument positions, children, stretch flags, and the
// names that make no widget, over a root widget without a terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "UITestSupport.h"
#include "createWidget.h"
#include "debugStream.h"
#include "scratch_dir.h"
#include "secretMask.h"

namespace {
// The tree below a widget: each child as its id (or -), an s when it is
// stretchable, and its own children in brackets.
std::string tree(const NCWidget* widget) {
    std::string out;
    for (const NCWidget* child = widget->FirstChild(); child; child = child->NextSibling()) {
        if (!out.empty()) out += " ";
        out += child->id().isNull() ? "-" : child->id().toString();
        if (const_cast<NCWidget*>(child)->stretchable()) out += "s";
        std::string inner = tree(child);
        if (!inner.empty()) out += "[" + inner + "]";
    }
    return out;
}

std::string built(const std::string& text, bool stretch = false) {
    NCWidget root(nullptr, ZSLValue(ZSLNull()), nullptr);
    createWidget(nullptr, &root, parsedTerm(text), stretch);
    return tree(&root);
}
} // namespace

TEST(WidgetFactory, PositionsChildrenAndStretch) {
    const struct {
        const char* term;
        const char* want;
    } cases[] = {
        {"`VBox(`Id(`v), `Label(`Id(`a), \"x\"), `HBox(`Label(\"y\")))", "`Id(`v)[`Id(`a) -[-]]"},
        {"`Frame(`Id(`f), \"label\", `Label(`Id(`l), \"x\"))", "`Id(`f)[`Id(`l)]"},
        {"`Frame(\"label\", `Label(`Id(`l), \"x\"))", "-[`Id(`l)]"},
        // the Id is expected at 0: a Checkbox with only a label has none
        {"`Checkbox(\"label\", true)", "-"},
        {"`Checkbox(`Id(`c), \"label\", true)", "`Id(`c)"},
        // a push button's option path shifts its Id to 1
        {"`Pushbutton(.default, `Id(`ok), \"OK\")", "`Id(`ok)"},
        {"`Pushbutton(`Id(`ok), \"OK\")", "`Id(`ok)"},
        // unlisted names are transparent containers
        {"`Foo(`Id(`x), `Label(`Id(`l), \"a\"))", "`Id(`x)[`Id(`l)]"},
        // Stretch gives its children the flag; font terms take it away; the
        // stretch box of an empty Stretch sets its own flags in its layout
        {"`VBox(`Stretch(`Label(`Id(`a), \"x\")), `Stretch())", "-[`Id(`a)s -]"},
        {"`VBox(`Stretch(`FontSize(1, `Label(`Id(`a), \"x\"))))", "-[`Id(`a)]"},
        {"`VBox(`Spacing(`Label(`Id(`a), \"x\")), `Spacing())", "-[`Id(`a)]"},
        // names that make no widget
        {"`ZarnImage(\"a.png\")", ""},
        {"`FontSize(1)", ""},
        {"`VBox(`Label(\"x\"), 5, \"text\")", "-[-]"},
        // no term at all: parsedTerm gives a null term
        {"5", ""},
        // selection boxes: the item list, and the items as children
        {"`SelectionBox(`Id(`s), \"l\", [`Item(\"a\"), `Item(\"b\"), \"c\"])", "`Id(`s)"},
        {"`SelectionBox(.notify, `Id(`s), \"l\", 5, 0, `Label(`Id(`in), \"x\"))",
         "`Id(`s)[`Id(`in)]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(built(c.term), c.want) << c.term;
    EXPECT_EQ(built("`Label(`Id(`a), \"x\")", true), "`Id(`a)s");
}

TEST(WidgetFactory, DebugLinesOfUnknownAndIgnoredNames) {
    zarntest::ScratchDir dir("ncfactory");
    std::string log = dir / "dbg";
    setenv("VA_ROVI_DBG", log.c_str(), 1);
    debugStream.start();
    built("`Foo(`VelkImage(), `Stretch(`Label(\"x\")))");
    built("`SelectionBox(`Id(`s), \"l\", [`Item(\"a\"), `Item(\"b\"), \"c\"])");
    unsetenv("VA_ROVI_DBG");
    debugStream.start();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    EXPECT_NE(s.find("Display 0 (ZT_TERM)`Foo(`VelkImage(), `Stretch(`Label(\"x\")))\n"), s.npos)
        << s;
    EXPECT_NE(s.find("\nDisplay Unknown widget Foo\n"), s.npos) << s;
    EXPECT_NE(s.find("\nDisplayImage IGNORED\n"), s.npos) << s;
    EXPECT_NE(s.find("\nDisplay 1 (ZT_TERM)`Label(\"x\")\n"), s.npos) << s;
}

// The class of each widget term and the size its layout asks for: the
// argument positions of the numbers show in the sizes.
TEST(WidgetFactory, ClassesAndRequiredSizes) {
    const struct {
        const char* term;
        const char* type;
        uint32_t lines, columns;
    } cases[] = {
        {"`Label(`Id(`a), \"abc\\ndef\")", "NCWLabel", 2, 4},
        {"`Header(\"Title\")", "NCWLabel", 1, 5},
        {"`Pushbutton(`Id(`b), \"&OK\")", "NCWPushbutton", 1, 4},
        {"`Pushbutton(`Id(`b), \"\")", "NCWPushbutton", 1, 2},
        {"`Pushbutton(`Id(`b), \"0123456789012345678901234567890123456789\")", "NCWPushbutton", 1,
         30},
        {"`Checkbox(`Id(`c), \"&Check\", true)", "NCWCheckbox", 1, 8},
        {"`Radiobutton(`Id(`r), `Id(`g), \"One\", true)", "NCWRadiobutton", 1, 6},
        // without lengths: 20 columns; the label may be wider
        {"`Textentry(`Id(`t), \"Name\", \"\")", "NCWTextentry", 2, 20},
        {"`Textentry(`Id(`t), \"A label of twenty-five ..\", \"\")", "NCWTextentry", 2, 25},
        // the 0 at position 3 is read twice: no maximum, no width
        {"`Textentry(`Id(`t), \"\", \"\", 0, 30)", "NCWTextentry", 2, 20},
        {"`Textentry(`Id(`t), \"\", \"\", 10, 30)", "NCWTextentry", 2, 10},
        {"`Textentry(`Id(`t), \"\", \"\", 8)", "NCWTextentry", 2, 8},
        {"`Textentry(`Id(`t), \"\", \"\", 30, 10)", "NCWTextentry", 2, 10},
        {"`Password(`Id(`p), \"\", \"\", 30, 10)", "NCWTextentry", 2, 10},
        {"`ProgressBar(`Id(`p), \"label\", 0)", "NCWProgressBar", 2, 10},
        {"`VBox(`Id(`v))", "NCWLayoutBox", 1, 1},
        {"`Dialog(`Id(`d))", "NCWContainer", 1, 1},
        {"`RichText(`Id(`r), \"text\")", "NCWRichText", 7, 22},
        {"`RichText(`Id(`r), \"text\", 30, 10)", "NCWRichText", 12, 32},
    };
    for (const auto& c : cases) {
        NCWidget root(nullptr, ZSLValue(ZSLNull()), nullptr);
        NCWidget* widget = createWidget(nullptr, &root, parsedTerm(c.term), false);
        ASSERT_NE(widget, nullptr) << c.term;
        EXPECT_EQ(widget->TypeName(), c.type) << c.term;
        widget->InitLayout();
        EXPECT_EQ(widget->minSize().H(), c.lines) << c.term;
        EXPECT_EQ(widget->minSize().W(), c.columns) << c.term;
    }
}

TEST(WidgetFactory, ProgressBarValuesAreClamped) {
    NCWidget root(nullptr, ZSLValue(ZSLNull()), nullptr);
    const struct {
        const char* term;
        const char* value;
        int64_t want;
    } cases[] = {
        {"`ProgressBar(`Id(`p), \"\")", "150", 100},
        {"`ProgressBar(`Id(`p), \"\", -4)", "55", 55},
        {"`ProgressBar(`Id(`p), \"\", 100)", "-5", 0},
        {"`ProgressBar(`Id(`p), \"\", 100)", "\"50\"", 0},
        {"`ProgressBar(`Id(`p), \"\", 2147483647)", "2147483646", 2147483646},
    };
    for (const auto& c : cases) {
        NCWidget* bar = createWidget(nullptr, &root, parsedTerm(c.term), false);
        bar->setValue(parsed(c.value));
        EXPECT_EQ(bar->getValue().toString(), std::to_string(c.want)) << c.term << c.value;
    }
}

TEST(WidgetFactory, PasswordTextsMasked) {
    EXPECT_EQ(maskedTerm(parsed("`VBox(`Password(`Id(`p), \"Pw\", \"s3cret\"), "
                                "[`Password(`Id(`q), \"\", \"x\", 8)], "
                                "`Textentry(`Id(`t), \"Name\", \"Anna\"))"))
                  .toString(),
              "`VBox(`Password(`Id(`p), \"Pw\", \"***\"), [`Password(`Id(`q), \"\", \"***\", 8)], "
              "`Textentry(`Id(`t), \"Name\", \"Anna\"))");
}

// The Item terms of a selection box's list become its entries (the string
// is skipped), reported as the box's children for queries.
TEST(WidgetFactory, SelectionBoxEntries) {
    NCWidget root(nullptr, ZSLValue(ZSLNull()), nullptr);
    NCWidget* box = createWidget(
        nullptr, &root,
        parsedTerm("`SelectionBox(`Id(`s), \"l\", [`Item(`Id(`a), \"a\"), `Item(\"b\"), \"c\"])"),
        false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TypeName(), "NCWListBox");
    ASSERT_EQ(box->children().size(), 2u);
    EXPECT_EQ(box->children()[0]->id().toString(), "`Id(`a)");
    EXPECT_TRUE(box->children()[1]->id().isNull());
}
