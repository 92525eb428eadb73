// xtk-probe: test driver of the toolkit.  Builds the process-wide objects as
// the IRC client does (root zpel/ZPEL, the resource database from its own
// argument vector, the application object), runs one command and prints one
// result line.  Never installed.
#include <QFile>
#include <QMenuBar>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xApplication.h"
#include "xDefaults.h"
#include "xDialog.h"
#include "xEdit.h"
#include "xEditList.h"
#include "xFileDialog.h"
#include "xFrame.h"
#include "xLabel.h"
#include "xLineEditQuery.h"
#include "xLook.h"
#include "xMessageBox.h"
#include "xPshBtnTable.h"
#include "xResources.h"
#include "xSocketTCP.h"
#include "xStringList.h"
#include "xTable.h"

#include "xWidgetResInfo.h"
#include <QTimer>
#include <arpa/inet.h>

// Turns one command line into calls on real toolkit objects, so that scripts can compare the
// printed result. main() takes the leading -b and -i pairs, sets up resources, defaults and the
// application in that order, and passes the rest to run(), which picks a handler by name. A
// handler checks its arguments, builds its widgets under the root path, has them laid out or
// evaluated and prints what came out. The exit code is 2 for wrong usage and 1 for a file or
// socket that cannot be opened. The socket commands differ: they run the event loop and print as
// events happen.
static const char usage[] =
    "usage: xtk-probe [-b LINE]... [-i LINE]... COMMAND [ARGS...]\n"
    "  res INSTANCE CLASS            value under the root path, or (null)\n"
    "  path [NAME CLASS]...          INSTANCEPATH CLASSPATH\n"
    "  palette NAME CLASS            bg= fg= base= text= light= dark= mid=\n"
    "  color TEXT                    R,G,B or invalid\n"
    "  weight [TEXT|-]...            computed weights\n"
    "  buildlist TEXT                [piece] each\n"
    "  teststring TEXT [PATTERN]...  true or false\n"
    "  frame SPEC [WxH]...           SPEC row|col[,fw=N][,m=V:H][,s=N][,fit=N][,eq=0|1]\n"
    "                                [,size=WxH][,couple=C:P:F]\n"
    "  grid N                        buttons per column\n"
    "  dialog [m=V:H] [s=N] [WxH]... frame WxH dialog WxH\n"
    "  autofocus [VALUE|-]...        on or off each\n"
    "  msgbox [CAPTION|-] TEXT       the result\n"
    "  defaults [-r] FILE [TAG]...   [value] each (expanded unless -r) or (null)\n"
    "  edit [-d FILE] TEXT           [text()] of an edit field holding TEXT\n"
    "  macro [-d FILE] TEXT          [macroReplace(TEXT)]\n"
    "  editlist [unique] [sort] [sep=C] TEXT   [item] each\n"
    "  table COLS ROWS [cw=C:W]... [rh=H]      cell positions X,Y, then total WxH\n"
    "  tcp-connect HOST SERVICE [SECONDS]      one line per socket event\n"
    "  tcp-listen [SECONDS] [--send N[:B]]     port P, then one line per event\n"
    "  open|save DIR FILE FILTER     runs the file dialog, prints [path]\n"
    "  query [-d FILE] TAG           runs the one-line query, prints RESULT [text]\n";

// Writes to stderr so that stdout carries results alone, and returns the code for wrong usage so
// handlers can end with return fail().
static int fail() {
    std::fputs(usage, stderr);
    return 2;
}

// True only when both numbers were read. After a false result w may already be overwritten, as
// with "12".
static bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2;
}

static std::string rgb(const QColor& c) {
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
           std::to_string(c.blue());
}

static std::string geometry(const QWidget* w) {
    return std::to_string(w->x()) + "," + std::to_string(w->y()) + " " +
           std::to_string(w->width()) + "x" + std::to_string(w->height());
}

// Gives one piece more than there are separators: "a,,b" makes "a", "" and "b", and an empty text
// makes one empty piece. The loop runs one step past the last character so that the final piece is
// stored too.
static std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

