// The channel plans: every row of the table against the plans' runs, and
// the conversions and stepping of one plan.
#include "country.h"
#include "frequencyTable.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// A stretch of evenly spaced channels, in kHz. Its spans are counted on as one sequence even where
// they jump about in the table: in the pal-europe run from 105250 by 7000, SE1 to SE10 take the
// first ten places, so E5 gets 105250 + 10 * 7000 = 175250.
struct run {
    // First and last row name of each span, both included; the first must not come after the last
    // in the table.
    std::vector<std::pair<const char*, const char*>> spans;
    // A step of 0 serves the runs that hold a single channel.
    int first, step;
};

// Each plan as runs over the rows it has, in row order.
const std::vector<std::vector<run>> plans = {
    {{{{"2", "4"}}, 55250, 6000},
     {{{"5", "5"}}, 77250, 0},
     {{{"6", "6"}}, 83250, 0},
     {{{"7", "13"}}, 175250, 6000},
     {{{"14", "83"}}, 471250, 6000}},
    {{{{"1", "1"}}, 73250, 0},
     {{{"2", "4"}}, 55250, 6000},
     {{{"5", "5"}}, 77250, 0},
     {{{"6", "6"}}, 83250, 0},
     {{{"7", "13"}}, 175250, 6000},
     {{{"14", "22"}}, 121250, 6000},
     {{{"23", "94"}}, 217250, 6000},
     {{{"95", "99"}}, 91250, 6000},
     {{{"100", "125"}}, 649250, 6000},
     {{{"T7", "T14"}}, 8250, 6000}},
    {{{{"1", "1"}}, 72000, 0},
     {{{"2", "4"}}, 54000, 6000},
     {{{"5", "5"}}, 78000, 0},
     {{{"5A", "5A"}}, 138250, 0},
     {{{"6", "6"}}, 84000, 0},
     {{{"7", "13"}}, 174000, 6000},
     {{{"14", "22"}}, 120000, 6000},
     {{{"23", "94"}}, 216000, 6000},
     {{{"95", "95"}}, 900000, 0},
     {{{"96", "96"}}, 960000, 0},
     {{{"97", "99"}}, 102000, 6000},
     {{{"100", "125"}}, 648000, 6000},
     {{{"T7", "T14"}}, 7000, 6000}},
    {{{{"1", "3"}}, 91250, 6000},
     {{{"4", "7"}}, 171250, 6000},
     {{{"8", "12"}}, 193250, 6000},
     {{{"45", "62"}}, 663250, 6000}},
    {{{{"13", "21"}}, 109250, 6000},
     {{{"22", "22"}}, 165250, 0},
     {{{"23", "23"}}, 223250, 0},
     {{{"24", "27"}}, 231250, 6000},
     {{{"28", "63"}}, 253250, 6000}},
    {{{{"E2", "S03"}}, 48250, 7000},
     {{{"SE1", "SE10"}, {"E5", "E12"}, {"SE11", "SE20"}}, 105250, 7000},
     {{{"S21", "S41"}, {"21", "69"}}, 303250, 8000}},
    {{{{"R1", "R1"}}, 49750, 0},
     {{{"R2", "R2"}}, 59250, 0},
     {{{"R3", "R3"}}, 77250, 0},
     {{{"R4", "R4"}}, 84250, 0},
     {{{"R5", "R5"}}, 93250, 0},
     {{{"SE1", "SE10"}, {"R6", "R6"}}, 105250, 7000},
     {{{"R7", "R12"}, {"SE11", "SE11"}}, 183250, 8000},
     {{{"SE12", "SE20"}}, 238250, 7000},
     {{{"S21", "S41"}, {"21", "69"}}, 303250, 8000}},
    {{{{"2", "2"}}, 53750, 0},
     {{{"3", "3"}}, 62250, 0},
     {{{"4", "4"}}, 82250, 0},
     {{{"5", "5"}, {"6", "7"}}, 175250, 8500},
     {{{"8", "8"}}, 201250, 0},
     {{{"9", "9"}}, 210250, 0},
     {{{"10", "12"}}, 210250, 7000}},
    {{{{"1", "1"}}, 45250, 0},
     {{{"2", "2"}}, 55250, 0},
     {{{"3", "3"}}, 62250, 0},
     {{{"4", "4"}}, 175250, 0},
     {{{"5", "5"}}, 182250, 0},
     {{{"5A", "5A"}}, 138250, 0},
     {{{"6", "10"}}, 189250, 7000}},
    {{{{"0", "0"}}, 46250, 0},
     {{{"1", "1"}}, 57250, 0},
     {{{"2", "2"}}, 64250, 0},
     {{{"3", "3"}}, 86250, 0},
     {{{"4", "4"}}, 95250, 0},
     {{{"5", "5"}}, 102250, 0},
     {{{"6", "9"}}, 175250, 7000},
     {{{"10", "10"}}, 209250, 0},
     {{{"11", "11"}}, 216250, 0},
     {{{"28", "35"}}, 527250, 7000},
     {{{"39", "69"}}, 604250, 7000}},
    {{{{"0", "2"}}, 45750, 8000}, {{{"3", "8"}}, 175250, 8000}, {{{"21", "69"}}, 471250, 8000}},
};
// Rows each plan has, in the order of plans. They are written down apart from the runs, so a slip
// in a span shows up as a wrong count.
const int channels[11] = {82, 133, 134, 30, 51, 104, 102, 11, 11, 51, 58};

