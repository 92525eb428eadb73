// A window's resource text with the default it has when the resource is
// not set (or there is no resource database).
#pragma once

#include <QByteArray>
#include <cstdlib>

#include "xResources.h"

inline QByteArray zPelResource(const xWidgetResInfo* path, const char* name, const char* className,
                               const char* fallback) {
    const char* v =
        xResources::instance() ? xResources::instance()->get(path, name, className) : nullptr;
    return QByteArray(v ? v : fallback);
}

// A number resource; the fallback when it is unset or below `least`.
inline int zPelResourceInt(const xWidgetResInfo* path, const char* name, const char* className,
                           int fallback, int least) {
    const int n = std::atoi(zPelResource(path, name, className, "0").constData());
    return n < least ? fallback : n;
}

// A switch resource: on when its text (or the fallback) is "true" in any case.
inline bool zPelResourceTrue(const xWidgetResInfo* path, const char* name, const char* className,
                             const char* fallback) {
    return zPelResource(path, name, className, fallback).toUpper() == "TRUE";
}
