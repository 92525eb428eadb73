// Programs files: every format read, format 3 written, the rewrite of old
// files, a file without a header, bounded reads and the current program.
#include "channelFile.h"
#include "rcfile.h"
#include "xawtvImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the programs-file reader, the writer and the xawtv import on real files in a temporary
// directory. A test typically writes raw bytes with file(), reads them into the fixture's list,
// and compares the fields and the bytes left on disk. The settings object is made fresh for each
// test and supplies the last program used. Later tests also install a message handler that gathers
// warnings in a shared list, which they clear before use.
class Programs : public testing::Test {
  protected:
    // The environment must be redirected before rcfile is built, so that paths it derives from
    // these variables point into the temporary directory.
    void SetUp() override {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
        settings = std::make_unique<rcfile>();
    }
    // WriteOnly truncates, so each call replaces the previous file completely.
    QString file(const QByteArray& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray stored(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    // Built from dir, which must stay declared above it because members are initialised in order
    // of declaration.
    QString path = dir.path() + "/default.ch";
    std::unique_ptr<rcfile> settings;
    channelList list;
};

// Spelled exactly as the writer puts it, so the round trip can compare whole files. In the second
// record CBHC gives color 200, brightness -10, hue 5 and contrast 300, and NIS gives norm 1 and
// input 2.
const QByteArray two = "### 3\n# ravtel programs file\n#\n"
                       "*\nChnl: ARD one\nFrq: 2804 E5\nCBHC: 254 0 0 216\nNIS: 0 0\nCntry: 5\n"
                       "*\nChnl: ZDF\nFrq: 7540 21\nCBHC: 200 -10 5 300\nNIS: 1 2\nCntry: 5\n";

TEST_F(Programs, FormatThreeRoundTrip) {
    file(two);
    ASSERT_TRUE(readChannels(path, false, list, *settings));
    ASSERT_EQ(list.items.size(), 2u);
    const channel& z = *list.items[1];
    EXPECT_EQ(list.items[0]->name, "ARD one");
    EXPECT_EQ(list.items[0]->channelName, "E5");
    EXPECT_EQ(z.frequency, 7540);
    EXPECT_EQ(z.color, 200);
    EXPECT_EQ(z.brightness, -10);
    EXPECT_EQ(z.hue, 5);
    EXPECT_EQ(z.contrast, 300);
    EXPECT_EQ(z.norm, 1);
    EXPECT_EQ(z.input, 2);
    EXPECT_EQ(z.country, 5);
    EXPECT_EQ(list.current, 0);   // ol_channel 0
    EXPECT_EQ(stored(path), two); // not rewritten
    ASSERT_TRUE(writeChannels(path, list));
    EXPECT_EQ(stored(path), two);
    // The saved file must not be writable by other users.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::WriteOther, 0);
}

TEST_F(Programs, OlderFormatsAreReadAndRewritten) {
    struct {
        const char* header;
        const char* tail;
    } formats[] = {{"### 1\n", "extra\n"}, {"### 2\n", "Cntry: 7\n"}};
    // The list is reused in both rounds, so finding two items again shows that reading replaces
    // the old contents.
    for (auto& f : formats) {
        file(QByteArray(f.header) +
             "#\n*\nChnl: Name with  blanks\nFrq: 2804\nCBHC: 1 2 3 4\nNIS: 2 1\n" + f.tail +
             "*\nChnl: B\nFrq: 100\nCBHC: 5 6 7 8\nNIS: 0 0\n" + f.tail);
        ASSERT_TRUE(readChannels(path, false, list, *settings));
        ASSERT_EQ(list.items.size(), 2u) << f.header;
        // The two blanks must survive: a name is the rest of its line, not a series of words.
        EXPECT_EQ(list.items[0]->name, "Name with  blanks");
        EXPECT_EQ(list.items[0]->channelName, "??");
        // The country stays unknown in both formats, even though the second one has a Cntry line
        // saying 7.
        EXPECT_EQ(list.items[0]->country, -1);
        EXPECT_EQ(list.items[0]->input, 1);
        EXPECT_EQ(list.items[1]->contrast, 8);
        EXPECT_TRUE(stored(path).startsWith("### 3\n# ravtel programs file\n#\n*\nChnl: Name with  "
                                            "blanks\nFrq: 2804 ??\n"))
            << f.header;
        // Upgrading a file with a known header leaves no backup, unlike the case without a header.
        EXPECT_FALSE(QFile::exists(path + "~"));
    }
}

TEST_F(Programs, WithoutHeaderTheFirstRecordGoesButTheFileIsKept) {
    QByteArray old = "*\nChnl: First\nFrq: 1\nCBHC: 0 0 0 0\nNIS: 0 0\n"
                     "*\nChnl: Second\nFrq: 2\nCBHC: 0 0 0 0\nNIS: 0 0\nextra\n";
    file(old);
    ASSERT_TRUE(readChannels(path, false, list, *settings));
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0]->name, "Second");
    // The rewrite loses the first record, so the original bytes must remain in the backup.
    EXPECT_EQ(stored(path + "~"), old);
    // Read as format 0 (the import), nothing is lost or rewritten.
    file(old);
    ASSERT_TRUE(readChannels(path, true, list, *settings));
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(stored(path), old);
}

