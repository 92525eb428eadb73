// The engine's error pipe and the message box for each error it signals.
#include "Error.h"

#include "libgrab.h"

#include <QMessageBox>
#include <cstring>
#include <unistd.h>

// Shows one modal warning box for each byte read from the engine's error descriptor: the notifier
// calls showerror(), which takes the byte, fetches the error text and shows it with the directory
// cut from the program's name.
QString errorBoxText(const char* text, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    const char* slash = std::strrchr(prefix, '/');
    if (n == 0 || slash == nullptr || std::strncmp(text, prefix, n) != 0)
        return QString::fromLocal8Bit(text);
    // With prefix "/opt/bin/grab", the text "/opt/bin/grab: no device" becomes "grab: no device".
    return QString::fromLocal8Bit(slash + 1) + QString::fromLocal8Bit(text + n);
}

Error::Error() : notifier_(libgrab_error_fd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &Error::showerror);
}

void Error::showerror(int) {
    char byte;
    // One byte is taken per call; bytes still waiting make the notifier fire again.
    if (read(libgrab_error_fd(), &byte, 1) != 1) return;
    char text[LIBGRAB_TEXT];
    libgrab_get_error_text(text);
    QMessageBox box(QMessageBox::Warning, "kavrelgrab error...", errorBoxText(text, engine_prefix),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
