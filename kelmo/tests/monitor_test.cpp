/*
 * Checks the Monitor section by standing in for the mode-line program. A Recorder supplies the
 * runner, logs the argument lists it is called with and returns a prepared answer, so the tests
 * can check both what the builder asks for and what it makes of the reply. The section text is
 * joined from its pieces and compared as a whole or from its VertRefresh line on.
 */
#include "Sections.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {
std::string join(const Pieces& p) {
    std::string s;
    for (const auto& x : p)
        s += x;
    return s;
}
Var probe(std::initializer_list<const char*> lines) {
    Var var = defaultVar();
    Init init;
    for (const char* l : lines)
        assignLine(l, var, init);
    return var;
}
// runner() captures this, so the Recorder must outlive the runner it hands out. Without an answer
// function the reply is an empty string, which adds no mode.
struct Recorder {
    std::vector<std::vector<std::string>> calls;
    std::function<std::string(const std::vector<std::string>&)> answer;
    ModeLineRunner runner() {
        return [this](const std::vector<std::string>& a) {
            calls.push_back(a);
            return answer ? answer(a) : std::string();
        };
    }
};
std::string lastLines(const std::string& s) {
    size_t v = s.find("  VertRefresh");
    return v == std::string::npos ? "" : s.substr(v);
}
} // namespace

TEST(Monitor, DefaultsWithoutProgramModes) {
    Recorder r;
    std::string s = join(CreateMonitorSection(probe({}), Init{}, r.runner()));
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(s, "Section \"Monitor\"\n"
                 "  Identifier  \t\"Primary-Monitor\"\n"
                 "  VendorName  \t\"DDC-detection\"\n"
                 "  ModelName  \t\"DDC-detection\"\n"
                 "  #Mode: VESA standard\n"
                 "  Modeline  \t\"640x480\" 25.175 640 664 760 800 480 491 493 525\n"
                 "  #Mode: VESA standard\n"
                 "  Modeline  \t\"640x480\" 28.32 640 664 760 800 480 491 493 525\n"
                 "  VertRefresh  \t47-120\n"
                 "  HorizSync    \t27-64\n"
                 "EndSection\n");
}

// Resolutions are tried in ascending order, so 800x600 comes first although it is listed second.
// The upper VSYNC limit, 90, joins the rates of both, and the horizontal limits vary fastest.
TEST(Monitor, CallOrderRatesAndLimits) {
    Recorder r;
    CreateMonitorSection(
        probe({"RESOLUTION=1024x768@60,70:800x600@60,75", "VSYNC=50-90", "MAXDAC=80-90"}), Init{},
        r.runner());
    std::vector<std::vector<std::string>> want;
    for (auto [w, h, rates, lo, hi] :
         {std::tuple{"800", "600", std::vector<const char*>{"60", "75", "90"}, "35000", "45000"},
          std::tuple{"1024", "768", std::vector<const char*>{"60", "70", "90"}, "45000", "62000"}})
        for (const char* v : rates)
            for (const char* f : {lo, hi})
                want.push_back({w, h, "80000000", f, v});
    EXPECT_EQ(r.calls, want);
}