TEST_F(Programs, TheCurrentProgramFromTheSettings) {
    QByteArray three = "### 3\n#\n#\n";
    for (const char* n : {"a", "b", "c"})
        three += QByteArray("*\nChnl: ") + n + "\nFrq: 1 E2\nCBHC: 0 0 0 0\nNIS: 0 0\nCntry: 5\n";
    struct {
        int ol, current;
    } cases[] = {{5, 0}, {3, 2}, {-1, 0}, {1, 1}, {0, 0}};
    // Three programs have the indexes 0 to 2. An ol_channel of 1 is taken as it is, 3 lies just
    // past the end and gives the last program, 2, while 5 and -1 fall back to 0.
    for (auto& c : cases) {
        file(three);
        settings->ol_channel = c.ol;
        readChannels(path, false, list, *settings);
        EXPECT_EQ(list.current, c.current) << c.ol;
    }
    // A header alone is a valid file with no programs; currentItem is then null, which callers
    // must expect.
    file("### 3\n# ravtel programs file\n#\n");
    readChannels(path, false, list, *settings);
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.currentItem(), nullptr);
}

TEST_F(Programs, MissingAndUnsupportedFiles) {
    EXPECT_FALSE(readChannels(dir.path() + "/none.ch", false, list, *settings));
    // Failure still leaves one placeholder program, so the list is not empty after a missing file.
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0]->name, "<no name>");
    EXPECT_EQ(list.items[0]->frequency, 772);
    EXPECT_EQ(list.items[0]->contrast, 216);
    EXPECT_EQ(list.items[0]->channelName, "??");

    QByteArray future = "### 4\n*\nChnl: X\n";
    file(future);
    testing::internal::CaptureStderr();
    readChannels(path, false, list, *settings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Unsupported channel file format 4\n");
    // A file of an unknown later format must stay untouched, since rewriting it would destroy what
    // this reader cannot understand.
    EXPECT_EQ(stored(path), future);
    // The directory does not exist, so the writer has to report failure.
    EXPECT_FALSE(writeChannels(dir.path() + "/no/such/dir.ch", list));
}

TEST_F(Programs, LongWordsAndNamesAreCut) {
    QByteArray name(400, 'n'), word(80, 'w');
    // An overlong word stands where Chnl: usually does, and the name and the channel name are 400
    // letters each. Both are cut to 254, and the reader must still find the start of the following
    // line.
    file("### 3\n#\n#\n*\n" + word + " " + name + "\nFrq: 5 " + name +
         "\nCBHC: 1 2 3 4\nNIS: 0 0\nCntry: 5\n");
    readChannels(path, false, list, *settings);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0]->name.size(), 254);
    EXPECT_EQ(list.items[0]->channelName.size(), 254);
    EXPECT_EQ(list.items[0]->contrast, 4); // the rest of the long lines skipped
    // An empty name reads back empty instead of taking the next line.
    list.items[0]->name = "";
    writeChannels(path, list);
    readChannels(path, false, list, *settings);
    EXPECT_EQ(list.items[0]->name, "");
    EXPECT_EQ(list.items[0]->frequency, 5);
    // The writer keeps any length.
    list.items[0]->name = QString(300, 'x');
    writeChannels(path, list);
    EXPECT_TRUE(stored(path).contains("Chnl: " + QByteArray(300, 'x') + "\n"));
}

TEST_F(Programs, NamesCountCharactersAndReadBackAsWritten) {
    // bytes that are no character of the encoding come back as replacement
    // characters, which take more bytes when written: the name still reads
    // back the same, its 254 characters counted as characters
    QByteArray odd = QByteArray(100, '\xff') + QByteArray(100, 'a');
    QByteArray wide;
    // Builds 300 two-byte characters, 600 bytes in all, which is over the limit whether bytes or
    // characters are counted.
    for (int i = 0; i < 300; ++i)
        wide += "\xc3\xa9";
    file("### 3\n#\n#\n*\nChnl: " + odd + "\nFrq: 5 " + wide +
         "\nCBHC: 1 2 3 4\nNIS: 0 0\nCntry: 5\n");
    readChannels(path, false, list, *settings);
    ASSERT_EQ(list.items.size(), 1u);
    const QString name = list.items[0]->name, channelName = list.items[0]->channelName;
    // Each of the 100 undecodable bytes becomes one character, and with the 100 letters that makes
    // 200, below the limit, so nothing is cut.
    EXPECT_EQ(name.size(), 200);
    EXPECT_LE(channelName.size(), 254);
    ASSERT_TRUE(writeChannels(path, list));
    // A separate list, so that the values compared must come from the file just written.
    channelList again;
    readChannels(path, false, again, *settings);
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0]->name, name);
    EXPECT_EQ(again.items[0]->channelName, channelName);
}

} // namespace

