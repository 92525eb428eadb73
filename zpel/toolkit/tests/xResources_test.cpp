// Resource paths, lookups and additions, colours, palettes, weights, fonts
// and the string-list helpers.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include <string>

#include "toolkit_env.h"
#include "xLook.h"
#include "xResources.h"
#include "xStringList.h"
#include "xWidgetResInfo.h"

// Follows text settings to their effect on widgets: names grow into instance and class paths, the
// database finds values under those paths, and setDefPalette and setDefFont turn the values into a
// palette and a font. Lines are added to the database and not taken out again, so the tests that
// add some use widget names of their own. Lines have to be added before the setDef call that
// should see them. The text parsers underneath, for colours, weights, sizes and lists, are checked
// with tables of input and expected result.
TEST(ResourcePath, GrowsFromTheRoot) {
    const xWidgetResInfo& root = xWidgetResInfo::root();
    xWidgetResInfo ban(&root, "bandialog", "BanDialog");
    EXPECT_EQ(ban.instancePath(), "zpel.bandialog");
    EXPECT_EQ(ban.classPath(), "ZPEL.BanDialog");
    // An empty name adds neither a component nor a dot. The instance and class halves are
    // independent, so the "x" with an empty class below lengthens only the instance path.
    xWidgetResInfo same(&ban, "", "");
    EXPECT_EQ(same.instancePath(), ban.instancePath());
    EXPECT_EQ(same.classPath(), ban.classPath());
    xWidgetResInfo half(&ban, "x", "");
    EXPECT_EQ(half.instancePath(), "zpel.bandialog.x");
    EXPECT_EQ(half.classPath(), "ZPEL.BanDialog");
    // Texts beyond the old fixed buffers are kept whole.
    std::string longName(600, 'n');
    xWidgetResInfo deep(&root, longName.c_str(), "Deep");
    // The 5 is the length of "zpel." in front of the 600 letters.
    EXPECT_EQ(deep.instancePath().size(), 5 + 600);
}

TEST(Resources, PutGetAndWidgetDefaults) {
    xResources& db = testResources();
    xWidgetResInfo path(&xWidgetResInfo::root(), "putdialog", "PutDialog");
    EXPECT_EQ(db.get(&path, "nothing", "Nothing"), nullptr);
    db.put(&path, "title", "By instance");
    // putClass files the value under the class path, so the lookup below finds it through "Label"
    // although nothing was put for the instance name "label".
    db.putClass(&path, "Label", "By class");
    EXPECT_STREQ(db.get(&path, "title", "Title"), "By instance");
    EXPECT_STREQ(db.get(&path, "label", "Label"), "By class");
    // Widget lines are the weakest: they never replace what is set.
    const char* lines[] = {"zpel.putdialog.title: from widget", "*PutDialog.fresh: new", nullptr};
    db.setWdgetInit(lines);
    // Merging the same lines a second time must leave the results as they were. The null pointer
    // at the end of the array marks where the lines stop.
    db.setWdgetInit(lines);
    EXPECT_STREQ(db.get(&path, "title", "Title"), "By instance");
    EXPECT_STREQ(db.get(&path, "fresh", "Fresh"), "new");
    std::string longValue(1000, 'v');
    db.put(&path, "long", longValue.c_str());
    EXPECT_EQ(std::string(db.get(&path, "long", "Long")), longValue);
}

TEST(Colors, Table) {
    // Numbers follow the C prefixes: "010" is octal, so it gives blue 8, and "255" fills only the
    // lowest byte, which is blue. "-1" has all bits set and comes out white. Names match whatever
    // their case and spaces, and "#12345" fails because five digits form no colour.
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"0xc3c3c3", "195,195,195"},
        {"  0xff0000", "255,0,0"},
        {"255", "0,0,255"},
        {"010", "0,0,8"},
        {"-1", "255,255,255"},
        {"#afafaf", "175,175,175"},
        {"light yellow", "255,255,224"},
        {"LightYellow", "255,255,224"},
        {"grey72", "184,184,184"},
        {"Navy Blue", "0,0,128"},
        {"White", "255,255,255"},
        {"no such colour", "invalid"},
        {"#12345", "invalid"},
        {"", "invalid"},
    };
    for (const auto& c : cases) {
        // Starts out invalid in each round, so "invalid" is also the result when a text leaves the
        // colour untouched.
        QColor color;
        setStrColor(color, c.text);
        std::string got = color.isValid()
                              ? std::to_string(color.red()) + "," + std::to_string(color.green()) +
                                    "," + std::to_string(color.blue())
                              : "invalid";
        EXPECT_EQ(got, c.want) << "'" << c.text << "'";
    }
    // A valid colour is needed here to show that a null text changes nothing; an invalid one could
    // not tell the difference.
    QColor kept(1, 2, 3);
    setStrColor(kept, nullptr);
    EXPECT_EQ(kept, QColor(1, 2, 3));
}

