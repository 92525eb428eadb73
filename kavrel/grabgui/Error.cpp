// The engine's error pipe and the message box for each error it signals.
#include "Error.h"

#include "libgrab.h"

#include <QMessageBox>
#include <unistd.h>

Error::Error() : notifier_(libgrab_error_fd(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &Error::showerror);
}

void Error::showerror(int) {
    char byte;
    if (read(libgrab_error_fd(), &byte, 1) != 1) return;
    char text[LIBGRAB_TEXT];
    libgrab_get_error_text(text);
    QMessageBox box(QMessageBox::Warning, "kavrelgrab error...", QString::fromLocal8Bit(text),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