// Reads the whole SPEC first, then creates the children, couples them and fits the frame once at
// the end, when settings and children are all in place.
static int cmdFrame(const std::vector<std::string>& args) {
    if (args.empty()) return fail();
    xFrame frame(&xWidgetResInfo::root());
    QSize given;
    bool hasSize = false;
    // Couples are only noted here, because the children they refer to by number are created after
    // the SPEC has been read.
    std::vector<std::array<int, 3>> couples;
    for (const std::string& item : split(args[0], ',')) {
        // sscanf returns how many numbers it stored, and the letters before them must match
        // exactly. "size=40x20" therefore fails "s=%d" at its second letter and goes on to its own
        // branch.
        int a = 0, b = 0, c = 0;
        if (item == "row")
            frame.setOrientation(1);
        else if (item == "col")
            frame.setOrientation(0);
        else if (std::sscanf(item.c_str(), "fw=%d", &a) == 1) {
            // A QFrame without a shape has no frame width, so the line width counts only once a
            // shape is set.
            frame.setFrameShape(QFrame::Box);
            frame.setLineWidth(a);
        } else if (std::sscanf(item.c_str(), "m=%d:%d", &a, &b) == 2)
            frame.setMargins(a, b);
        else if (std::sscanf(item.c_str(), "s=%d", &a) == 1)
            frame.setWidgetSpacing(a);
        else if (std::sscanf(item.c_str(), "fit=%d", &a) == 1)
            frame.setFitWidgets(a);
        else if (std::sscanf(item.c_str(), "eq=%d", &a) == 1)
            frame.setEqualize(a != 0);
        else if (std::sscanf(item.c_str(), "size=%dx%d", &a, &b) == 2) {
            given = QSize(a, b);
            hasSize = true;
        } else if (std::sscanf(item.c_str(), "couple=%d:%d:%d", &a, &b, &c) == 3)
            couples.push_back({a, b, c});
        else
            return fail();
    }
    std::vector<QWidget*> kids;
    for (size_t i = 1; i < args.size(); ++i) {
        int w, h;
        if (!parseSize(args[i], w, h)) return fail();
        auto* c = new QWidget(&frame);
        c->setObjectName(QString("c%1").arg(i - 1));
        // Sized before the layout runs, since a plain QWidget has no size of its own to offer.
        c->resize(w, h);
        frame.addWidget(c);
        kids.push_back(c);
    }
    for (const auto& cp : couples) {
        // Couples count children from 0 in the order of the WxH arguments. With two sizes,
        // couple=0:2:1 is refused. The signs are tested before the numbers are turned into size_t.
        if (cp[0] < 0 || cp[1] < 0 || size_t(cp[0]) >= kids.size() || size_t(cp[1]) >= kids.size())
            return fail();
        frame.coupleWidgets(kids[size_t(cp[0])], kids[size_t(cp[1])], cp[2]);
    }
    // Null when the SPEC names no size, which leaves the frame to find its own.
    frame.fitFrame(hasSize ? &given : nullptr, false);
    std::string out;
    for (QWidget* c : kids)
        out += geometry(c) + " ";
    out += "frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    std::puts(out.c_str());
    return 0;
}

static int cmdDialog(const std::vector<std::string>& args) {
    xWidgetResInfo path(&xWidgetResInfo::root(), "dialog", "Dialog");
    xDialog dialog(&path);
    for (const std::string& a : args) {
        int v, h;
        if (std::sscanf(a.c_str(), "m=%d:%d", &v, &h) == 2)
            dialog.setMargins(v, h);
        else if (std::sscanf(a.c_str(), "s=%d", &v) == 1)
            dialog.setWidgetSpacing(v);
        else if (parseSize(a, v, h)) {
            // The child belongs to the dialog's inner frame, which is where the dialog lays out
            // its widgets.
            auto* c = new QWidget(dialog.mainFrame());
            c->resize(v, h);
            dialog.addWidget(c);
        } else
            return fail();
    }
    // Lays out the dialog without showing it, so both sizes can be read without an event loop.
    dialog.initFrame(nullptr);
    std::printf("frame %dx%d dialog %dx%d\n", dialog.mainFrame()->width(),
                dialog.mainFrame()->height(), dialog.width(), dialog.height());
    return 0;
}

// Loads a defaults file into the process-wide table; false when it cannot
// be opened.
static bool loadDefaults(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) {
        std::fprintf(stderr, "xtk-probe: cannot open %s\n", file.c_str());
        return false;
    }
    // load() reads from the open file but leaves closing it to this function.
    xDefaults::instance()->load(f, nullptr);
    std::fclose(f);
    return true;
}

