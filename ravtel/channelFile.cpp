// Programs files. Reads are bounded: a word keeps 51 characters, a name
// 254, and the rest of an over-long line is skipped.
#include "channelFile.h"

#include "rcfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

int channelFileVersion = 3;

namespace {

constexpr int wordLimit = 51;
constexpr int nameLimit = 254;

// A character stream over the whole file that fails like an input stream.
class reader {
  public:
    explicit reader(QByteArray d) : data(std::move(d)) {}
    bool failed() const { return bad; }
    bool atEnd() const { return pos >= data.size(); }

    int position() const { return pos; }
    // Goes on at the next record that starts a line after from, whatever
    // the damaged record's reads took; answers the line of the damage, the
    // record's last one when its reads ran on past its end.
    int resync(int from) {
        int next = data.indexOf("\n*", from);
        pos = next < 0 ? data.size() : next + 1;
        bad = false;
        return lineOf(next < 0 ? badAt : std::min(badAt, next));
    }
    // Skips up to and including the next "*"; false at the end.
    bool skipToStar() {
        for (int n = 0; n < 1000 && pos < data.size(); ++n)
            if (data[pos++] == '*') return true;
        bad = true;
        return false;
    }
    QByteArray word() {
        skipSpace();
        QByteArray w;
        while (pos < data.size() && !isSpace(data[pos])) {
            if (w.size() < wordLimit) w += data[pos];
            ++pos;
        }
        if (w.isEmpty()) fail(pos);
        return w;
    }
    // The rest of the line after the blanks. An empty name, as the writer
    // writes it, stays empty rather than taking the next line.
    QByteArray name(int limit) {
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t'))
            ++pos;
        if (pos >= data.size()) bad = true;
        QByteArray n;
        while (pos < data.size() && data[pos] != '\n') {
            if (n.size() < limit) n += data[pos];
            ++pos;
        }
        return n;
    }
    int number() {
        QByteArray w = word();
        bool ok = false;
        int v = w.toInt(&ok, 10);
        if (!ok) fail(pos);
        return ok ? v : 0;
    }

  private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void fail(int at) {
        if (!bad) badAt = at > 0 ? at - 1 : 0;
        bad = true;
    }
    // Lines are counted on from the last place asked about: the damaged
    // records come in file order, so a file is counted through once (from
    // the start each time, a file of many damaged records took minutes).
    int lineOf(int at) {
        if (at < countedTo) {
            countedTo = 0;
            countedLines = 0;
        }
        const char* p = data.constData();
        for (; countedTo < at && countedTo < data.size(); ++countedTo)
            if (p[countedTo] == '\n') ++countedLines;
        return 1 + countedLines;
    }
    void skipSpace() {
        while (pos < data.size() && isSpace(data[pos]))
            ++pos;
    }
    QByteArray data;
    int pos = 0;
    bool bad = false;
    int badAt = 0;
    int countedTo = 0, countedLines = 0;
};

// Every byte of the line, a zero byte included.
QString text(const QByteArray& b) {
    return QString::fromLocal8Bit(b.constData(), b.size());
}

// A name keeps its first 254 characters.  The line is read up to four bytes
// a character, so no character within the limit is cut; a byte that is no
// character of the encoding stands for one character, as it is written
// back, so a name reads back from the file as it was written.
QString nameText(reader& in) {
    QString n = text(in.name(4 * nameLimit));
    if (n.size() > nameLimit) {
        n.truncate(nameLimit);
        if (n.at(n.size() - 1).isHighSurrogate()) n.chop(1);
    }
    return n;
}

void readChannel(reader& in, channel& c) {
    int v = channelFileVersion;
    if (v < 0 || v > 3) {
        std::fprintf(stderr, "Warning: Unsupported channel file format %d\n", v);
        return;
    }
    in.word();
    c.name = nameText(in);
    in.word();
    c.frequency = in.number();
    c.channelName = v == 3 ? nameText(in) : QStringLiteral("??");
    in.word();
    c.color = in.number();
    c.brightness = in.number();
    c.hue = in.number();
    c.contrast = in.number();
    in.word();
    c.norm = in.number();
    c.input = in.number();
    if (v == 1) in.word();
    if (v >= 2) {
        in.word();
        c.country = in.number();
    }
    if (v != 3) c.country = -1;
}

// The version in a file's header as readChannels takes it: the second word,
// 0 (or no number) counting as 1.
int headerVersion(reader& in, QByteArray* first = nullptr) {
    QByteArray w = in.word();
    if (first) *first = w;
    bool ok = false;
    int version = in.word().toInt(&ok, 10);
    return ok && version != 0 ? version : 1;
}

bool supported(int version) {
    return version >= 0 && version <= 3;
}

// A file of a format this program cannot read holds programs it could not
// show: it is never replaced, by whichever save (the end of a session, the
// menu, the question at close), so the user's programs stay.
bool unsupportedFileAt(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    reader in(f.read(256));
    return !supported(headerVersion(in));
}

} // namespace

