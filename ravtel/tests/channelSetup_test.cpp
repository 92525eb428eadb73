// The channel setup pages on the simulated card: the frequency digits, a
// program loaded onto its table channel with fine tuning, an input without
// tuner, the country chosen at once, the search stopping on a station, and
// the main window taking the pages' values on OK.
#include "cfreq.h"
#include "channel.h"
#include "cselector.h"
#include "rcfile.h"
#include "simulatedCards.h"
#include "telvTVScreenWidget.h"
#include "telvTVscan.h"
#include "testApplication.h"
#include "v4lxif.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test works on settings of its own and names its simulated card through open() or
// prepareScan(). A frequency the page asks for travels by signal to the screen, which tunes the
// card. Members are destroyed from the bottom up, so the page goes before top, which deletes the
// screen as its child widget, and before the settings it points to.
class ChannelSetup : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        // Set before the rcfile is built, so that a lookup of the configuration directory lands in
        // the test's temporary one and not in the user's.
        setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
        settings = std::make_unique<rcfile>();
        settings->country_id = 5; // pal-europe
    }
    // The screen comes first because the page is built on its device. It belongs to top, so the
    // plain pointer is valid only while top lives.
    void open(const char* card) {
        top = std::make_unique<QWidget>();
        screen = new telvTVScreenWidget(top.get(), "tvscreen", false, card, 772, 0);
        page =
            std::make_unique<cselector>(nullptr, "selector", settings.get(), screen->getDevice());
        QObject::connect(page.get(), &cselector::frequencyChangedSIGNAL, screen,
                         &telvTVScreenWidget::changeFrequencySLOT);
    }
    // A scanner on the card with three stations, one step per millisecond.
    std::unique_ptr<telvTVscan> prepareScan() {
        open("/dev/rv-stations");
        auto scan =
            std::make_unique<telvTVscan>(nullptr, "scanner", settings.get(), screen->getDevice());
        QObject::connect(scan.get(), &telvTVscan::frequencyChangedSIGNAL, screen,
                         &telvTVScreenWidget::changeFrequencySLOT);
        scan->setStepInterval(1);
        // The card keeps its tuning between tests; start away from any station.
        screen->changeFrequencySLOT(1000);
        scan->setDataSLOT(nullptr);
        return scan;
    }
    static channel program(int frequency, int countryId, const char* channelName) {
        channel c;
        c.frequency = frequency;
        c.country = countryId;
        c.name = "x";
        c.channelName = channelName;
        return c;
    }
    QTemporaryDir home;
    std::unique_ptr<rcfile> settings;
    std::unique_ptr<QWidget> top;
    telvTVScreenWidget* screen = nullptr;
    std::unique_ptr<cselector> page;
};

// The digits are those of the frequency in sixteenths of a MHz, with the thousands left in one
// piece: 13808 splits into 13, 8, 0 and 8, and 13808 / 16 gives the 863 MHz shown. A 16 put in the
// last place makes 13000 + 800 + 0 + 16 = 13816.
TEST(FrequencyPage, DigitsOfTheFrequencyAndTheirSum) {
    ensureApp();
    cfreq f(nullptr);
    f.newFreqSLOT(13808);
    EXPECT_EQ(f.digit(0), 13);
    EXPECT_EQ(f.digit(1), 8);
    EXPECT_EQ(f.digit(2), 0);
    EXPECT_EQ(f.digit(3), 8);
    EXPECT_DOUBLE_EQ(f.shownMHz(), 863);
    f.newIFreq1SLOT(16); // a digit beyond 9 still counts
    EXPECT_EQ(f.getFrequency(), 13816);
}

TEST_F(ChannelSetup, ProgramLoadsOntoItsTableChannel) {
    open("/dev/rv-plain");
    const struct {
        int frequency;
        const char* channelName;
        const char* shown;
        int fine, kept;
        const char* copyName;
    } cases[] = {
        {2808, "??", "E5", 4, 2808, "E5"},   // 175.25 MHz is 2804
        {2804, "ARD", "E5", 0, 2804, "ARD"}, // its own table name stays
        {600, "??", "E5", -64, 2740, "E5"},  // far from every channel: bounded
    };
    for (const auto& c : cases) {
        channel p = program(c.frequency, 5, c.channelName);
        page->setDataSLOT(&p);
        EXPECT_EQ(page->channelList()->currentText(), c.shown) << c.frequency;
        EXPECT_EQ(page->fineSlider()->value(), c.fine) << c.frequency;
        EXPECT_EQ(page->program().frequency, c.kept) << c.frequency;
        EXPECT_EQ(page->program().channelName, c.copyName) << c.frequency;
    }
    EXPECT_TRUE(page->tunerControlsEnabled());
}

