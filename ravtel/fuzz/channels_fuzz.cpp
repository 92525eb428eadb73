// Programs files and xawtv files of any content: read within their bounds,
// and what was read is written back and read again unchanged.
#include "channelFile.h"
#include "rcfile.h"
#include "xawtvImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static QTemporaryDir dir;
    static bool setUp = [] {
        qInstallMessageHandler(quiet);
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
        return true;
    }();
    (void)setUp;
    // Kept for the whole run (and reachable at the leak check at exit).
    static rcfile* kept = new rcfile;
    rcfile& settings = *kept;
    QString path = dir.path() + "/fuzz.ch";
    auto put = [&] {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    };
    channelList list;
    put();
    readChannels(path, size > 0 && data[0] & 1, list, settings);
    for (const auto& c : list.items)
        if (c->name.size() > 254 || c->channelName.size() > 254) __builtin_trap();
    if (channelFileVersion >= 0 && channelFileVersion <= 3) {
        // Written beside it: a file of a format that cannot be read whole
        // is never overwritten.
        QString back = dir.path() + "/back.ch";
        QFile::remove(back);
        if (!writeChannels(back, list)) __builtin_trap();
        channelList again;
        readChannels(back, false, again, settings);
        if (again.items.size() != list.items.size()) __builtin_trap();
        for (size_t i = 0; i < list.items.size(); ++i)
            if (again.items[i]->name != list.items[i]->name) __builtin_trap();
    }
    put();
    importXawtv(path, list, settings);
    QFile::remove(path + "~");
    return 0;
}
