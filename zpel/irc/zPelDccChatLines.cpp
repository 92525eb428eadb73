// DCC chat lines.
#include "zPelDccChatLines.h"

QList<QByteArray> zPelDccChatLines::feed(const char* data, int n) {
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r') continue;
        if (dropping_) {
            dropping_ = c != '\n';
            continue;
        }
        if (c == '\n') {
            out.append(pending_);
            pending_.clear();
            continue;
        }
        pending_ += c;
        // A line of exactly 1024 bytes is handed on at its last byte; its newline then merely ends
        // the dropping and adds no empty line.
        if (pending_.size() == maxLine) {
            out.append(pending_);
            pending_.clear();
            dropping_ = true;
        }
    }
    return out;
}

QByteArray zPelDccChatLines::rest() {
    QByteArray r = pending_;
    pending_.clear();
    // Cleared too, so a later feed starts at a fresh line.
    dropping_ = false;
    return r;
}