namespace {

QStringList logged;

void collect(QtMsgType t, const QMessageLogContext&, const QString& text) {
    // Debug output is dropped, which lets the tests compare the complete list of messages.
    if (t != QtDebugMsg) logged << text;
}

TEST_F(Programs, XawtvSections) {
    file("# xawtv\nfreqtab = pal-europe\nsource = 1\nfullscreen = 768x576\n"
         "nonsense\n\n[ARD]\nchannel = E5\nbright = 40\nkey = F1\n"
         "[x]\n% comment\ncolor = 100\nsource = 2\nchannel = 21");
    logged.clear();
    qInstallMessageHandler(collect);
    ASSERT_TRUE(importXawtv(path, list, *settings));
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(list.items.size(), 2u);
    const channel& a = *list.items[0];
    EXPECT_EQ(a.name, "ARD");
    EXPECT_EQ(a.frequency, 2804);
    EXPECT_EQ(a.brightness, 40);
    // The section sets neither color nor contrast, yet both must come back with usable values.
    EXPECT_EQ(a.color, 254);
    EXPECT_EQ(a.contrast, 216);
    EXPECT_EQ(a.country, -1);
    EXPECT_EQ(a.input, 1);
    EXPECT_TRUE(a.channelName.isNull());
    const channel& x = *list.items[1];
    EXPECT_EQ(x.name, "x");
    EXPECT_EQ(x.color, 100);
    EXPECT_EQ(x.input, 0);
    EXPECT_EQ(x.frequency, 7540); // the last line, without a newline, still counts
    // After an import the last program is the current one.
    EXPECT_EQ(list.current, 1);
    // Unknown tags and unreadable lines are reported in file order and do not stop the import.
    EXPECT_EQ(logged, (QStringList{"main: scan xawtv: tag <fullscreen> ignored!",
                                   "main: xawtv: parse error nonsense: in " + path + "\n",
                                   "main: scan xawtv: tag <key> ignored!"}));

    channelList empty;
    qInstallMessageHandler(collect);
    EXPECT_FALSE(importXawtv(dir.path() + "/none", empty, *settings));
    qInstallMessageHandler(nullptr);
    // A failed import also leaves one placeholder, with a name different from the one readChannels
    // uses.
    ASSERT_EQ(empty.items.size(), 1u);
    EXPECT_EQ(empty.items[0]->name, "<no channel>");
    EXPECT_TRUE(empty.items[0]->channelName.isNull());
}

} // namespace

namespace {

// The frequency is passed as text so that a test can put in something that is no number.
QByteArray record(int n, const QByteArray& frq) {
    return "*\nChnl: P" + QByteArray::number(n) + "\nFrq: " + frq +
           " ??\nCBHC: 254 0 0 216\nNIS: 0 0\nCntry: 5\n";
}

// A damaged record is left out with one warning naming its line; the
// programs after it are read, and so survive the next save.
TEST_F(Programs, DamagedRecordsAreSkipped) {
    struct Case {
        QByteArray damaged;
        int line;
    };
    const Case cases[] = {
        {record(1, "notanumber"), 12},
        // cut short: its reads would run on into the next record
        {"*\nChnl: P1\nFrq: 5 ??\n", 12},
    };
    for (const Case& c : cases) {
        QByteArray text = "### 3\n#\n#\n" + record(0, "100") + c.damaged;
        // Seven intact records follow, P2 to P8 with frequencies 102 to 108, to show that reading
        // gets back in step.
        for (int n = 2; n < 9; ++n)
            text += record(n, QByteArray::number(100 + n));
        file(text);
        logged.clear();
        qInstallMessageHandler(collect);
        readChannels(path, false, list, *settings);
        qInstallMessageHandler(nullptr);
        QStringList names;
        for (const auto& p : list.items)
            names << p->name;
        EXPECT_EQ(names, (QStringList{"P0", "P2", "P3", "P4", "P5", "P6", "P7", "P8"})) << c.line;
        EXPECT_EQ(list.items.back()->frequency, 108);
        // Joining the messages and comparing with a single text also proves that there was just
        // one warning.
        EXPECT_EQ(logged.join("\n").toStdString(),
                  ("main: program-file " + path + ": skipped the damaged program at line " +
                   QString::number(c.line))
                      .toStdString());
    }
}

} // namespace
