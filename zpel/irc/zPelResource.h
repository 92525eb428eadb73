// A window's resource text with the default it has when the resource is
// not set (or there is no resource database).
#pragma once

#include <QByteArray>

#include "xResources.h"

inline QByteArray zPelResource(const xWidgetResInfo* path, const char* name, const char* className,
                               const char* fallback) {
    const char* v =
        xResources::instance() ? xResources::instance()->get(path, name, className) : nullptr;
    return QByteArray(v ? v : fallback);
}
