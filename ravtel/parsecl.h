// The TV viewer's command-line parser: words split at "=", options looked
// up by id, help and version handled at parse time.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct option {
    int id;
    QString shortName, longName, argName, help;
};

class parsecl {
  public:
    parsecl(int argc, char** argv);

    bool addOption(int id, const char* shortName, const char* longName, const char* argName,
                   const char* help);
    // May end the process (status 0) for help and version.
    void parse();

    bool isOn(int id, bool def) const;
    int getInt(int id, int def) const;
    QString getString(int id, const QString& def) const;
    bool isSet(int id, bool def) const;

    const QStringList& words() const { return list; }
    // The banner and usage texts, as parse writes them.
    QString banner() const;
    QString usage() const;

  private:
    const option* find(int id) const;
    // Index of the first word naming the option, -1 when it is not given.
    int given(const option& o) const;
    QString value(int at) const;

    int argc;
    char** argv;
    QStringList list;
    std::vector<option> options;
};
