// A block of bytes passed by value through the socket's signals and slots;
// it points at bytes someone else owns.
#pragma once

#include <QMetaType>

struct xSocketBuffer {
    char* data = nullptr;
    int length = 0;
};

Q_DECLARE_METATYPE(xSocketBuffer)