static int cmdDefaults(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    // -r counts only as the first argument. It turns off expansion, hence the !raw in the lookup
    // below.
    bool raw = !args.empty() && args[0] == "-r";
    if (raw) args.erase(args.begin());
    if (args.empty()) return fail();
    if (!loadDefaults(args[0])) return 1;
    std::string out;
    for (size_t i = 1; i < args.size(); ++i) {
        // A tag that is not found gives null and prints (null), which keeps it apart from an empty
        // value, printed as [].
        const char* v = xDefaults::instance()->get(args[i].c_str(), !raw);
        out += v ? "[" + std::string(v) + "]" : "(null)";
    }
    std::puts(out.c_str());
    return 0;
}

// Takes its arguments by value because it strips the option: "-d FILE TEXT" is cut down to "TEXT",
// and from there both forms run the same way. The file is loaded first, so its values are in the
// table when the text is evaluated.
static int cmdEdit(const std::string& cmd, std::vector<std::string> args) {
    if (args.size() == 3 && args[0] == "-d") {
        if (!loadDefaults(args[1])) return 1;
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 1) return fail();
    QByteArray result;
    if (cmd == "macro") {
        result = xEdit::macroReplace(args[0].c_str());
    } else {
        xEdit edit(&xWidgetResInfo::root());
        edit.setText(args[0].c_str());
        result = edit.text();
    }
    std::printf("[%s]\n", result.constData());
    return 0;
}

static int cmdEditList(const std::vector<std::string>& args) {
    bool unique = false, sorted = false;
    char sep = ' ';
    size_t i = 0;
    // Stops before the last argument, so that one is the TEXT even if it reads "sort".
    for (; i + 1 < args.size(); ++i) {
        if (args[i] == "unique")
            unique = true;
        else if (args[i] == "sort")
            sorted = true;
        else if (args[i].rfind("sep=", 0) == 0 && args[i].size() == 5)
            sep = args[i][4];
        else
            return fail();
    }
    // After the loop i stands on the last argument, so this refuses just the call without any
    // arguments, where i + 1 is 1 and the size is 0.
    if (i + 1 != args.size()) return fail();
    // Whether duplicates are refused is set at construction, so the options have to be read before
    // the list is built.
    xEditList list(&xWidgetResInfo::root(), nullptr, nullptr, 10, 20, unique);
    if (sorted)
        list.insertItemsSort(args[i].c_str(), sep);
    else
        list.insertItems(args[i].c_str(), sep, -1);
    std::string out;
    for (int k = 0; k < list.count(); ++k)
        out += "[" + list.itemText(k).toStdString() + "]";
    std::puts(out.c_str());
    return 0;
}

static int cmdTable(const std::vector<std::string>& args) {
    if (args.size() < 2) return fail();
    // atoi gives 0 for text that is no number, so the check for positive counts refuses that as
    // well.
    int cols = std::atoi(args[0].c_str()), rows = std::atoi(args[1].c_str());
    if (cols <= 0 || rows <= 0) return fail();
    xTable table(&xWidgetResInfo::root(), nullptr, nullptr, cols, rows);
    for (size_t i = 2; i < args.size(); ++i) {
        int c, w;
        if (std::sscanf(args[i].c_str(), "cw=%d:%d", &c, &w) == 2)
            table.setColumnWidth(c, w);
        else if (std::sscanf(args[i].c_str(), "rh=%d", &w) == 1)
            table.setRowHeight(w);
        else
            return fail();
    }
    // Fills the table completely, so that a position is printed for each cell, row by row.
    for (int i = 0; i < cols * rows; ++i)
        table.addWidget(new xLabel(table.resInfo(), &table));
    table.fitFrame();
    std::string out;
    for (QWidget* w : table.iterator())
        out += std::to_string(w->x()) + "," + std::to_string(w->y()) + " ";
    out +=
        "total " + std::to_string(table.totalWidth()) + "x" + std::to_string(table.totalHeight());
    std::puts(out.c_str());
    return 0;
}

// Prints each socket event on its own line at once; the run ends when the
// connection closes or the time is up.
class SocketEvents : public QObject {
    Q_OBJECT
  public:
    // Bytes still to send and bytes per write. A block of 0 means that this run sends nothing,
    // which sendNext() uses to tell "all sent" from "nothing to do".
    long long toSend = 0, block = 0;
    xSocketTCP* socket = nullptr;
    // The buffer given to the socket points into this array. As a member it outlives the call, so
    // the bytes are still there while the write is under way.
    QByteArray data;

