// Monitor section: identity lines, the standard VGA modes, the modes the
// outside mode-line program computes, and the sync ranges derived from them.
#include "Sections.h"
#include "Text.h"

#include <cmath>
#include <map>
#include <optional>

namespace kelmo {

namespace {

struct Resolution {
    std::string w, h, r;
};

// An entry matches when it holds an "x" followed later by an "@".
std::optional<Resolution> matchResolution(const std::string& entry) {
    size_t at = entry.rfind('@');
    if (at == std::string::npos || at == 0) return std::nullopt;
    size_t x = entry.rfind('x', at - 1);
    if (x == std::string::npos) return std::nullopt;
    return Resolution{entry.substr(0, x), entry.substr(x + 1, at - x - 1), entry.substr(at + 1)};
}

const std::map<std::string, std::string>& syncTable() {
    static const std::map<std::string, std::string> table = {
        {"640", "32-35"},  {"800", "35-45"},  {"1024", "45-62"},
        {"1152", "62-72"}, {"1280", "72-80"}, {"1600", "80-90"},
    };
    return table;
}

// First "digits-digits" in the MaxDAC text, else the whole text for both ends.
std::pair<double, double> dotClockRange(const std::string& maxdac) {
    std::string s = removeAll(maxdac, " ");
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < s.size(); ++i) {
        if (!isDigit(s[i]) || (i > 0 && isDigit(s[i - 1]))) continue;
        size_t j = i;
        while (j < s.size() && isDigit(s[j]))
            ++j;
        // Only a whole digit run can start the match: a shorter tail of the
        // same run reaches the same "-" or none.
        if (j < s.size() && s[j] == '-' && j + 1 < s.size() && isDigit(s[j + 1])) {
            size_t k = j + 1;
            while (k < s.size() && isDigit(s[k]))
                ++k;
            return {numericValue(s.substr(i, j - i)), numericValue(s.substr(j + 1, k - j - 1))};
        }
    }
    double v = numericValue(s);
    return {v, v};
}

bool anyPieceContains(const Pieces& p, const std::string& text) {
    for (const auto& piece : p)
        if (piece.find(text) != std::string::npos) return true;
    return false;
}

std::string fieldOf(const std::vector<std::string>& fields, size_t n) {
    return n <= fields.size() ? fields[n - 1] : std::string();
}

// Splits at every single space; unlike `split` a run of blanks yields empty
// fields and trailing empty fields matter only by their absence.
std::vector<std::string> spaceFields(const std::string& s) {
    return split(s, ' ');
}

std::string range(double low, double high) {
    return formatNumber(low) + "-" + formatNumber(high);
}

// The standard modes of the probe file, in its order.
void addStandardModes(Pieces& p, const Var& var) {
    for (const auto& [number, modes] : var.modeline) {
        (void)number;
        p.push_back("  #Mode: VESA standard\n");
        for (const auto& [name, timing] : modes)
            p.push_back("  Modeline  \t\"" + name + "\" " + timing + "\n");
    }
}

// The highest refresh rate requested anywhere: in a screen mode or as the
// top of the monitor's vertical range.
std::string highestRefresh(const std::vector<std::string>& entries, const Section& monitor) {
    std::vector<std::string> highest;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto res = matchResolution(*it);
        if (!res) continue;
        auto rates = split(removeAll(res->r, "\""), ',');
        sortNumerically(rates);
        highest.push_back(rates.empty() ? std::string() : rates.back());
    }
    sortNumerically(highest);
    std::string maxvrange = highest.empty() ? std::string() : highest.back();
    auto vert = split(monitor.get("VertRefresh"), '-');
    std::string vertHigh = vert.size() > 1 ? vert[1] : std::string();
    if (numericValue(maxvrange) < numericValue(vertHigh)) maxvrange = vertHigh;
    return maxvrange;
}

// The line-rate limits a mode of this width is tried with: the monitor's
// own, else the table's for the width, else 31-90.
std::vector<std::string> syncLimits(const std::string& w, const Section& monitor) {
    std::vector<std::string> limits;
    std::string hsync = monitor.get("HorizSync");
    if (hsync.empty()) {
        auto s = syncTable().find(w);
        limits =
            s == syncTable().end() ? std::vector<std::string>{"31", "90"} : split(s->second, '-');
    } else {
        limits = split(hsync, '-');
    }
    for (size_t i = 0; i < limits.size() && i < 2; ++i)
        limits[i] = removeAll(limits[i], "\"");
    sortNumerically(limits);
    return limits;
}

