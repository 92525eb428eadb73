// The configuration table `var` and the run settings `init` that every
// section builder reads, with their defaults and the probe-value reader.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelmo {

struct Entry {
    std::string key;
    std::string value;
};

// Keys keep the order in which they were first set: the builders visit them
// in that order, so the defaults decide the order of the lines written.
class Section {
  public:
    const std::vector<Entry>& entries() const { return entries_; }
    std::string get(const std::string& key) const;
    bool has(const std::string& key) const;
    void set(const std::string& key, const std::string& value);

  private:
    std::vector<Entry> entries_;
};

// Monitor Modeline: number -> list of (mode name, timing).
using ModelineTable = std::map<int, std::vector<std::pair<std::string, std::string>>>;

struct Var {
    std::map<std::string, Section> sections;
    ModelineTable modeline;
    Section display; // Screen Display

    Section& operator[](const std::string& name) { return sections[name]; }
    std::string get(const std::string& section, const std::string& key) const;
};

struct Init {
    std::string config = "/usr/doc/packages/kelmo/rc.mervo";
    std::string lang = "en";
    std::string xconfig = "/etc/XF86Config";
    std::string getmode = "/usr/X11R6/bin/Vorlin";
};

// Fills `var` with the defaults, in their fixed order.
Var defaultVar();

// Language code -> extra font directory; nullopt for a code not in the table.
std::optional<std::string> speachtype(const std::string& lang);

// Overlays one line of a probe-value file on the tables.
void assignLine(std::string line, Var& var, Init& init);

// Reads the probe-value file named by init.config.  On failure returns the
// system error number (and reading stops); 0 on success.
int AssignConfig(Var& var, Init& init);

} // namespace kelmo