TEST(Palette, DefaultsAndResources) {
    testApp();
    xWidgetResInfo plain(&xWidgetResInfo::root(), "plainwidget", "PlainWidget");
    QWidget w;
    setDefPalette(&w, &plain);
    const QPalette& p = w.palette();
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), QColor(195, 195, 195));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Button), QColor(195, 195, 195));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), QColor(195, 195, 195));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    // Light, Dark and Mid are not set separately: they are expected to follow from the background
    // by Qt's own factors.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Light), QColor(195, 195, 195).lighter(150));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Dark), QColor(195, 195, 195).darker(200));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Mid), QColor(195, 195, 195).darker(120));

    xWidgetResInfo styled(&xWidgetResInfo::root(), "styledwidget", "StyledWidget");
    // The first two lines address the widget by class, the third by its full instance path, so
    // both ways of matching feed the same palette.
    const char* lines[] = {"*StyledWidget.Background: grey72",
                           "*StyledWidget.BaseColor: light yellow",
                           "zpel.styledwidget.textcolor: 0x0000ff", nullptr};
    testResources().setWdgetInit(lines);
    QWidget s;
    setDefPalette(&s, &styled);
    const QPalette& q = s.palette();
    EXPECT_EQ(q.color(QPalette::Active, QPalette::Window), QColor(184, 184, 184));
    EXPECT_EQ(q.color(QPalette::Inactive, QPalette::Base), QColor(255, 255, 224));
    EXPECT_EQ(q.color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(q.color(QPalette::Disabled, QPalette::Base), QColor(184, 184, 184))
        << "a disabled field shows the background";
}

TEST(Fonts, WeightsSizesAndResources) {
    // Words match in any case, numbers pass through unbounded, and an unknown word or null gives
    // 50. A number may be hexadecimal: "0x10" is 16.
    const struct {
        const char* text;
        int want;
    } weights[] = {{"Bold", 75},   {"BOLD", 75},     {"bold", 75},  {"light", 25},
                   {"Normal", 50}, {"demibold", 63}, {"black", 87}, {"600", 600},
                   {"0x10", 16},   {"heavy", 50},    {nullptr, 50}};
    for (const auto& w : weights)
        EXPECT_EQ(xFontWeight(w.text), w.want) << (w.text ? w.text : "(null)");
    std::string longWord(400, 'B');
    EXPECT_EQ(xFontWeight(longWord.c_str()), 50);

    testApp();
    EXPECT_EQ(setStrFont("Sans", "9", "600").weight(), 99) << "clamped only when applied";
    QFont f = setStrFont("Sans", nullptr, "bold");
    // A missing size gives 12 points, whereas "abc" below reads as 0 and leaves the size Qt chose.
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_EQ(f.weight(), 75);
    EXPECT_FALSE(f.italic());
    EXPECT_GT(setStrFont(nullptr, "abc", nullptr).pointSize(), 0) << "a size of 0 keeps Qt's";
    // A size past any screen (past an int, even) is bounded: text still draws.
    for (const char* huge : {"99999999999", "145", "2147483648"})
        EXPECT_EQ(setStrFont(nullptr, huge, nullptr).pointSize(), maxFontPoints) << huge;
    // 144 passes through unchanged, while 145 in the loop above already comes back as the bound.
    EXPECT_EQ(setStrFont(nullptr, "144", nullptr).pointSize(), 144);
    // "Fixed" stays fixed-width where fontconfig knows no such family.
    for (const char* fixed : {"Fixed", "fixed"})
        EXPECT_TRUE(QFontInfo(setStrFont(fixed, "12", "normal")).fixedPitch()) << fixed;

    xWidgetResInfo path(&xWidgetResInfo::root(), "fontwidget", "FontWidget");
    // The keys mix "Font.Size" and "font.weight" on purpose of coverage: either spelling of the
    // component must be found.
    const char* lines[] = {"*FontWidget.Font.Size: 17", "*FontWidget.font.weight: demibold",
                           nullptr};
    testResources().setWdgetInit(lines);
    QWidget w;
    // Read before setDefFont changes the font, so that the last check compares against the
    // widget's original family.
    QString family = w.font().family();
    setDefFont(&w, &path);
    EXPECT_EQ(w.font().pointSize(), 17);
    EXPECT_EQ(w.font().weight(), 63);
    EXPECT_EQ(w.font().family(), family) << "a missing family stays the widget's";
}

TEST(StringLists, BuildTestAndFind) {
    // A colon separates pieces, an unescaped semicolon ends the list, and a backslash keeps either
    // as plain text. "a:b\:c;d" therefore gives "a" and "b:c", with "d" dropped. A colon closes
    // the piece before it, even an empty one, so ":" gives one empty piece but "a:" adds none
    // after "a".
    const struct {
        const char* text;
        const char* want;
    } lists[] = {{"a:b\\:c;d", "[a][b:c]"}, {"a:", "[a]"}, {":", "[]"},       {"\"x\":y", "[x][y]"},
                 {"a\\;b", "[a;b]"},        {"", ""},      {"::a", "[][][a]"}};
    for (const auto& c : lists) {
        QByteArrayList list;
        buildList(list, c.text);
        std::string got;
        for (const QByteArray& s : list)
            got += "[" + s.toStdString() + "]";
        EXPECT_EQ(got, c.want) << c.text;
    }

    // One matching pattern is enough, and case counts. "b" does not match from inside "abc". An
    // empty pattern list accepts the text, and an empty text passes even against "x".
    const struct {
        QByteArrayList patterns;
        const char* text;
        bool want;
    } tests[] = {{{"ab.*"}, "abc", true},  {{"b"}, "abc", false}, {{"b", "a.c"}, "abc", true},
                 {{}, "abc", true},        {{"x"}, "", true},     {{"A.*"}, "abc", false},
                 {{"[a-c]+"}, "abc", true}};
    for (const auto& t : tests)
        EXPECT_EQ(testString(t.patterns, QString(t.text)), t.want) << t.text;

    QByteArrayList list{QByteArray("one"), QByteArray(""), QByteArray("two")};
    EXPECT_TRUE(inList(list, "two"));
    EXPECT_FALSE(inList(list, "TWO"));
    EXPECT_TRUE(inList(list, QByteArray("")));
    // Qt's own comparison treats a null and an empty QByteArray as equal, so inList has to tell
    // them apart itself for this to hold.
    EXPECT_FALSE(inList(list, QByteArray())) << "null equals only null";
}