// One mode line from the outside program, kept when it is new.
void addComputedMode(Pieces& p, std::vector<std::string>& modelines, const std::string& out,
                     const std::string& w, const std::string& h) {
    auto lines = split(out, '\n');
    std::string hs = lines.size() > 0 ? lines[0] : std::string();
    std::string vs = lines.size() > 1 ? lines[1] : std::string();
    std::string mode = lines.size() > 2 ? lines[2] : std::string();
    size_t word = mode.find("Modeline");
    if (word != std::string::npos) mode.erase(word, 8);
    mode.erase(0, mode.find_first_not_of(' '));
    if (mode.empty()) return;
    if (anyPieceContains(p, mode)) return;
    p.push_back("  #Mode: " + w + "x" + h + " " + vs + " Hz : " + hs + " Khz\n");
    p.push_back("  Modeline  \t" + mode + "\n");
    modelines.push_back(mode);
}

// Modes from the outside program for every requested resolution, last entry
// first, at every rate, dot clock and line-rate limit.
void addComputedModes(Pieces& p, std::vector<std::string>& modelines, const Var& var,
                      const std::vector<std::string>& entries, const Section& monitor,
                      const ModeLineRunner& run) {
    std::string maxvrange = highestRefresh(entries, monitor);
    auto [dacLow, dacHigh] = dotClockRange(var.get("Comment", "MaxDAC"));
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto res = matchResolution(*it);
        if (!res) continue;
        auto rates = split(removeAll(res->r, "\""), ',');
        bool present = false;
        for (const auto& r : rates)
            if (numericValue(r) == numericValue(maxvrange)) present = true;
        if (!present) rates.push_back(maxvrange);
        std::string w = removeAll(res->w, "\"");
        std::string h = removeAll(res->h, "\"");
        std::vector<std::string> limits = syncLimits(w, monitor);
        sortNumerically(rates);

        for (const auto& v : rates) {
            // Real dot clocks lie far below 20 GHz: a range wider than a
            // thousand steps comes from a damaged probe file and would
            // run the program for hours; its first thousand are tried.
            int steps = 0;
            for (double x = dacLow; x <= dacHigh && steps < 1000; x += 20, ++steps) {
                std::string d = formatNumber(x * 1000000);
                for (const auto& limit : limits) {
                    std::string f = formatNumber(numericValue(limit) * 1000);
                    addComputedMode(p, modelines, run({w, h, d, f, v}), w, h);
                }
                if (x + 20 == x) break; // beyond the precision of a double
            }
        }
    }
}

// The vertical and horizontal ranges that the kept modes span, one more on
// each side; defaults when no mode says anything.
void addRanges(Pieces& p, const std::vector<std::string>& modelines) {
    std::vector<double> lineRates, refreshRates;
    for (const auto& mode : modelines) {
        auto fields = spaceFields(mode);
        double clock = numericValue(fieldOf(fields, 2)) * 1000000;
        double htotal = numericValue(fieldOf(fields, 6));
        double vtotal = numericValue(fieldOf(fields, 10));
        // A mode without totals cannot say anything about the ranges.
        if (htotal == 0 || vtotal == 0) continue;
        double lineRate = clock / htotal;
        lineRates.push_back(std::trunc(lineRate / 1000));
        refreshRates.push_back(std::trunc(lineRate / vtotal));
    }
    auto ends = [](std::vector<double> v) {
        if (v.empty()) return std::pair<double, double>{0, 0};
        std::sort(v.begin(), v.end());
        return std::pair<double, double>{v.front(), v.back()};
    };
    auto [vLow, vHigh] = ends(refreshRates);
    auto [hLow, hHigh] = ends(lineRates);
    vLow -= 1;
    vHigh += 1;
    hLow -= 1;
    hHigh += 1;
    if (vLow <= 0 || vHigh <= 0) vLow = 47, vHigh = 120;
    if (hLow <= 0 || hHigh <= 0) hLow = 27, hHigh = 64;
    p.push_back("  VertRefresh  \t" + range(vLow, vHigh) + "\n");
    p.push_back("  HorizSync    \t" + range(hLow, hHigh) + "\n");
}

} // namespace

Pieces CreateMonitorSection(const Var& var, const Init& /*init: getmode is in run*/,
                            const ModeLineRunner& run) {
    Pieces p{"Section \"Monitor\"\n"};
    std::vector<std::string> modelines;
    auto sectionIt = var.sections.find("Monitor");
    const Section empty;
    const Section& monitor = sectionIt == var.sections.end() ? empty : sectionIt->second;

    for (const auto& [key, raw] : monitor.entries()) {
        if (key != "Modeline") {
            if (raw.empty()) continue;
            if (containsNoCase(key, "VertRefresh") || containsNoCase(key, "HorizSync")) continue;
            p.push_back("  " + key + "  \t" + removeAll(raw, " \n") + "\n");
            continue;
        }
        addStandardModes(p, var);
        addComputedModes(p, modelines, var, split(var.get("Screen", "Modes"), ':'), monitor, run);
        addRanges(p, modelines);
    }
    p.push_back("EndSection\n");
    return p;
}

} // namespace kelmo
