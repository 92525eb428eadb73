// The xawtv import: a global part (freqtab, source, norm) and one section
// per program; channel names are looked up in the chosen frequency table.
#include "xawtvImport.h"

#include "channelFile.h"
#include "country.h"
#include "rcfile.h"

#include <QFile>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads an xawtv configuration in two passes over lines held in memory. The first pass takes the
// global settings up to the first section header, and the second turns each section into a channel
// appended to the list. Both split their lines with parseLine into a tagValue, and one index runs
// through both, so the second starts where the first stopped. The global part has to come first,
// because its frequency table, norm and input serve the channels that follow.
struct tagValue {
    char tag[32] = {};
    char value[100] = {};
    bool parsed = false;
};

tagValue parseLine(const QByteArray& line) {
    tagValue t;
    // The widths leave room for the closing zero in both arrays. "norm = 1" gives the tag "norm"
    // and the value "1"; a line without "=" or without a value converts fewer than two fields and
    // counts as not parsed.
    t.parsed = std::sscanf(line.constData(), " %31[^= ] = %99[^\n]", t.tag, t.value) == 2;
    return t;
}

bool skipped(const QByteArray& line) {
    return line.isEmpty() || line.startsWith('#') || line.startsWith('%');
}

} // namespace

bool importXawtv(const QString& path, channelList& list, const rcfile& settings) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("main: Can't load programs from file <%s>!", qPrintable(path));
        if (list.items.empty())
            list.append(channelFromSettings(settings, "<no channel>", QString()));
        return false;
    }
    // A copy is kept because the buffer behind qPrintable is gone at the end of the statement, and
    // later warnings still print the path.
    QByteArray file = qPrintable(path);
    // Cleared only after the file has opened, so a failed import keeps the programs already there.
    list.clear();
    int norm = 0, input = 0;
    country plan(0);
    QList<QByteArray> lines;
    while (!f.atEnd()) {
        QByteArray l = f.readLine();
        // readLine leaves the newline on the line, and the last line may have none.
        if (l.endsWith('\n')) l.chop(1);
        lines << l.left(255);
    }
    int i = 0;
    for (; i < lines.size() && !lines[i].startsWith('['); ++i) {
        const QByteArray& l = lines[i];
        qDebug("xawtv: line: <%s>", l.constData());
        if (skipped(l)) continue;
        tagValue t = parseLine(l);
        if (!t.parsed)
            qWarning("main: xawtv: parse error %s:%s in %s\n", t.tag, t.value, file.constData());
        qDebug("xawtv: scan: %s:%s", t.tag, t.value);
        QByteArray tag = t.tag;
        if (tag == "freqtab") {
            // Must take effect before the first channel tag, as plan turns channel names into
            // frequencies.
            plan.setcountry(t.value);
            qDebug("xawtv: country %s %s", t.tag, t.value);
        } else if (tag == "source") {
            input = std::atoi(t.value);
        } else if (tag == "norm") {
            norm = std::atoi(t.value);
        } else if (tag == "fullscreen" || tag == "mixer") {
            qWarning("main: scan xawtv: tag <%s> ignored!", t.tag);
        }
    }
    qDebug("xawtv: channel scan");
    while (i < lines.size()) {
        auto c = std::make_unique<channel>();
        c->name = "<no name>";
        c->color = 254;
        c->contrast = 216;
        c->norm = norm;
        c->input = input;
        const QByteArray& head = lines[i];
        // Drops the first and the last character: "[News]" has six, so four are taken from
        // position 1, giving "News".
        c->name = QString::fromLocal8Bit(head.mid(1, head.size() - 2));
        qDebug("xawtv: channel name: %s, %s", qPrintable(c->name), head.constData());
        // Steps over the header and stops at the next one or at the end, so the outer loop moves
        // on even for an empty section and again finds a header at i.
        for (++i; i < lines.size() && !lines[i].startsWith('['); ++i) {
            const QByteArray& l = lines[i];
            if (skipped(l)) continue;
            tagValue t = parseLine(l);
            if (!t.parsed)
                qWarning("main: xawtv: parse error <%s>:<%s> in %s\n", t.tag, t.value,
                         file.constData());
            qDebug("xawtv: scan: %s:%s", t.tag, t.value);
            QByteArray tag = t.tag;
            if (tag == "key" || tag == "capture" || tag == "fine" || tag == "freqtab") {
                qWarning("main: scan xawtv: tag <%s> ignored!", t.tag);
            } else if (tag == "source") {
                c->input = 0;
            } else if (tag == "norm") {
                c->norm = 0;
            } else if (tag == "channel") {
                c->frequency = plan.channeltofreq(t.value, 0);
                qDebug("xawtv: frequency <%s>, %d", t.value, c->frequency);
            } else if (tag == "color") {
                c->color = std::atoi(t.value);
            } else if (tag == "bright") {
                c->brightness = std::atoi(t.value);
            } else if (tag == "hue") {
                c->hue = std::atoi(t.value);
            } else if (tag == "contrast") {
                c->contrast = std::atoi(t.value);
            }
        }
        list.append(std::move(c));
    }
    return true;
}
