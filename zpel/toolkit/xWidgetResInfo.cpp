// Resource path building (see xWidgetResInfo.h).
#include "xWidgetResInfo.h"

// Builds instance and class paths by one rule: "zpel" and "bandialog" give "zpel.bandialog", while
// a missing parent or an empty name adds no dot.
static QByteArray joined(const QByteArray* parent, const QByteArray& name) {
    if (!parent) return name;
    if (name.isEmpty()) return *parent;
    return *parent + '.' + name;
}

xWidgetResInfo::xWidgetResInfo(const xWidgetResInfo* parent, const QByteArray& name,
                               const QByteArray& className)
    : instancePath_(joined(parent ? &parent->instancePath_ : nullptr, name)),
      classPath_(joined(parent ? &parent->classPath_ : nullptr, className)) {}

const xWidgetResInfo& xWidgetResInfo::root() {
    // Built on the first call and kept until program exit, so the reference stays valid.
    static const xWidgetResInfo path(nullptr, "zpel", "ZPEL");
    return path;
}
