// The engine interface and the front-level options, through the driver.
#include "driver_run.h"
#include "wait_scale.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Runs the engine driver with lists of commands and checks the printed answers, the error texts
// and the exit status. The driver takes its arguments strictly in order, so a get shows the state
// left by the sets before it. This helper puts "set always_abort 0" in front, so that a reported
// error does not end the process and later commands still run; tests about the fatal case call run
// without it or set the option again.
Args idle(Args more) {
    Args a{"set", "always_abort", "0"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Nothing is set before the first gets, so they show the engine's defaults, among them
// always_abort=1, which the tests of fatal errors rely on.
TEST(EngineOptions, DefaultsAndLists) {
    Scratch s;
    auto r = s.run({"get",
                    "fbs",
                    "get",
                    "width",
                    "get",
                    "height",
                    "get",
                    "convname",
                    "get",
                    "conv_transport",
                    "get",
                    "always_abort",
                    "get",
                    "grab_file_fmt",
                    "get",
                    "input_file_fmt",
                    "get",
                    "conv_file_fmt",
                    "get",
                    "grab_file_fmt list",
                    "get",
                    "transport list",
                    "get",
                    "input_file_fmt list",
                    "get",
                    "conv_file_fmt list",
                    "get",
                    "grab_transport",
                    "get",
                    "do_sound",
                    "get",
                    "soundrate",
                    "get",
                    "norm",
                    "set",
                    "grab_file_fmt",
                    "gif",
                    "get",
                    "grab_file_fmt",
                    "get",
                    "grab_file_fmt list",
                    "get",
                    "grab_file_fmt"});
    EXPECT_EQ(r.status, 0);
    // Each text is searched for on its own, so this loop does not check the order of the answers.
    // The entry starting with "gif jpg mpeg-1" matches only the tail of the conv_file_fmt list.
    for (const char* line :
         {"fbs=32\n", "width=640\n", "height=480\n", "convname=./\n", "conv_transport=file\n",
          "always_abort=1\n", "grab_file_fmt=jpg\n", "input_file_fmt=\n", "conv_file_fmt=\n",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split to fit
          "grab_file_fmt list= jpg8 X24 X16 X8 term ppm pgm pmm-best pmm-good pmm-fastest "
          "pmm-bestgrey pmm-grey pmm-fast yuv rawgrey rawyuv422 rawyuv raw24 raw16 raw8 gif jpg\n",
          "transport list= net webcam file\n",
          "input_file_fmt list= ppm pgm pmm rawyuv raw8 raw16 raw24\n", "gif jpg mpeg-1 mpeg-2\n",
          "grab_transport=file\n", "do_sound=1\n", "soundrate=44100\n", "norm=AUTO\n"})
        EXPECT_TRUE(r.has(line)) << line << r.out;
    // After a list the module's chosen row is its first one again.
    EXPECT_TRUE(r.has("grab_file_fmt=gif\ngrab_file_fmt list= jpg8 X24 X16 X8 term ppm pgm "
                      "pmm-best pmm-good pmm-fastest pmm-bestgrey pmm-grey pmm-fast yuv rawgrey "
                      "rawyuv422 rawyuv raw24 raw16 raw8 gif jpg\ngrab_file_fmt=jpg\n"))
        << r.out;
}

// An out-of-range number is reported but still stored: after "set fbs 1" the error appears and get
// answers fbs=1. The accepted limits are tried next to the refused values, 2 and 32 against 1 and
// 33 for fbs, 32 and 768 against 31 for width.
TEST(EngineOptions, RangesAreReportedAndValuesKept) {
    Scratch s;
    auto r = s.run(idle({"set", "fbs",   "2",      "get", "fbs",          "set", "fbs", "32",
                         "set", "fbs",   "1",      "get", "fbs",          "set", "fbs", "33",
                         "set", "width", "32",     "set", "width",        "768", "set", "width",
                         "31",  "get",   "width",  "set", "limit",        "-1",  "set", "msleep",
                         "",    "get",   "msleep", "set", "always_abort", "2",   "get", "fbs"}));
    EXPECT_TRUE(r.has("fbs=2\n"));
    EXPECT_TRUE(r.has("drv internal error: fbs out of range (1) [14/0]"));
    EXPECT_TRUE(r.has("fbs=1\n"));
    EXPECT_TRUE(r.has("drv internal error: fbs out of range (33) [14/0]"));
    // The closing parenthesis is part of the text, so the search for (2) cannot match a report
    // about some longer number.
    EXPECT_FALSE(r.has("fbs out of range (2)"));
    EXPECT_FALSE(r.has("fbs out of range (32)"));
    EXPECT_FALSE(r.has("width out of range (32)"));
    EXPECT_FALSE(r.has("width out of range (768)"));
    EXPECT_TRUE(r.has("drv internal error: width out of range (31)"));
    EXPECT_TRUE(r.has("width=31\n"));
    EXPECT_TRUE(r.has("drv internal error: limit out of range (-1)"));
    // An empty value reads back as 0.
    EXPECT_TRUE(r.has("msleep=0\n"));
    // always_abort 2 stays stored and, not being 0, makes the next error fatal.
    EXPECT_TRUE(r.has("drv internal error: always_abort out of range (2) [14/0]"));
    EXPECT_EQ(r.status, 1);
}

TEST(EngineOptions, FirstErrorEndsProcessWhenAlwaysAbort) {
    Scratch s;
    // The sleep gives the engine time to end the process. If it did not, the get would run after
    // two seconds and print an fbs= line, which the last check would catch.
    auto r = s.run({"set", "fbs", "1", "sleep", "2000", "get", "fbs"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("drv internal error: fbs out of range (1) [14/0]\n"));
    EXPECT_FALSE(r.has("fbs=")); // ended before the inquire
}

// An unknown option is fatal even with always_abort 0. Its text is seen through the driver's
// atexit handler, which prints the "exit-error:" line, so the process has to leave by a normal
// exit for this to pass.
TEST(EngineOptions, UnknownOptionEndsAtOnceWithoutErrorEvent) {
    Scratch s;
    auto r = s.run(idle({"set", "nosuch", "1", "sleep", "2000"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.has("exit-error: drv internal error: unknown option 'nosuch'"));
    EXPECT_FALSE(r.has("[14/")); // no error event, no handler line
}

TEST(EngineOptions, TooLongValuesAndNamesAreRefusedBeforePosting) {
    Scratch s;
    // Longest accepted and shortest refused length side by side: 4095 and 4096 characters for a
    // value, 63 and 64 for an option name.
    std::string v4095(4095, 'a'), v4096(4096, 'b'), n63(63, 'n'), n64(64, 'm');
    auto r = s.run(idle({"set", "convname", v4095, "get", "convname", "set", "convname", v4096,
                         "get", "always_abort", "set", n64, "1", "get", "fbs"}));
    // The whole value has to come back, so a shortened copy would fail here.
    EXPECT_TRUE(r.has("convname=" + v4095 + "\n"));
    EXPECT_TRUE(r.has("drv internal error: configure value too long '"));
    EXPECT_TRUE(r.has("drv internal error: configure option name too long"));
    EXPECT_TRUE(r.has("always_abort=0\n")); // the engine went on
    // The message text is bounded by the shared buffer.
    EXPECT_LT(r.err.size(), 4096u + 200u);
    EXPECT_EQ(r.status, 0);
    // A 63-character name is accepted and passed on: unknown, so fatal.
    auto r2 = s.run(idle({"set", n63, "1", "get", "fbs"}));
    EXPECT_TRUE(r2.has("unknown option '" + n63 + "'"));
    EXPECT_EQ(r2.status, 1);
}

TEST(EngineOptions, ControlCodesWhileIdle) {
    Scratch s;
    auto r = s.run(idle({"ctl", "p", "ctl", "c", "ctl", "q", "ctl", "x", "get", "fbs"}));
    // Four codes are posted but only three such reports are expected: x gets the two unknown-code
    // texts instead.
    EXPECT_EQ(r.count("drv internal error: not running [14/0]"), 3);
    EXPECT_TRUE(r.has("drv internal error: unknown control code"));
    EXPECT_TRUE(r.has("drv internal error: unknown control message 'x'"));
    EXPECT_TRUE(r.has("fbs=32\n"));
    EXPECT_EQ(r.status, 0);
}

// Setting input_file_fmt empties grab_file_fmt and the other way round, so whichever is set last
// decides the mode. conv_file_fmt is set on its own, and an empty value clears it.
TEST(EngineOptions, RunModeFollowsTheFormatSetLast) {
    Scratch s;
    auto r = s.run(idle({"set",
                         "input_file_fmt",
                         "pmm-best",
                         "get",
                         "input_file_fmt",
                         "get",
                         "grab_file_fmt",
                         "set",
                         "grab_file_fmt",
                         "ppm",
                         "get",
                         "input_file_fmt",
                         "get",
                         "grab_file_fmt",
                         "set",
                         "conv_file_fmt",
                         "mpeg-2",
                         "get",
                         "conv_file_fmt",
                         "set",
                         "conv_file_fmt",
                         "ppm",
                         "get",
                         "conv_file_fmt",
                         "set",
                         "conv_file_fmt",
                         "",
                         "get",
                         "conv_file_fmt"}));
    // Two answers in one search text also check that they follow each other directly. The input
    // format pmm-best reads back as plain pmm.
    EXPECT_TRUE(r.has("input_file_fmt=pmm\ngrab_file_fmt=\n"));
    EXPECT_TRUE(r.has("input_file_fmt=\ngrab_file_fmt=ppm\n"));
    EXPECT_TRUE(r.has("conv_file_fmt=mpeg-2\nconv_file_fmt=ppm\nconv_file_fmt=\n"));
}

TEST(EngineOptions, ModuleErrorsKeepTheirOwnTexts) {
    Scratch s;
    auto r = s.run(idle({"set", "grab_file_fmt",  "tiff", "set", "input_file_fmt", "bmp",
                         "set", "grab_transport", "disk", "set", "norm",           "ntsc",
                         "set", "quality",        "201",  "set", "soundbits",      "17",
                         "set", "video_bitrate",  "-1",   "set", "channel",        "1",
                         "get", "grab_file_fmt"}));
    EXPECT_TRUE(r.has("drv error: unknown output format 'tiff'"));
    EXPECT_TRUE(r.has("drv error: unknown input format 'bmp'"));
    EXPECT_TRUE(r.has("drv error: unknown transport format 'disk'"));
    EXPECT_TRUE(r.has("drv error: Unknown video norm 'ntsc'"));
    EXPECT_TRUE(r.has("drv internal error: quality out of range (201)"));
    // The message names the value in the module's own words: soundbits is reported as bits, and
    // video_bitrate below as bitrate.
    EXPECT_TRUE(r.has("drv internal error: bits out of range (17)"));
    EXPECT_TRUE(r.has("drv internal error: bitrate out of range (-1)"));
    EXPECT_TRUE(r.has("drv internal error: channel out of range"));
    // The refused names changed nothing, but input_file_fmt chose convert-only.
    EXPECT_TRUE(r.has("grab_file_fmt=\n"));
    EXPECT_EQ(r.status, 0);
}

TEST(EngineOptions, SecondInitAndRaisedEmptyText) {
    Scratch s;
    // An empty text raised while idle reports nothing and leaves the engine idle.
    auto r = s.run(idle({"init", "init", "raise", "", "get", "fbs"}));
    EXPECT_TRUE(r.has("fbs=32\n"));
    EXPECT_FALSE(r.has("[14/"));
    EXPECT_EQ(r.status, 0);
    // A raised text with always_abort 1 ends the process with status 1.
    auto r2 = s.run({"raise", "drv error: stop", "sleep", "2000"});
    EXPECT_TRUE(r2.has("drv error: stop [14/0]\n"));
    EXPECT_EQ(r2.status, 1);
}

TEST(EngineOptions, InterruptOnFrontThreadEndsWithSignalNumber) {
    Scratch s;
    // The signal has to arrive during the driver's sleep: 1500 ms leaves time for the get to print
    // its answer, and the sleep lasts well beyond that.
    auto r = s.run({"get", "fbs", "sleep", "5000"}, SIGINT, 1500);
    // Status 2 is SIGINT's own number, returned by a normal exit. A process killed by the signal
    // would be reported by run as 128 + 2 = 130.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.has("fbs=32\n"));
}

// The front thread takes every event inside the channel's lock, which the
// end needs to stop the worker: a signal there ends the process once the
// lock is free, not after the end has waited ten seconds for it in vain
// (and then left the output as the worker had it).
TEST(EngineOptions, InterruptInsideTheChannelLockEndsOnceItIsFree) {
    Scratch s;
    auto start = std::chrono::steady_clock::now();
    // The driver raises SIGTERM itself, from a callback run under the lock, so no delay has to be
    // guessed. The long sleep keeps a process that survived the signal from finishing within the
    // time limit.
    auto r = s.run({"get", "fbs", "term-in-lock", "sleep", "20000"});
    auto took = std::chrono::steady_clock::now() - start;
    // 15 is SIGTERM's number from a normal exit; death by the signal itself would give 143.
    EXPECT_EQ(r.status, 15);
    // The driver prints this text once the locked call returns, so its absence shows that the
    // front thread never got past that call.
    EXPECT_FALSE(r.has("signal ignored"));
    // Before scaling, the bound is half of the ten-second wait, so an end that had sat through
    // that wait would fail here.
    EXPECT_LT(took, std::chrono::milliseconds(zarn_scaled(5000)));
}

} // namespace