// Calls are resolutions x rates x 2 horizontal limits x dot clocks. The default 80-300 gives 24 =
// 1 x 1 x 2 x 12 and 80-100 gives 4, counts that fit a 20 MHz step with both ends included; a
// single MAXDAC value gives one clock. HSYNC replaces the lower limit, so 800x600 starts at 30000
// instead of 35000.
TEST(Monitor, DotClocksAndHorizontalLimits) {
    struct Case {
        std::vector<const char*> lines;
        size_t calls;
        std::vector<std::string> first;
    } cases[] = {
        {{"RESOLUTION=1400x1050@60"}, 24, {"1400", "1050", "80000000", "31000", "60"}},
        {{"RESOLUTION=1400x1050@60", "MAXDAC=135"},
         2,
         {"1400", "1050", "135000000", "31000", "60"}},
        {{"RESOLUTION=\"800x600@\"75\"\"", "HSYNC=30-64", "MAXDAC=80-100"},
         4,
         {"800", "600", "80000000", "30000", "75"}},
        {{"RESOLUTION=640x480"}, 0, {}},
        // a damaged range: a thousand dot clocks for each limit, not millions
        {{"RESOLUTION=1400x1050@60", "MAXDAC=80-5640075"},
         2000,
         {"1400", "1050", "80000000", "31000", "60"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        Var var = probe({});
        Init init;
        for (const char* l : c.lines)
            assignLine(l, var, init);
        CreateMonitorSection(var, init, r.runner());
        ASSERT_EQ(r.calls.size(), c.calls) << c.lines[0];
        if (c.calls) {
            EXPECT_EQ(r.calls.front(), c.first);
        }
    }
}

// The 24 calls return the same mode, so equal find and rfind positions prove it was written once.
// The ranges come from the mode line: 75 MHz / 1328 = 56.476 kHz gives 55-57, and that / 806 =
// 70.07 Hz gives 69-71, the whole part minus and plus one.
TEST(Monitor, KeepsEachModeOnceAndDerivesRanges) {
    Recorder r;
    r.answer = [](const std::vector<std::string>&) {
        return std::string("56.476\n70.07\nModeline \"1024x768\" 75 1024 1048 1184 1328 "
                           "768 771 777 806 -hsync\nextra\n");
    };
    std::string s =
        join(CreateMonitorSection(probe({"RESOLUTION=1024x768@70"}), Init{}, r.runner()));
    EXPECT_EQ(r.calls.size(), 24u);
    EXPECT_EQ(s.find("  #Mode: 1024x768 70.07 Hz : 56.476 Khz\n"
                     "  Modeline  \t\"1024x768\" 75 1024 1048 1184 1328 768 771 777 806 -hsync\n"),
              s.rfind("  #Mode: 1024x768"));
    EXPECT_EQ(lastLines(s), "  VertRefresh  \t69-71\n  HorizSync    \t55-57\nEndSection\n");
}

// Without a usable mode the default ranges stay, as with a zero total or missing fields. In the
// shifted case the empty field moves both totals: 75 MHz / 1184 = 63.3 kHz gives 62-64, and 63344
// Hz / 777 = 81.5 Hz gives 80-82.
TEST(Monitor, StandardModeIsADuplicateAndBrokenModesAddNothing) {
    struct Case {
        std::string out;
        bool kept;
        std::string ranges;
    } cases[] = {
        {"31.5\n60\nModeline \"640x480\" 25.175 640 664 760 800 480 491 493 525\n", false,
         "  VertRefresh  \t47-120\n  HorizSync    \t27-64\n"},
        {"1\n2\nModeline \"z\" 75 1024 1048 1184 0 768 771 777 806\n", true,
         "  VertRefresh  \t47-120\n  HorizSync    \t27-64\n"},
        {"1\n2\nModeline \"z\" 75\n", true, "  VertRefresh  \t47-120\n  HorizSync    \t27-64\n"},
        {"1\n2\n", false, "  VertRefresh  \t47-120\n  HorizSync    \t27-64\n"},
        // Two blanks shift the fields: the horizontal total becomes 1184.
        {"1\n2\nModeline \"s\" 75  1024 1048 1184 1328 768 771 777 806\n", true,
         "  VertRefresh  \t80-82\n  HorizSync    \t62-64\n"},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.answer = [&](const std::vector<std::string>&) { return c.out; };
        std::string s = join(CreateMonitorSection(probe({"RESOLUTION=640x480@60", "MAXDAC=80"}),
                                                  Init{}, r.runner()));
        SCOPED_TRACE(c.out);
        // The built-in modes are headed "VESA standard", so this heading shows up just for a mode
        // taken from the program.
        EXPECT_EQ(s.find("  #Mode: 640x480 ") != std::string::npos, c.kept);
        EXPECT_EQ(lastLines(s), c.ranges + "EndSection\n");
    }
}