// Finds a row by its exact name, case included, and gives -1 for an unknown one. The plans must
// therefore use only names the table has, since the result serves as an index.
int row(const std::string& name) {
    for (int r = 0; r < frequencyRows; ++r)
        if (name == frequencyTable[r].name) return r;
    return -1;
}

// Builds the expected frequencies of a plan from its runs and compares them with the whole table,
// so rows the plan lacks are checked too: they must hold 0.
TEST(Country, EveryRowOfEveryPlanFollowsItsRuns) {
    ASSERT_STREQ(frequencyTable[0].name, "E2");
    ASSERT_STREQ(frequencyTable[frequencyRows - 1].name, "xxx");
    // The row order the stepping follows.
    EXPECT_EQ(row("S03") + 1, row("R1"));
    EXPECT_EQ(row("SE20") + 1, row("S21"));
    EXPECT_EQ(row("5") + 1, row("5A"));
    EXPECT_EQ(row("125") + 1, row("T7"));
    for (int plan = 0; plan < 11; ++plan) {
        std::map<int, int> want;
        for (const run& r : plans[static_cast<size_t>(plan)]) {
            // Counts the channels of the run across its spans, and a skipped 5A does not raise it.
            // In the fourth plan's run from 4 to 7, channel 5 gets 177250 and channel 6 the next
            // step, 183250, although the row of 5A lies between them.
            int k = 0;
            for (auto [from, to] : r.spans)
                for (int i = row(from); i <= row(to); ++i) {
                    if (std::string(frequencyTable[i].name) == "5A" && std::string(from) != "5A")
                        continue; // inside a span only where the plan has it
                    want[i] = r.first + r.step * k++;
                }
        }
        // Two runs claiming the same row would leave one entry in the map, so an overlap makes the
        // size fall short.
        EXPECT_EQ(static_cast<int>(want.size()), channels[plan]) << plan;
        for (int i = 0; i < frequencyRows; ++i) {
            int w = want.count(i) ? want[i] : 0;
            EXPECT_EQ(frequencyTable[i].freq[plan], w)
                << country::names[plan] << " " << frequencyTable[i].name;
        }
        country c(plan);
        // channelCount() is one more than the channels the plan has: 105 for the 104 of
        // pal-europe.
        EXPECT_EQ(c.channelCount(), channels[plan] + 1);
    }
}

// Frequencies are in sixteenths of a MHz: the lowest channel, E2 at 48250 kHz, gives 48250 * 16 /
// 1000 = 772, and the highest, 69 at 855250 kHz, gives 13684. An unknown name falls back to plan
// 0.
TEST(Country, SelectionByNameAndId) {
    country e("pal-europe");
    EXPECT_EQ(e.getId(), 5);
    EXPECT_EQ(e.channelCount(), 105);
    EXPECT_EQ(e.maxfreq(), 13684);
    EXPECT_EQ(e.minfreq(), 772);
    EXPECT_EQ(e.finerange(), 64);
    struct {
        const char* name;
        int id;
        const char* chosen;
    } names[] = {{"atlantis", 0, "ntsc-bcast-usa"}, {"pal-ireland", 10, "pal-ireland"}};
    for (auto& n : names) {
        country c(n.name);
        EXPECT_EQ(c.getId(), n.id);
        EXPECT_STREQ(c.getName(), n.chosen);
    }
    // An id just past the last plan falls back to 5, a negative one to 0; 10 and 0 are the ends of
    // the valid range.
    struct {
        int given, id;
    } ids[] = {{11, 5}, {-3, 0}, {10, 10}, {0, 0}};
    for (auto& i : ids) {
        country c(i.given);
        EXPECT_EQ(c.getId(), i.id) << i.given;
        EXPECT_STREQ(c.getName(), country::names[i.id]);
    }
    e.setcountry("ntsc-cable-usa");
    EXPECT_EQ(e.channelCount(), 134);
}

