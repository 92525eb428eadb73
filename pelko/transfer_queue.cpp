// The Download and Upload commands: the selection becomes a tree of items,
// which the drivers walk file by file with one transfer child per file.
#include "transfer_queue.h"

#include "client_window.h"
#include "connect_url.h"
#include "ftp_engine.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Scale.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by the SIGALRM handler, read and cleared in FollowChild. volatile sig_atomic_t is the type
// that a signal handler may write.
volatile sig_atomic_t noData = 0;

void DataTimeoutHandler(int) {
    noData = 1;
}

// Starts the wait for data anew: alarm replaces a pending alarm, so each call pushes the deadline
// back by the full time. With 0 seconds the alarm is only cancelled and no timeout follows. The
// signal also interrupts select in FollowChild, which then sees noData without waiting out its
// five seconds.
void ArmDataTimeout(unsigned seconds) {
    noData = 0;
    alarm(seconds);
    struct sigaction sa {};
    sa.sa_handler = DataTimeoutHandler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

void SetLabel(Widget w, const std::string& text) {
    XmString s = XmStringCreateLocalized(const_cast<char*>(text.c_str()));
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    // The label keeps its own copy of the string, so this one is freed here.
    XmStringFree(s);
}

// Remembers the text last shown in each widget and leaves the widget alone when nothing changed,
// which spares a redraw. The first call for a widget inserts the entry and sets the label whatever
// its initial text was.
void Show(TransferProgress& p, Widget w, const std::string& text) {
    auto [at, added] = p.shownText.try_emplace(w, text);
    if (!added && at->second == text) return;
    at->second = text;
    SetLabel(w, text);
}

void Show(TransferProgress& p, Widget w, int value) {
    auto [at, added] = p.shownValue.try_emplace(w, value);
    if (!added && at->second == value) return;
    at->second = value;
    XmScaleSetValue(w, value);
}

// Only records the wish to stop. FollowChild and Redial look at stopFlag after pumping events, and
// do the actual ending there. The button is greyed so that the user sees the click was taken.
void StopTransfer(Widget w, XtPointer data, XtPointer) {
    XtSetSensitive(w, False);
    static_cast<TransferProgress*>(data)->stopFlag = true;
}

// Adds to bytes and files without clearing them, so the caller supplies the starting values. A
// link counts as a file but adds no bytes: its listed size is not that of its target, and the
// drivers add the real size once they know it.
void Total(const std::vector<XferInfo>& items, std::int64_t& bytes, int& files) {
    for (const XferInfo& item : items) {
        if (item.expanded) {
            Total(item.children, bytes, files);
        } else {
            ++files;
            if (!item.isLink) bytes += item.size;
        }
    }
}

// Puts a caption in the left half and a value in the right half of the form, and returns the
// value, under which the caller hangs the next row. The value does not recompute its size, so the
// layout holds still while numbers grow.
Widget ValueRow(Widget form, Widget above, const char* label, const char* value, int offset) {
    Widget left = XtVaCreateManagedWidget(
        label, xmLabelWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above,
        XmNtopOffset, offset, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, 50, XmNalignment, XmALIGNMENT_END, nullptr);
    Widget right = XtVaCreateManagedWidget(
        value, xmLabelWidgetClass, form, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET, XmNtopWidget,
        left, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 50, XmNrightAttachment,
        XmATTACH_FORM, XmNalignment, XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, nullptr);
    return right;
}

Widget Scale(Widget form, Widget above, const char* name, const char* title) {
    XmString t = XmStringCreateLocalized(const_cast<char*>(title));
    Widget s = XtVaCreateManagedWidget(name, xmScaleWidgetClass, form, XmNminimum, 0, XmNmaximum,
                                       100, XmNorientation, XmHORIZONTAL, XmNshowValue, True,
                                       XmNvalue, 0, XmNtitleString, t, XmNtopAttachment,
                                       XmATTACH_WIDGET, XmNtopWidget, above, XmNleftAttachment,
                                       XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    XmStringFree(t);
    return s;
}

// Builds the rows from top to bottom, since each is attached to the one before it and needs that
// widget to exist. The total is computed first because the "Total remaining" row starts with it.
void ProgressDialog(MainState& state, const std::vector<XferInfo>& items, TransferProgress& p) {
    int files = 0;
    Total(items, p.totalBytes, files);
    Arg args[4];
    int n = 0;
    // By default a form dialog takes itself down when one of its buttons is activated; this keeps
    // it up after Stop until the walk has wound down.
    XtSetArg(args[n], XmNautoUnmanage, False), ++n;
    // The walk pumps events while it runs; modality keeps the user from starting other commands in
    // the main window meanwhile.
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), ++n;
    XtSetArg(args[n], XmNwidth, 300), ++n;
    XtSetArg(args[n], XmNresizePolicy, XmRESIZE_NONE), ++n;
    p.dialog = XmCreateFormDialog(state.mainWindow, const_cast<char*>("Transferring"), args, n);
    XtVaSetValues(XtParent(p.dialog), XmNtitle, "Transferring", nullptr);
    Widget first = XtVaCreateManagedWidget(
        "Filename:", xmLabelWidgetClass, p.dialog, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset,
        10, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
        XmNrightPosition, 50, XmNalignment, XmALIGNMENT_END, nullptr);
    p.fileName = XtVaCreateManagedWidget("file", xmLabelWidgetClass, p.dialog, XmNtopAttachment,
                                         XmATTACH_OPPOSITE_WIDGET, XmNtopWidget, first,
                                         XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 50,
                                         XmNrightAttachment, XmATTACH_FORM, XmNalignment,
                                         XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, nullptr);
    p.fileScale = Scale(p.dialog, first, "File", "File Status (%)");
    p.totalScale = Scale(p.dialog, p.fileScale, "total", "Total Status (%)");
    p.filePosition = ValueRow(p.dialog, p.totalScale, "File Position:", "0", 30);
    p.fileRemaining = ValueRow(p.dialog, p.filePosition, "File Remaining:", "0", 5);
    p.fileEta = ValueRow(p.dialog, p.fileRemaining, "File ETA:", "0:00", 5);
    p.totalPosition = ValueRow(p.dialog, p.fileEta, "Total Position:", "0", 5);
    p.totalRemaining =
        ValueRow(p.dialog, p.totalPosition, "Total remaining:", Number(p.totalBytes).c_str(), 5);
    p.totalEta = ValueRow(p.dialog, p.totalRemaining, "Total ETA:", "00:00", 5);
    p.speed = ValueRow(p.dialog, p.totalEta, "Speed:", "0", 5);
    p.stop = XtVaCreateManagedWidget(
        "Stop", xmPushButtonWidgetClass, p.dialog, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        p.speed, XmNtopOffset, 30, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 10,
        XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 40, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, 60, nullptr);
    // The callbacks keep the address of p, so p must outlive the dialog: RunDownload and RunUpload
    // destroy the dialog before their local p goes away.
    XtAddCallback(p.stop, XmNactivateCallback, StopTransfer, &p);
    XtAddCallback(p.stop, XmNdisarmCallback, StopTransfer, &p);
    XtManageChild(p.dialog);
    Repaint(state);
}

// Resets the figures of the file only; the totals carry on from the file before.
void ProgressNewFile(MainState& state, TransferProgress& p, const std::string& name,
                     std::int64_t size) {
    Show(p, p.fileName, name);
    Show(p, p.fileRemaining, Number(size));
    Show(p, p.filePosition, "0");
    Show(p, p.fileEta, "0:00");
    Show(p, p.fileScale, 0);
    Repaint(state);
}

void ProgressUpdate(MainState& state, TransferProgress& p, std::int64_t fileBytes,
                    std::int64_t fileSize, std::int64_t bytesDone, std::time_t start) {
    std::time_t now = std::time(nullptr);
    // At most one redraw a second, however many words the child sends. FollowChild sets lastUpdate
    // to the start time, so a file that finishes within that second never gets here past this
    // line.
    if (now <= p.lastUpdate) return;
    ProgressFigures f = ComputeProgress(p, fileBytes, fileSize, bytesDone, start, now);
    // A negative scale means there is no percentage to show, and the old one stays.
    if (f.fileScale >= 0) Show(p, p.fileScale, f.fileScale);
    if (f.totalScale >= 0) Show(p, p.totalScale, f.totalScale);
    Show(p, p.filePosition, f.filePosition);
    Show(p, p.totalPosition, f.totalPosition);
    Show(p, p.fileRemaining, f.fileRemaining);
    Show(p, p.totalRemaining, f.totalRemaining);
    p.lastUpdate = now;
    Show(p, p.speed, f.speed);
    // No ETA can be given at a rate of 0, so the last one shown stays.
    if (!f.fileEta.empty()) {
        Show(p, p.fileEta, f.fileEta);
        Show(p, p.totalEta, f.totalEta);
    }
    Repaint(state);
}

// A name whose command would be refused (too long to send) is left out
// with a status line that names it, and the rest goes on.
bool Unsendable(MainState& state, const char* verb, XferInfo& item) {
    // The check is made on the whole command, verb and space included, so the same name may fit
    // one command and not another.
    if (FtpCommandFits(std::string(verb) + " " + item.name)) return false;
    ShowStatus(state, "Skipping " + item.name + ": the name is too long to send");
    item.skipped = true;
    return true;
}

// Fills item.children by entering the directory, listing ".", doing the same for each subdirectory
// and going back up by "..". The name "./" stands for the directory already entered, so no change
// is made for it. When a directory cannot be entered, the item stays unexpanded.
void ExpandDirectory(MainState& state, XferInfo& item, bool remote) {
    bool here = item.name == "./";
    if (!here && remote && Unsendable(state, "cwd", item)) return;
    if (!here && !(remote ? FtpCwd(item.name) : ChangeLocalDir(item.name))) return;
    DirState dirs = state.localState;
    std::optional<std::vector<FileEntry>> listing;
    if (remote) {
        std::string failure;
        listing = ReadRemoteListing(state.site.systemType, dirs.hideDotFiles != 0, ".", &failure);
        if (listing) SortEntries(*listing, SortMode(dirs.sorting, dirs.order));
        if (!failure.empty()) ShowStatus(state, item.name + ": " + failure);
    } else {
        listing = ListDir(".", dirs);
    }
    item.expanded = true;
    if (!listing) {
        // A refused listing (some servers answer LIST in an empty directory
        // with 550) leaves the directory empty; the transfer goes on.
        std::fprintf(stderr, "Error mallocing filelist\n");
        listing.emplace();
    }
    // The first two rows of a listing are not items to transfer; BuildXferList gives them their
    // own meaning too.
    for (std::size_t i = 2; i < listing->size(); ++i) {
        const FileEntry& e = (*listing)[i];
        item.children.push_back(
            XferInfo{e.name, e.size, e.isDir, e.isLink, e.time, false, false, {}});
    }
    // Runs only after the last push_back: the recursion holds references to the children, which a
    // growing vector would move.
    for (XferInfo& child : item.children)
        if (child.isDir) ExpandDirectory(state, child, remote);
    if (!here) {
        if (remote)
            FtpCwd("..");
        else
            ChangeLocalDir("..");
    }
}

// Tries at once, then every 30 seconds without a limit, until it succeeds (-3, go again) or the
// user presses Stop (-1). The wait is cut into single seconds so that the window repaints and the
// button answers.
int Redial(MainState& state, TransferProgress& p) {
    while (!Reconnect(state.mainWindow, state, false)) {
        ShowStatus(state, "Sleeping for 30 seconds...");
        for (int i = 0; i < 30; ++i) {
            Repaint(state);
            sleep(1);
            PumpEvents(state);
            if (p.stopFlag) {
                ShowStatus(state, "Transfer killed!");
                return -1;
            }
        }
    }
    return -3;
}

// What one walk carries through its recursion. Both references must outlive it. The walk functions
// return 1 to go on; of the other results, -1 makes RunDownload and RunUpload reconnect, and -3
// says that a reconnect has already been made.
struct Walk {
    MainState& state;
    TransferProgress& p;
    std::string below;                  // the directory being walked, relative to the start
    std::vector<std::string> unfetched; // after a local write error
    std::vector<std::string> refused;   // files the server would not send or take
    bool lastWhole = false;             // the last file followed came whole
};

// The driver result of a local write error: the walk ends, and what was
// not fetched is named.
constexpr int kLocalError = -4;

// Collects the names of all files below items, with their path: "c" inside "b/" with below "a/"
// becomes "a/b/c". Names are joined with no separator, so directory names must bring their own
// slash, as "./" does. Files already fetched are marked skipped and left out.
void NoteUnfetched(Walk& w, const std::string& below, const std::vector<XferInfo>& items) {
    for (const XferInfo& item : items) {
        if (item.skipped) continue;
        if (item.expanded)
            NoteUnfetched(w, item.name == "./" ? below : below + item.name, item.children);
        else
            w.unfetched.push_back(below + item.name);
    }
}

void Say(MainState& state, const char* format, const std::string& name) {
    // Room for the format, the name and the ending NUL; the two characters of %s are to spare. The
    // format must hold exactly one %s: "Skipping %s" with "ab" gets 14 bytes and uses 12.
    std::vector<char> line(name.size() + std::strlen(format) + 1);
    std::snprintf(line.data(), line.size(), format, name.c_str());
    ShowStatus(state, line.data());
}

void SetAnswer(Widget, XtPointer data, XtPointer call) {
    auto* answer = static_cast<int*>(data);
    auto* cbs = static_cast<XmAnyCallbackStruct*>(call);
    // The first answer counts: once it is 0 or 1, later callbacks change nothing.
    if (*answer < 0) *answer = cbs->reason == XmCR_OK ? 1 : 0;
}

// Asks a question in the middle of the walk and waits for its answer: true
// for the first button.
bool AskInWalk(MainState& state, Widget over, const std::string& text, const char* first,
               const char* second) {
    Widget box = WarningDialog(over, text.c_str());
    XmString one = Compound(first);
    XmString two = Compound(second);
    XtVaSetValues(box, XmNokLabelString, one, XmNcancelLabelString, two, nullptr);
    XmStringFree(one);
    XmStringFree(two);
    // The walk waits for one of the two: a window manager's close leaves it up.
    XtVaSetValues(XtParent(box), XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    // Negative while unanswered. The callbacks write to this local variable, so the box must be
    // destroyed before the function returns.
    int answer = -1;
    XtAddCallback(box, XmNokCallback, SetAnswer, &answer);
    XtAddCallback(box, XmNcancelCallback, SetAnswer, &answer);
    XtManageChild(box);
    XtAppContext app = XtWidgetToApplicationContext(box);
    // A nested event loop: the walk stands still here, while the application goes on handling its
    // events until a button is pressed.
    while (answer < 0)
        XtAppProcessEvent(app, XtIMAll);
    XtDestroyWidget(box);
    Repaint(state);
    return answer == 1;
}

// Whether a local file may be replaced: true for Overwrite, false for Skip.
bool AskOverwrite(MainState& state, Widget over, const std::string& text) {
    return AskInWalk(state, over, text, "Overwrite", "Skip");
}

// The driver result of a lost connection whose reconnect was declined or
// failed: the walk ends, the pane is disconnected.
constexpr int kLostConnection = -5;

// The server closed the control connection: said so, and a reconnect
// offered. -3 (go again) after a reconnect.
int LostConnection(MainState& state, TransferProgress& p) {
    // Comes before anything else that could talk to the server, so that nothing waits for a reply
    // that will not come.
    FtpMarkDead();
    std::string host = state.site.host;
    ShowStatus(state, "Lost connection to " + host);
    // The reconnect is tried only after a yes; a "No" and a failed attempt both fall through to
    // closing and disconnecting.
    if (AskInWalk(state, p.dialog, "Lost connection to " + host + ".  Do you wish to reconnect?",
                  "Reconnect", "No") &&
        Reconnect(state.mainWindow, state, false))
        return -3;
    FtpClose();
    Disconnect(state);
    return kLostConnection;
}

// The server's reply that came with a refusal word.
std::string ReadRefusal(int fd) {
    // The child sends a length, then the text. A short read, a negative length or one above
    // kFtpReplyLineSize gives an empty reply, so a bad length never sizes the buffer. It must be
    // called before the pipe is closed.
    std::int32_t length = 0;
    if (read(fd, &length, sizeof length) != sizeof length || length < 0 ||
        length > kFtpReplyLineSize)
        return {};
    std::string reply(std::size_t(length), '\0');
    ssize_t got = read(fd, reply.data(), reply.size());
    reply.resize(got > 0 ? std::size_t(got) : 0);
    return reply;
}

// Waits on a child's pipe until it ends; a driver result, or 1 to go on.
int FollowChild(Walk& w, int fd, const std::string& name, std::int64_t size, bool download) {
    // The child reports in 32-bit words: a positive word is a number of bytes just moved, and the
    // kWord constants mark events, some followed by more data. Each pass waits for a word, handles
    // user events, acts on the word and updates the dialog. The end of the pipe ends the loop, and
    // the byte count then decides whether the file is whole.
    MainState& state = w.state;
    TransferProgress& p = w.p;
    // The data timeout and the automatic redial apply to downloads with this option on, never to
    // uploads.
    bool rt = download && (state.options.flags & kOptRTMode);
    std::time_t start = std::time(nullptr);
    p.lastUpdate = start;
    if (rt) ArmDataTimeout(unsigned(state.options.networkTimeout));
    // A position in the file, not an amount moved: after a resume at 4096, a first word of 1024
    // gives 5120, which can be compared with size directly.
    std::int64_t fileBytes = p.resumeOffset;
    bool badEnd = false;
    bool more = true;
    w.lastWhole = false;
    // Whatever ends a download before the whole file is in leaves a part
    // that pelko may resume; a file fetched whole leaves the record.
    auto leftPartial = [&](bool partial) {
        if (download) NotePartial(CurrentDirOrExit() + "/" + name, partial);
    };
    while (more) {
        // The set and the timeout are rebuilt on each pass because select may change both.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{5, 0};
        int ready = select(fd + 1, &set, nullptr, nullptr, &tv);
        // Before the test of stopFlag, so that a click on Stop made during the wait takes effect
        // in this pass. With a silent child that is within five seconds.
        PumpEvents(state);
        if (p.stopFlag) {
            ShowStatus(state, "Transfer killed!");
            leftPartial(true);
            return FtpStopTransfer(fd) ? 0 : -1;
        }
        if (ready > 0) {
            std::int32_t word = 0;
            ssize_t got = read(fd, &word, sizeof word);
            // The pipe has ended or failed. That alone does not say the file is whole; the check
            // after the loop does.
            if (got <= 0) {
                more = false;
            } else if (word == kWordNotStarted) {
                close(fd);
                FtpReapChildren();
                ShowStatus(state, "Could not start the transfer of " + name);
                p.stopFlag = true;
                return -2;
            } else if (word == kWordLost) {
                close(fd);
                FtpReapChildren();
                return LostConnection(state, p);
            } else if (word == kWordRefused) {
                // The server refused this one file: the walk goes on.
                std::string reply = ReadRefusal(fd);
                close(fd);
                FtpReapChildren();
                ShowStatus(state, (download ? "Could not fetch " : "Could not store ") + name +
                                      ": " + reply);
                w.refused.push_back(w.below + name);
                return 1;
            } else if (word == kWordRestarted) {
                // DownloadItems had counted the existing part as done. If 3000 bytes were to be
                // resumed, those 3000 are taken back from both sums and the file counts from 0
                // again. With resumeOffset at 0 the speed then covers the whole file.
                p.bytesDone -= p.resumeOffset;
                p.resumedBytes -= p.resumeOffset;
                fileBytes = 0;
                p.resumeOffset = 0;
                ShowStatus(state, "The server cannot resume " + name + ": fetching all of it");
            } else if (word == kWordLocalError) {
                std::int32_t err = 0;
                // The errno of the child follows the word; if it does not arrive, a general I/O
                // error stands in for it.
                if (read(fd, &err, sizeof err) != sizeof err) err = EIO;
                close(fd);
                FtpReapChildren();
                ShowStatus(state, "Could not write " + name + ": " + std::strerror(err));
                leftPartial(true);
                if (fileBytes > 0) Say(state, "Transfer of %s did not complete", name);
                return kLocalError;
            } else if (word == kWordBadEnd) {
                if (rt) {
                    ShowStatus(state, "Connection lost!");
                    leftPartial(true);
                    close(fd);
                    return Redial(state, p);
                }
                // Without the redial option the loop reads on to the end of the pipe; badEnd then
                // makes the file incomplete even if all its bytes were counted.
                badEnd = true;
            } else if (word > 0) {
                fileBytes += word;
                p.bytesDone += word;
            }
        }
        // Also runs when select timed out, so a stalled transfer shows its falling speed and
        // growing ETA.
        ProgressUpdate(state, p, fileBytes, size, p.bytesDone, start);
        if (noData && rt) {
            noData = 0;
            // The child is killed before its pipe is closed and before reaping, since it may be
            // blocked on the silent server and would not end by itself.
            kill(FtpLastChild(), SIGKILL);
            close(fd);
            FtpReapChildren();
            // The child died inside an exchange with a server that has gone
            // quiet: its QUIT would only wait out the step.
            FtpMarkDead();
            ShowStatus(state, "No data transferred in a long time");
            leftPartial(true);
            int r = Redial(state, p);
            // Only after Redial, which needs the Stop button on screen during its waits.
            XtUnmanageChild(p.dialog);
            Repaint(state);
            return r;
        }
        // Only a readable pipe pushes the deadline back; passes in which select merely timed out
        // let the alarm run on.
        if (ready > 0 && rt) ArmDataTimeout(unsigned(state.options.networkTimeout));
    }
    close(fd);
    FtpReapChildren();
    bool whole = TransferComplete(badEnd, fileBytes, size);
    w.lastWhole = whole;
    if (!whole) Say(state, "Transfer of %s did not complete", name);
    leftPartial(!whole);
    return 1;
}

// Walks one level of the tree, with the local and the remote directory moving in step, and calls
// itself for each expanded directory. The names given to the server and the local calls are
// relative, so both sides must be back in this level's directory before the next item. A negative
// result ends the walk.
int DownloadItems(Walk& w, std::vector<XferInfo>& items) {
    MainState& state = w.state;
    TransferProgress& p = w.p;
    if (p.stopFlag) return -1;
    for (std::size_t at = 0; at < items.size(); ++at) {
        XferInfo& item = items[at];
        if (item.skipped) continue;
        // After a local write error the rest is named, not fetched.
        auto ended = [&](int r) {
            if (r == kLocalError)
                NoteUnfetched(w, w.below,
                              std::vector<XferInfo>(items.begin() + long(at) + 1, items.end()));
            return r;
        };
        if (item.expanded) {
            bool here = item.name == "./";
            std::string outer = w.below;
            if (!here) {
                // A directory that exists already is used as it is, and its files are checked one
                // by one; any other error skips the whole subtree.
                if (mkdir(item.name.c_str(), 0755) != 0) {
                    int err = errno;
                    char line[600];
                    if (err == EEXIST)
                        std::snprintf(line, sizeof line, "Local directory %s already exists...",
                                      item.name.c_str());
                    else
                        std::snprintf(line, sizeof line, "%s: %s", item.name.c_str(),
                                      std::strerror(err));
                    ShowStatus(state, line);
                    if (err != EEXIST) continue;
                }
                if (!ChangeLocalDir(item.name)) {
                    std::printf("error cding into new directory\n");
                    continue;
                }
                // The local side has moved by now, so when the server refuses, it is moved back
                // before going on to the next item.
                if (!FtpCwd(item.name)) {
                    std::printf("error changing remotely\n");
                    ChangeLocalDir("..");
                    continue;
                }
                w.below += item.name;
            }
            int r = DownloadItems(w, item.children);
            if (r < 0) {
                // Before ended(), which names this level's remaining items relative to w.below.
                w.below = outer;
                return ended(r);
            }
            if (!here) {
                w.below = outer;
                // If the server does not go up, its directory no longer matches the local one, and
                // each later relative name would mean another file; so the walk ends.
                if (!FtpCwd("..")) return -1;
                ChangeLocalDir("..");
            }
            continue;
        }
        if (Unsendable(state, "retr", item)) continue;
        if (item.isLink) {
            std::int64_t size = 0;
            if (!FtpSize(item.name, size)) {
                ShowStatus(state, "Could not determine filesize of link, skipping file...");
                continue;
            }
            item.size = size;
            // Total left links out, so the size is added now. A repeated run starts with a new
            // total, which again lacks it.
            p.totalBytes += size;
        }
        ProgressNewFile(state, p, item.name, item.size);
        std::int64_t local = 0;
        int fd;
        // A nonzero result means that something of this name is there already.
        if (StatEntry(item.name, CurrentDirOrExit(), local) != 0) {
            char line[600];
            std::snprintf(line, sizeof line, "Local file %s exists already", item.name.c_str());
            ShowStatus(state, line);
            // Only a part that pelko itself left is resumed: a smaller file
            // of the same name may be another file altogether.
            bool own = IsOwnPartial(CurrentDirOrExit() + "/" + item.name);
            // The kept part is already as long as the listed file, so nothing is left to fetch;
            // its bytes count as done.
            if (own && local >= item.size) {
                ShowStatus(state, "Already have file with same or bigger size... skipping");
                p.bytesDone += local;
                item.skipped = true;
                continue;
            }
            bool resume = own && CanResume(state.site.systemType);
            if (!resume) {
                std::vector<char> text(item.name.size() + 100);
                std::snprintf(text.data(), text.size(),
                              own ? "Remote system does not support the resume feature. "
                                    "Overwrite local file %s ?"
                                  : "Local file %s exists already. Overwrite it?",
                              (w.below + item.name).c_str());
                if (!AskOverwrite(state, p.dialog, text.data())) {
                    Say(state, "Skipping %s", item.name);
                    // A file the user skips counts as done, or the total scale could not reach 100
                    // %.
                    p.bytesDone += item.size;
                    item.skipped = true;
                    continue;
                }
            }
            if (resume) {
                ShowStatus(state, "Resuming file...");
                // The part on disk counts as done before the child starts. With 4096 of 10000
                // bytes present, the file begins at position 4096 and needs 5904 more;
                // kWordRestarted takes this credit back.
                p.bytesDone += local;
                p.resumedBytes += local;
                p.resumeOffset = local;
                fd = FtpResume(item.name, item.name, local, 'I');
            } else {
                p.resumeOffset = 0;
                fd = FtpRetrieve(item.name, item.name, 'I');
            }
        } else {
            p.resumeOffset = 0;
            fd = FtpRetrieve(item.name, item.name, 'I');
        }
        if (fd < 0) return -1;
        int r = FollowChild(w, fd, item.name, item.size, true);
        if (r != 1) return ended(r);
        // A walk that starts again after a reconnect leaves it out.
        if (w.lastWhole) item.skipped = true;
    }
    return 1;
}

// The mirror of DownloadItems: directories are made on the server, and the local side supplies the
// files. There is no resume and no question about overwriting here.
int UploadItems(Walk& w, std::vector<XferInfo>& items) {
    MainState& state = w.state;
    TransferProgress& p = w.p;
    if (p.stopFlag) return 0;
    for (XferInfo& item : items) {
        if (item.expanded) {
            bool here = item.name == "./";
            if (!here) {
                if (Unsendable(state, "mkd", item) || Unsendable(state, "cwd", item)) continue;
                // A refusal is shown but does not end the subtree, since the directory may exist
                // already; the FtpCwd that follows decides whether it can be used.
                if (!FtpMkdir(item.name)) {
                    ShowStatus(state, "Could not make remote directory");
                    FtpConnection* c = FtpCurrent();
                    ShowStatus(state, c ? c->replyLine : "");
                }
                if (!FtpCwd(item.name)) {
                    std::printf("error cding into new directory\n");
                    continue;
                }
                // The server has moved by now, so it is moved back when the local side cannot
                // follow.
                if (!ChangeLocalDir(item.name)) {
                    std::printf("error changing locally (?\?\?)\n");
                    FtpCwd("..");
                    continue;
                }
            }
            std::string outer = w.below;
            if (!here) w.below += item.name;
            int r = UploadItems(w, item.children);
            w.below = outer;
            if (r == -1) {
                if (!here) {
                    FtpCwd("..");
                    ChangeLocalDir("..");
                }
                return -1;
            }
            if (!here) {
                ChangeLocalDir("..");
                if (!FtpCwd("..")) return -1;
            }
            continue;
        }
        if (Unsendable(state, "stor", item)) continue;
        if (item.isLink) {
            std::int64_t size = 0;
            // The size must be that of a real local file; a result other than 1 leaves the link
            // out.
            if (StatEntry(item.name, CurrentDirOrExit(), size) != 1) {
                ShowStatus(state, "Could not determine filesize of link, skipping file...");
                continue;
            }
            item.size = size;
            p.totalBytes += size;
        }
        ProgressNewFile(state, p, item.name, item.size);
        // FollowChild counts from this offset, and an upload starts at the first byte.
        p.resumeOffset = 0;
        int fd = FtpStore(item.name, item.name, 'I');
        if (fd < 0) return -1;
        int r = FollowChild(w, fd, item.name, item.size, false);
        if (r != 1) return r;
    }
    return 1;
}

} // namespace

// For a listed size of 1000, 900 bytes moved is incomplete, while 1000 or 1200 is whole, unless
// the transfer ended badly.
bool TransferComplete(bool badEnd, std::int64_t moved, std::int64_t size) {
    // A server may end a cut transfer with a success reply: the size from
    // the listing tells. A file that grew meanwhile is whole all the same.
    return !badEnd && moved >= size;
}

// Minutes and seconds, with hours in front from 60 minutes on; only the seconds are padded. 65
// gives "1:05", and 3725 (62 minutes and 5 seconds) gives "1 hours 2:05".
std::string EtaText(long seconds) {
    long m = seconds / 60;
    long s = seconds % 60;
    const char* pad = s <= 9 ? "0" : "";
    char text[64];
    if (m / 60 != 0)
        std::snprintf(text, sizeof text, "%ld hours %ld:%s%ld", m / 60, m % 60, pad, s);
    else
        std::snprintf(text, sizeof text, "%ld:%s%ld", m, pad, s);
    return text;
}

ProgressFigures ComputeProgress(const TransferProgress& p, std::int64_t fileBytes,
                                std::int64_t fileSize, std::int64_t bytesDone, std::time_t start,
                                std::time_t now) {
    ProgressFigures f;
    // A size of 0 would divide by zero, so the scale is then left unset. The conversion to int
    // cuts: 999 of 1000 bytes shows 99, and 100 appears only at the full size.
    if (fileSize != 0) f.fileScale = int(double(fileBytes) / double(fileSize) * 100);
    if (p.totalBytes != 0) f.totalScale = int(double(bytesDone) / double(p.totalBytes) * 100);
    f.filePosition = Number(fileBytes);
    f.totalPosition = Number(bytesDone);
    f.fileRemaining = Number(fileSize - fileBytes);
    f.totalRemaining = Number(p.totalBytes - bytesDone);
    // Only what this transfer moved counts for the speed. Resumed at 1 MiB and now at 3 MiB, k is
    // 2048; after 4 seconds that is 512.00 k/second, and with 2 MiB left the ETA is "0:04".
    std::int64_t k = (fileBytes - p.resumeOffset) >> 10;
    std::time_t elapsed = now - start;
    // In the first second elapsed is 0, and k itself serves as the rate instead of a division by
    // zero.
    float rate = elapsed != 0 ? float(k) / float(elapsed) : float(k);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f k/second", double(rate));
    f.speed = text;
    if (rate != 0) {
        f.fileEta = EtaText(std::lround(float((fileSize - fileBytes) >> 10) / rate));
        // The rate of the current file is taken for all that is left, so the total ETA moves with
        // each file's speed.
        f.totalEta = EtaText(std::lround(float((p.totalBytes - bytesDone) >> 10) / rate));
    }
    return f;
}

// Turns the selected rows into items and expands the directories among them. False means there is
// nothing to transfer. The directory changes are relative, so the side in question must stand in
// the directory that the pane shows.
bool BuildXferList(MainState& state, bool remote, std::vector<XferInfo>& items) {
    Pane& pane = remote ? state.remote : state.local;
    int* positions = nullptr;
    int count = 0;
    items.clear();
    if (!XmListGetSelectedPos(pane.list, &positions, &count) || count == 0) return false;
    // The list widget hands over an allocated array, so it is copied and then freed with XtFree.
    std::vector<int> chosen(positions, positions + count);
    XtFree(reinterpret_cast<char*>(positions));
    std::sort(chosen.begin(), chosen.end());
    // Positions count from 1 and are sorted, so looking at the first is enough. Row 2 as the
    // lowest refuses the whole selection, so rows 2 and 5 give nothing; row 1 stands alone, so
    // rows 1, 2 and 5 give row 1 only.
    if (chosen[0] == 2) return false;
    if (chosen[0] == 1) chosen.resize(1);
    for (int position : chosen) {
        std::size_t i = std::size_t(position - 1);
        // A row beyond the entries that the pane holds is passed over.
        if (i >= pane.entries.size()) continue;
        const FileEntry& e = pane.entries[i];
        items.push_back(XferInfo{e.name, e.size, e.isDir, e.isLink, e.time, false, false, {}});
    }
    for (XferInfo& item : items)
        if (item.isDir) ExpandDirectory(state, item, remote);
    return !items.empty();
}

// One pass over the items; false asks the caller for another, after a lost connection was made
// again. The items keep their skipped marks between passes, so files already whole are not fetched
// twice, while the dialog and its figures start anew.
bool RunDownload(MainState& state, bool refreshLocal, std::vector<XferInfo>& items) {
    TransferProgress p;
    ProgressDialog(state, items, p);
    std::string startDir = CurrentDirOrExit();
    Walk w{state, p, "", {}, {}, false};
    int r = DownloadItems(w, items);
    if (r == -1) {
        ShowStatus(state, "Connection is corrupt");
        FtpClose();
        Reconnect(state.mainWindow, state, true);
        FtpReapChildren();
    }
    FtpReapChildren();
    // While p still exists, because the Stop button's callbacks point to it.
    XtDestroyWidget(p.dialog);
    if (r < 0) {
        // The walk may have stopped below; the reconnect after -1 and -3
        // puts the remote side back at the start, this the local one, and
        // after any other early end both.
        ChangeLocalDir(startDir);
        if (r != -1 && r != -3) FtpCwd(state.site.directory);
    }
    for (const std::string& name : w.unfetched)
        Say(state, "%s was not fetched", name);
    for (const std::string& name : w.refused)
        Say(state, "%s was not fetched", name);
    if (refreshLocal) RefreshLocal(state, ".");
    return r != -3;
}

// Makes a single pass; unlike RunDownload it does not ask its caller to start again after a
// reconnect.
void RunUpload(MainState& state, std::vector<XferInfo>& items) {
    TransferProgress p;
    ProgressDialog(state, items, p);
    Walk w{state, p, "", {}, {}, false};
    std::string startDir = CurrentDirOrExit();
    int r = UploadItems(w, items);
    // After a lost connection the reconnect was offered already.
    if (r < 0 && r != -3 && r != kLostConnection) {
        ShowStatus(state, "Connection is corrupt");
        FtpClose();
        Reconnect(state.mainWindow, state, false);
        FtpReapChildren();
    }
    if (r < 0) ChangeLocalDir(startDir);
    FtpReapChildren();
    XtDestroyWidget(p.dialog);
    for (const std::string& name : w.refused)
        Say(state, "%s was not stored", name);
    // A declined or failed reconnect leaves the pane disconnected, and then there is no listing to
    // fetch.
    if (state.connected) RefreshRemote(state);
}

void DownloadSelection(MainState& state, bool refreshLocal) {
    std::vector<XferInfo> items;
    BusyCursor(state, true);
    // Building the list may list a whole remote tree, hence the busy cursor around it. The
    // connection is tested first, so without one the server is not asked.
    bool any = state.connected && BuildXferList(state, true, items);
    BusyCursor(state, false);
    if (!any) {
        ErrorDialog(state.mainWindow, "No files were selected!");
        return;
    }
    // The list is built once, outside the loop: a new one would lose the marks that tell which
    // files are done.
    while (!RunDownload(state, refreshLocal, items)) {
    }
}

void UploadSelection(MainState& state) {
    if (!state.connected) {
        ErrorDialog(state.mainWindow, "You must first connect to a site before selecting upload.");
        return;
    }
    std::vector<XferInfo> items;
    BusyCursor(state, true);
    bool any = BuildXferList(state, false, items);
    BusyCursor(state, false);
    if (!any) {
        ErrorDialog(state.mainWindow, "No files were selected!");
        return;
    }
    RunUpload(state, items);
}
