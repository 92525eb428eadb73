// Parsing the command line. Unknown words are ignored: no command-line
// error stops the viewer.
#include "parsecl.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>

// Turns the arguments into a flat list of words and answers questions about registered options
// from it. Options have to be added before parse, because the help text it prints lists them; the
// lookups come after it and search the words anew on each call. An id that was not registered
// gives the caller's default.
parsecl::parsecl(int c, char** v) : argc(c), argv(v) {}

bool parsecl::addOption(int id, const char* shortName, const char* longName, const char* argName,
                        const char* help) {
    if (const option* o = find(id)) {
        qWarning("parsecl: id must be unique! %d, %s == %s", id, qPrintable(o->longName), longName);
        return false;
    }
    options.push_back({id, shortName, longName, argName, help});
    return true;
}

void parsecl::parse() {
    for (int i = 1; i < argc; ++i) {
        QString w = QString::fromLocal8Bit(argv[i]);
        int eq = w.indexOf('=');
        if (eq < 0) {
            list << w;
        } else {
            // Splits at the first = only, so --name=a=b becomes --name and a=b. The value follows
            // its option in the list, which makes --name=5 and --name 5 the same.
            list << w.left(eq) << w.mid(eq + 1);
        }
    }
    if (list.isEmpty()) return;
    bool leave = false;
    if (list.contains("-h") || list.contains("--help")) {
        std::fputs(qPrintable(banner() + usage()), stderr);
        leave = true;
    }
    if (list.contains("-v") || list.contains("--version")) {
        std::fputs(qPrintable(banner()), stderr);
        leave = true;
    }
    if (leave) std::exit(0);
}

QString parsecl::banner() const {
    // Zeroed, so that a failing uname leaves empty strings to print.
    utsname u{};
    uname(&u);
    return QString::asprintf("This is Ravtel %s, running on %s/%s (%s)\n\n", "0.7.4", u.sysname,
                             u.machine, u.release);
}

QString parsecl::usage() const {
    QString out = "usage: Ravtel [options]\noptions:\n";
    auto line = [&](QString names, const QString& help) {
        out += "  " + names.leftJustified(26) + help + "\n";
    };
    for (const option& o : options)
        line(o.shortName + "  " + o.longName + (o.argName.isEmpty() ? "" : "=" + o.argName),
             o.help);
    line("-h  --help", "print this text");
    line("-v  --version", "print the version");
    return out;
}

// The result points into the vector, so it holds only until the next addOption.
const option* parsecl::find(int id) const {
    for (const option& o : options)
        if (o.id == id) return &o;
    return nullptr;
}

int parsecl::given(const option& o) const {
    // The short name wins wherever it stands, even after the long one.
    int at = list.indexOf(o.shortName);
    return at >= 0 ? at : list.indexOf(o.longName);
}

// Takes the next word whatever it is, another option included; an option at the very end yields an
// empty string.
QString parsecl::value(int at) const {
    return at + 1 < list.size() ? list[at + 1] : QString();
}

// Flips def only if the word after the option is exactly on; off leaves def as it is.
bool parsecl::isOn(int id, bool def) const {
    const option* o = find(id);
    if (!o) return def;
    int at = given(*o);
    return at >= 0 && value(at) == "on" ? !def : def;
}

int parsecl::getInt(int id, int def) const {
    const option* o = find(id);
    if (!o) return def;
    int at = given(*o);
    if (at < 0) return def;
    bool ok = false;
    int v = value(at).toInt(&ok, 10);
    if (ok) return v;
    // A missing value ends up here too, since an empty string is not a number.
    qWarning("parsecl: bad option for %s,  %s: %s", qPrintable(o->shortName),
             qPrintable(o->longName), qPrintable(value(at)));
    return def;
}

QString parsecl::getString(int id, const QString& def) const {
    const option* o = find(id);
    if (!o) return def;
    int at = given(*o);
    return at >= 0 ? value(at) : def;
}

// Being given flips def, so callers pass the answer they want for an absent option.
bool parsecl::isSet(int id, bool def) const {
    const option* o = find(id);
    if (!o) return def;
    return given(*o) >= 0 ? !def : def;
}