// A name must match a whole row, case included, and the plan must have that row: 5 is in the table
// but not in pal-europe, so it answers -1 just as the unknown Q7 does.
TEST(Country, NamesAndFrequencies) {
    country c("pal-europe");
    struct {
        const char* name;
        int freq;
    } names[] = {{"E5", 2804},  {"e5", -1},  {"21", 7540}, {"5", -1}, {"E2", 772},
                 {"S21", 4852}, {"xxx", -1}, {"Q7", -1},   {"SE", -1}};
    for (auto& n : names)
        EXPECT_EQ(c.channeltofreq(n.name, 0), n.freq) << n.name;
    // The second argument is a fine offset added to the table frequency.
    EXPECT_EQ(c.channeltofreq("E5", 3), 2807);
    // 2867 is 63 above E5 at 2804 but only 49 below E6 at 2916, so E6 is the answer. A frequency
    // far below the plan gives the closing row's name and one far above it a null pointer, so a
    // caller has to be ready for both.
    struct {
        int t;
        const char* name;
    } freqs[] = {{2804, "E5"}, {2867, "E6"}, {10, "xxx"}, {772, "E2"}, {20000, nullptr}};
    for (auto& f : freqs) {
        const char* got = c.freqtochannel(f.t);
        if (!f.name)
            EXPECT_EQ(got, nullptr) << f.t;
        else
            EXPECT_STREQ(got, f.name) << f.t;
    }
    EXPECT_EQ(c.indextofreq(row("E5")), 2804);
    // The table holds 0 for a row the plan lacks, but the lookup answers -1.
    EXPECT_EQ(c.indextofreq(row("R1")), -1);
    EXPECT_EQ(c.freqtofine(), 0);
}

// One cursor runs through the whole test, so the order of the calls matters: each step starts
// where the one before it stopped. Stepping back from E2 wraps to 69, and stepping on from there
// returns to E2.
TEST(Country, SteppingFollowsRowOrderAndWraps) {
    char out[8];
    country c("pal-europe");
    EXPECT_EQ(c.firstchannel(out), 772);
    EXPECT_STREQ(out, "E2");
    EXPECT_EQ(c.prevchannel(out), 13684);
    EXPECT_STREQ(out, "69");
    EXPECT_EQ(c.channelnumber(), 104);
    EXPECT_EQ(c.nextchannel(out), 772);
    EXPECT_STREQ(out, "E2");
    EXPECT_EQ(c.channelnumber(), 1);
    EXPECT_TRUE(c.setchannel("E12"));
    EXPECT_EQ(c.nextchannel(out), 231250 * 16 / 1000);
    EXPECT_STREQ(out, "SE11");
    EXPECT_EQ(c.currentchannel(out), 3700);
    EXPECT_STREQ(out, "SE11");
    // S03 is the sixth channel; the R rows after it are skipped.
    EXPECT_TRUE(c.setchannel("S03"));
    EXPECT_EQ(c.channelnumber(), 6);
    c.nextchannel(out);
    EXPECT_STREQ(out, "SE1");
    EXPECT_EQ(c.channelnumber(), 7);
    // A row the plan lacks is found but answers false; an unknown name
    // leaves the cursor.
    EXPECT_FALSE(c.setchannel("R3"));
    c.currentchannel(out);
    EXPECT_STREQ(out, "R3");
    EXPECT_FALSE(c.setchannel("nope"));
    c.currentchannel(out);
    EXPECT_STREQ(out, "R3");
    // Unlike an unknown name, a null one moves the cursor: it goes from R3 back to the first
    // channel, E2.
    EXPECT_FALSE(c.setchannel(nullptr));
    EXPECT_EQ(c.currentchannel(out), 772);

    // Stepping goes by row and not by frequency: 95 follows 94 although it lies far lower, at
    // 91250 kHz against 643250.
    country usa("ntsc-cable-usa");
    ASSERT_TRUE(usa.setchannel("94"));
    EXPECT_EQ(usa.nextchannel(out), 91250 * 16 / 1000);
    EXPECT_STREQ(out, "95");
}

} // namespace