    static void say(const std::string& line) {
        // Flushed line by line because a script reading through a pipe waits for single events,
        // such as the port, while the driver is still running.
        std::puts(line.c_str());
        std::fflush(stdout);
    }
    // Connects the signals that were not passed to the constructor as slots. It is called before
    // the event loop starts, so events delivered by the loop find these connections in place.
    void attach(xSocketTCP* s) {
        socket = s;
        connect(s, &xSocketTCP::readFromSocketBin, this,
                [](xSocketBuffer b) { say("data " + std::to_string(b.length)); });
        // Each finished block starts the next one, so at most one block is pending at a time.
        connect(s, &xSocketTCP::binaryWriteReady, this, [this] {
            say("written");
            sendNext();
        });
        connect(s, &xSocketTCP::socketClosed, this, [] {
            say("closed");
            QCoreApplication::exit(0);
        });
    }
    // Sends one block, or ends the run when nothing is left. With --send 10:4 the calls send 4, 4
    // and 2 bytes, and the call after the last write disconnects and leaves the event loop.
    void sendNext() {
        if (toSend <= 0) {
            if (block > 0) {
                socket->disconnectTCP();
                QCoreApplication::exit(0);
            }
            return;
        }
        long long n = std::min(toSend, block);
        toSend -= n;
        // Rebuilt only when the length changes: for the first block and for a shorter last one.
        if (data.size() != n) data = QByteArray(int(n), 'z');
        socket->sendToSocket(xSocketBuffer{data.data(), int(n)});
    }
  public slots:
    // This slot and status() are named as text through SLOT() in cmdTcp, so a changed name or
    // argument list still compiles but no longer connects.
    void connecting(const char* address) { say(std::string("connecting ") + address); }
    void status(int s) {
        say("status " + std::to_string(s));
        // Status 0 starts the sending; the later blocks follow from the written signal. A run
        // without --send returns from sendNext() at once.
        if (s == 0) sendNext();
    }
};

