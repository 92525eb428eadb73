// One entry of the defaults table: an upper-case tag and its value as read.
#pragma once

#include <QByteArray>

struct xDefltEntry {
    QByteArray tag;
    QByteArray value;
};