std::unique_ptr<channel> channelFromSettings(const rcfile& s, const QString& name,
                                             const QString& channelName) {
    auto c = std::make_unique<channel>();
    c->frequency = s.frequency;
    c->name = name;
    c->color = s.color;
    c->brightness = s.brightness;
    c->hue = s.hue;
    c->contrast = s.contrast;
    c->norm = s.norm;
    c->input = s.input;
    c->country = -1;
    c->channelName = channelName;
    return c;
}

bool writeChannels(const QString& path, const channelList& list) {
    channelFileVersion = 3;
    if (unsupportedFileAt(path)) {
        qWarning("main: program-file %s is of an unsupported format: not overwritten",
                 qPrintable(path));
        return false;
    }
    QSaveFile f(path);
    QByteArray out = "### 3\n# ravtel programs file\n#\n";
    for (const auto& c : list.items) {
        out += "*\nChnl: " + c->name.toLocal8Bit() + "\nFrq: " + QByteArray::number(c->frequency) +
               " " + (c->channelName.isNull() ? QByteArray("??") : c->channelName.toLocal8Bit()) +
               "\nCBHC: " + QByteArray::number(c->color) + " " + QByteArray::number(c->brightness) +
               " " + QByteArray::number(c->hue) + " " + QByteArray::number(c->contrast) +
               "\nNIS: " + QByteArray::number(c->norm) + " " + QByteArray::number(c->input) +
               "\nCntry: " + QByteArray::number(c->country) + "\n";
    }
    bool existed = QFile::exists(path);
    bool ok = f.open(QIODevice::WriteOnly) && f.write(out) == out.size() && f.commit();
    if (ok && !existed) {
        mode_t mask = umask(0);
        umask(mask);
        chmod(QFile::encodeName(path).constData(), 0664 & ~mask);
    }
    if (!ok) qWarning("main: Can't save programs to file <%s>!", qPrintable(path));
    return ok;
}

bool readChannels(const QString& path, bool noHeader, channelList& list, const rcfile& settings) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("main: Can't load program-file %s!", qPrintable(path));
        if (list.items.empty()) list.append(channelFromSettings(settings, "<no name>", "??"));
        return false;
    }
    reader in(f.readAll());
    f.close();
    list.clear();
    bool rewrite = false, headerless = false;
    int version = 0;
    if (!noHeader) {
        QByteArray first;
        version = headerVersion(in, &first);
        headerless = first != "###";
        rewrite = version != 3;
    }
    channelFileVersion = version;
    // A damaged record is left out and the next one read, so one bad line
    // does not lose the programs after it (which the next save would).
    QStringList skipped;
    while (in.skipToStar()) {
        int start = in.position();
        auto c = std::make_unique<channel>();
        readChannel(in, *c);
        if (in.failed() && !in.atEnd()) {
            skipped << QString::number(in.resync(start));
            continue;
        }
        list.items.push_back(std::move(c));
        if (in.failed()) break;
    }
    if (!skipped.isEmpty())
        qWarning("main: program-file %s: skipped the damaged program at line %s", qPrintable(path),
                 qPrintable(skipped.join(", ")));
    int n = static_cast<int>(list.items.size());
    if (n > 0) {
        int want = settings.ol_channel;
        list.current = want == -1 || want > n ? 0 : want == n ? n - 1 : want;
    }
    if (!supported(version)) rewrite = false;
    if (rewrite) {
        // The rewrite drops the first record of a file without a header:
        // the old file stays beside it.
        if (headerless) {
            QFile::remove(path + "~");
            QFile::copy(path, path + "~");
        }
        writeChannels(path, list);
    }
    return true;
}