// Running out of time ends with 0, like a closed connection, so a script must judge by the printed
// lines and not by the exit code.
static int runFor(int seconds) {
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

static int cmdTcp(const std::string& cmd, const std::vector<std::string>& args) {
    // Declared before the sockets below so that it is destroyed after them: they hold it as the
    // receiver of their signals.
    SocketEvents events;
    int error = 0, seconds = 10;
    if (cmd == "tcp-connect") {
        if (args.size() < 2 || args.size() > 3) return fail();
        if (args.size() == 3) seconds = std::atoi(args[2].c_str());
        xSocketTCP s(&xWidgetResInfo::root(), &events, args[0].c_str(), args[1].c_str(), &events,
                     SLOT(status(int)), SLOT(connecting(const char*)), &error);
        if (error) {
            SocketEvents::say("error " + std::to_string(error));
            return 1;
        }
        events.attach(&s);
        return runFor(seconds);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        long long n = 0, b = 0;
        if (args[i] == "--send" && i + 1 < args.size()) {
            // Without ":B", or with a B that is not positive, the block is the whole amount: "10"
            // sends one block of 10. A block larger than N is cut down in sendNext().
            int got = std::sscanf(args[++i].c_str(), "%lld:%lld", &n, &b);
            if (got < 1 || n <= 0) return fail();
            events.toSend = n;
            events.block = got == 2 && b > 0 ? b : n;
        } else {
            seconds = std::atoi(args[i].c_str());
        }
    }
    // Accepts connections from this machine only, as the address limits the listener to the
    // loopback interface.
    in_addr loopback{htonl(INADDR_LOOPBACK)};
    xSocketTCP s(&xWidgetResInfo::root(), &events, nullptr, SLOT(status(int)), &error, &loopback);
    if (error) {
        SocketEvents::say("error " + std::to_string(error));
        return 1;
    }
    // No port was asked for, so the one in use is printed before the loop starts; the other side
    // needs it to connect.
    SocketEvents::say("port " + std::to_string(ntohs(s.socketName(nullptr).sin_port)));
    events.attach(&s);
    return runFor(seconds);
}

using Args = std::vector<std::string>;

static int cmdRes(const Args& args) {
    if (args.size() != 2) return fail();
    const char* v =
        xResources::instance()->get(&xWidgetResInfo::root(), args[0].c_str(), args[1].c_str());
    std::puts(v ? v : "(null)");
    return 0;
}

static int cmdPath(const Args& args) {
    // Names and classes come in pairs. With no pair at all the root path itself is printed.
    if (args.size() % 2 != 0) return fail();
    xWidgetResInfo path = xWidgetResInfo::root();
    for (size_t i = 0; i < args.size(); i += 2)
        path = xWidgetResInfo(&path, args[i].c_str(), args[i + 1].c_str());
    std::printf("%s %s\n", path.instancePath().constData(), path.classPath().constData());
    return 0;
}

static int cmdPalette(const Args& args) {
    if (args.size() != 2) return fail();
    xWidgetResInfo path(&xWidgetResInfo::root(), args[0].c_str(), args[1].c_str());
    QWidget w;
    setDefPalette(&w, &path);
    const QPalette& p = w.palette();
    std::printf("bg=%s fg=%s base=%s text=%s light=%s dark=%s mid=%s\n",
                rgb(p.color(QPalette::Window)).c_str(), rgb(p.color(QPalette::WindowText)).c_str(),
                rgb(p.color(QPalette::Base)).c_str(), rgb(p.color(QPalette::Text)).c_str(),
                rgb(p.color(QPalette::Light)).c_str(), rgb(p.color(QPalette::Dark)).c_str(),
                rgb(p.color(QPalette::Mid)).c_str());
    return 0;
}

static int cmdColor(const Args& args) {
    if (args.size() != 1) return fail();
    // Begins invalid, so a text that sets no colour prints "invalid".
    QColor c;
    setStrColor(c, args[0].c_str());
    std::puts(c.isValid() ? rgb(c).c_str() : "invalid");
    return 0;
}

static int cmdWeight(const Args& args) {
    std::string out;
    // "-" stands for a null pointer, which a command line cannot pass in any other way.
    for (const std::string& t : args)
        out +=
            (out.empty() ? "" : " ") + std::to_string(xFontWeight(t == "-" ? nullptr : t.c_str()));
    std::puts(out.c_str());
    return 0;
}

static int cmdBuildList(const Args& args) {
    if (args.size() != 1) return fail();
    QByteArrayList list;
    buildList(list, args[0].c_str());
    std::string out;
    for (const QByteArray& s : list)
        out += "[" + s.toStdString() + "]";
    std::puts(out.c_str());
    return 0;
}

static int cmdTestString(const Args& args) {
    if (args.empty()) return fail();
    QByteArrayList patterns;
    // The first argument is the text and the patterns follow it. With none the list is empty, and
    // testString then answers true.
    for (size_t i = 1; i < args.size(); ++i)
        patterns.append(QByteArray(args[i].c_str()));
    std::puts(testString(patterns, QString::fromUtf8(args[0].c_str())) ? "true" : "false");
    return 0;
}

static int cmdQuery(const Args& args) {
    if (args.size() != 1 && (args.size() != 3 || args[0] != "-d")) return fail();
    // Stays null without -d, so the query gets a defaults table only when a file was named for it.
    xDefaults* table = nullptr;
    if (args.size() == 3) {
        if (!loadDefaults(args[1])) return 1;
        table = xDefaults::instance();
    }
    xLineEditQuery q(&xWidgetResInfo::root(), "Value:", nullptr, nullptr, "Query",
                     args.back().c_str(), table);
    int r = q.exec();
    std::printf("%d [%s]\n", r, q.text());
    return 0;
}

static int cmdFileDialog(const std::string& cmd, const Args& args) {
    if (args.size() != 3) return fail();
    const xWidgetResInfo* root = &xWidgetResInfo::root();
    // Both dialogs take the same three texts in the same order, so the command name alone decides
    // which one runs.
    QByteArray path =
        cmd == "open"
            ? xFileDialog::getOpenFileName(root, args[0].c_str(), args[1].c_str(), args[2].c_str())
            : xFileDialog::getSaveFileName(root, args[0].c_str(), args[1].c_str(), args[2].c_str());
    std::printf("[%s]\n", path.constData());
    return 0;
}

static int cmdGrid(const Args& args) {
    if (args.size() != 1) return fail();
    xPshBtnTable table(&xWidgetResInfo::root(), nullptr);
    // Zero, a negative number or text that is no number adds no buttons and prints an empty line.
    int n = std::atoi(args[0].c_str());
    for (int i = 0; i < n; ++i)
        table.addButton(("b" + std::to_string(i)).c_str(), i);
    table.arrangeButtons(0);
    std::string out;
    for (xPshBtnFrame* c : table.columns())
        out += (out.empty() ? "" : " ") + std::to_string(c->buttons().count());
    std::puts(out.c_str());
    return 0;
}

static int cmdAutoFocus(const Args& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        // A name of its own for each value, af0, af1 and so on, because a value once put stays in
        // the database and would reach the next dialog under the same name.
        std::string name = "af" + std::to_string(i);
        xWidgetResInfo path(&xWidgetResInfo::root(), name.c_str(),
                            ("Af" + std::to_string(i)).c_str());
        // Put before the dialog is built, so the setting is there when it is created. "-" puts
        // nothing and shows the built-in behaviour.
        if (args[i] != "-") xResources::instance()->put(&path, "autoFocus", args[i].c_str());
        xDialog d(&path);
        out += (out.empty() ? "" : " ") + std::string(d.autoFocus() ? "on" : "off");
    }
    std::puts(out.c_str());
    return 0;
}