// Input 1 has no tuner, so the x and E5 of the loaded program no longer apply: the input's name
// becomes the program's name and (cam) takes the place of the channel.
TEST_F(ChannelSetup, InputWithoutTunerNamesTheProgram) {
    open("/dev/rv-plain");
    channel p = program(2804, 5, "E5");
    page->setDataSLOT(&p);
    page->newInputSLOT(1);
    EXPECT_FALSE(page->tunerControlsEnabled());
    EXPECT_EQ(page->program().name, "Composite1");
    EXPECT_EQ(page->program().channelName, "(cam)");
    EXPECT_EQ(page->program().input, 1);
}

// SetUp chose country 5, so the 6 shows that the slot wrote straight to the shared settings, name
// included, as well as to the page's program.
TEST_F(ChannelSetup, CountryChosenAtOnce) {
    open("/dev/rv-plain");
    page->newCountrySLOT(6);
    EXPECT_EQ(settings->country_id, 6);
    EXPECT_EQ(settings->country_name, "pal-europe-east");
    EXPECT_EQ(page->program().country, 6);
}

TEST_F(ChannelSetup, SearchStopsOnTheStation) {
    open("/dev/rv-e7");
    channel p = program(2804, 5, "E5");
    page->setDataSLOT(&p);
    page->autoScanUpSLOT();
    QElapsedTimer t;
    t.start();
    // The search advances through the event loop, so the test has to run it. Waiting also while E5
    // is shown keeps the loop from ending before the search has left its start, and the time limit
    // turns an endless search into a failure.
    while ((page->searching() || page->channelList()->currentText() == "E5") && t.elapsed() < 5000)
        qApp->processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(page->channelList()->currentText(), "E7");
    // E7 lies two steps of 7 MHz above E5: 189.25 MHz * 16 = 3028.
    EXPECT_EQ(page->program().frequency, 3028);
}

TEST_F(ChannelSetup, ScanKeepsTheChannelsWithASignal) {
    auto scanner = prepareScan();
    telvTVscan& scan = *scanner;
    scan.scanbuttonSLOT();
    QElapsedTimer t;
    t.start();
    while (scan.scanning() && t.elapsed() < 20000)
        qApp->processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(scan.scanning());
    QTreeWidget* rows = scan.resultView();
    ASSERT_EQ(rows->topLevelItemCount(), 3);
    country europe(5);
    const char* const names[] = {"E5", "E7", "E11"};
    // Channel numbers count the plan's channels from 1, so E5, after the six from E2 to S03 and
    // the ten from SE1 to SE10, is number 17 and its row reads prog_17.
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* r = rows->topLevelItem(i);
        europe.setchannel(names[i]);
        EXPECT_EQ(r->text(0), QString::asprintf("%2d", i + 1));
        EXPECT_EQ(r->text(1), names[i]);
        EXPECT_EQ(r->text(2), QString::asprintf("prog_%d", europe.channelnumber()));
    }
    QSignalSpy ready(&scan, &telvTVscan::readyScanChannelsSIGNAL);
    // Cancel reports 0 programs but leaves the found ones in place, so OK can still report 3 and
    // takeFound() can hand them over.
    scan.cancelbuttonSLOT();
    scan.okbuttonSLOT();
    ASSERT_EQ(ready.count(), 2);
    EXPECT_EQ(ready[0][0].toInt(), 0);
    EXPECT_EQ(ready[1][0].toInt(), 3);
    auto programs = scan.takeFound();
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_EQ(programs[1]->frequency, 3028);
    EXPECT_EQ(programs[1]->country, 5);
    EXPECT_EQ(programs[1]->contrast, settings->contrast);
}

// The view's model emits rowsInserted while the scanner is still adding the row, so the stop
// arrives in the middle of that step. The station just found has to count all the same, once in
// the view and once among the found programs.
TEST_F(ChannelSetup, StopScanKeepsWhatWasFound) {
    auto scanner = prepareScan();
    telvTVscan& scan = *scanner;
    // Stop Scan pressed as soon as the first station (E5) shows.
    QObject::connect(scan.resultView()->model(), &QAbstractItemModel::rowsInserted, &scan,
                     [&] { scan.progressDialog()->cancel(); });
    scan.scanbuttonSLOT();
    QElapsedTimer t;
    t.start();
    while (scan.scanning() && t.elapsed() < 20000)
        qApp->processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(scan.scanning());
    EXPECT_EQ(scan.resultView()->topLevelItemCount(), 1);
    EXPECT_EQ(scan.foundCount(), 1);
}

} // namespace
