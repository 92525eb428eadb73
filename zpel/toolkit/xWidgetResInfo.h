// A widget's resource path: the dotted instance and class names from the
// application's root down to the widget ("zpel.bandialog" / "ZPEL.BanDialog").
#pragma once

#include <QByteArray>

class xWidgetResInfo {
  public:
    // parent may be null (a root path); an empty name or class leaves that
    // path equal to the parent's.
    xWidgetResInfo(const xWidgetResInfo* parent, const QByteArray& name,
                   const QByteArray& className);
    xWidgetResInfo(const xWidgetResInfo& other) = default;
    xWidgetResInfo& operator=(const xWidgetResInfo& other) = default;

    const QByteArray& instancePath() const { return instancePath_; }
    const QByteArray& classPath() const { return classPath_; }

    // The application's root path, "zpel" / "ZPEL": every window of the IRC
    // client, and the message box whatever its parent, grows from it.
    static const xWidgetResInfo& root();

  private:
    QByteArray instancePath_;
    QByteArray classPath_;
};