static int cmdMsgBox(const Args& args) {
    if (args.size() != 1 && args.size() != 2) return fail();
    const char* caption = nullptr;
    // Caption stays null both when it is left out and when "-" is given, while an empty argument
    // is passed on as an empty caption.
    if (args.size() == 2 && args[0] != "-") caption = args[0].c_str();
    int r = xMessageBox::message(caption, args.back().c_str());
    std::printf("%d\n", r);
    return 0;
}

// A menu bar as every main window has, then how many image format plugins
// the process has mapped (each library's mappings count once).
static int cmdMenuBar(const Args&) {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    bar.adjustSize();
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return fail();
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) plugins.insert(line.mid(line.indexOf('/')));
    std::printf("%d\n", int(plugins.size()));
    return 0;
}

static int run(const Args& a) {
    if (a.empty()) return fail();
    const std::string& cmd = a[0];
    const Args args(a.begin() + 1, a.end());
    if (cmd == "tcp-connect" || cmd == "tcp-listen") return cmdTcp(cmd, args);
    if (cmd == "open" || cmd == "save") return cmdFileDialog(cmd, args);
    if (cmd == "edit" || cmd == "macro") return cmdEdit(cmd, args);
    static const std::vector<std::pair<const char*, int (*)(const Args&)>> commands = {
        {"res", cmdRes},
        {"path", cmdPath},
        {"palette", cmdPalette},
        {"color", cmdColor},
        {"weight", cmdWeight},
        {"buildlist", cmdBuildList},
        {"teststring", cmdTestString},
        {"frame", cmdFrame},
        {"defaults", cmdDefaults},
        {"editlist", cmdEditList},
        {"table", cmdTable},
        {"query", cmdQuery},
        {"grid", cmdGrid},
        {"dialog", cmdDialog},
        {"autofocus", cmdAutoFocus},
        {"msgbox", cmdMsgBox},
        {"menubar", cmdMenuBar},
    };
    for (const auto& [name, handler] : commands)
        if (cmd == name) return handler(args);
    return fail();
}

int main(int argc, char** argv) {
    std::vector<const char*> builtIn, later;
    int i = 1;
    // Options are taken two arguments at a time and end at the first word that is neither -b nor
    // -i. In "-b LINE res x X" i moves from 1 to 3, and the command starts at "res". Later options
    // belong to the command.
    for (; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "-b") == 0)
            builtIn.push_back(argv[i + 1]);
        else if (std::strcmp(argv[i], "-i") == 0)
            later.push_back(argv[i + 1]);
        else
            break;
    }
    // Null marks the end of the list, as no count is passed along. It is added even when there are
    // no lines, so data() always points to a valid list.
    builtIn.push_back(nullptr);
    later.push_back(nullptr);
    // Copied before the resource database gets argc and argv, so the command does not depend on
    // what happens to them there.
    std::vector<std::string> command(argv + i, argv + argc);

    // A driver for tests: without a display it draws offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Lives until main() ends, since handlers reach it through xResources::instance(). The -b
    // lines go in here at construction, ahead of the -i lines.
    xResources resources(builtIn.data(), nullptr, 0, &argc, argv, nullptr);
    xDefaults defaults;
    // One merge per -i line, as one widget class after another would.
    for (const char* line : later) {
        // The list ends with the null added above, which is not a line to merge.
        if (!line) break;
        const char* one[] = {line, nullptr};
        resources.setWdgetInit(one);
    }
    // Qt sees just the program name and so takes no options out of the command. It keeps a
    // reference to this count, which must therefore live as long as the application.
    int qtArgc = 1;
    // Comes after the platform variable is settled, because Qt picks its platform while this is
    // constructed, and before run(), because no widget may be created without it.
    xApplication app(qtArgc, argv);
    int rc = run(command);
    std::fflush(stdout);
    return rc;
}

#include "xtk_probe.moc"
