// Reading DEVSIM_MAP and the settings file of each simulated device.
#include "sim.h"

#include "../screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

namespace devsim {
namespace {

// Builds the simulated devices from DEVSIM_MAP, a comma-separated list of path=settings-file
// entries, and looks them up by path. The first find_device call loads every entry: load derives
// the kind from the path's last part, read_line applies one settings line at a time, and settle
// then completes the state from what was read. Later calls only search the table, so changes to
// the variable or the files have no effect on a running process. The fail lines end up as rules
// that take_failure uses up when requests arrive.
kind kind_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.rfind("dsp", 0) == 0) return kind::dsp;
    if (base.rfind("mixer", 0) == 0) return kind::mixer;
    return kind::card;
}

// Empty parts are dropped, so "a,,b" gives a and b, and an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string p; std::getline(in, p, sep);)
        if (!p.empty()) parts.push_back(p);
    return parts;
}

// The values are the OSS AFMT_ codes. 0 stands for an unknown name, which the caller leaves out.
int sound_format(const std::string& name) {
    static const std::pair<const char*, int> names[] = {{"mu_law", 1},  {"a_law", 2},  {"u8", 8},
                                                        {"s16le", 16},  {"s16be", 32}, {"s8", 64},
                                                        {"u16le", 128}, {"u16be", 256}};
    for (const auto& [n, v] : names)
        if (name == n) return v;
    return 0;
}

// "8000-48000" sets both ends, while "44100" reads one number and makes both ends equal. Text that
// starts with no number leaves both as they were.
void range(const std::string& v, int& lo, int& hi) {
    if (std::sscanf(v.c_str(), "%d-%d", &lo, &hi) == 1) hi = lo;
}

void read_line(device& d, const std::string& key, const std::string& value) {
    std::istringstream words(value);
    // Works for every kind of device. The value is a request name, an error name and an optional
    // "once", as in "read EIO once". A rule whose error name is unknown is dropped, because 0
    // would mean success.
    if (key == "fail") {
        fail_rule f;
        std::string err, once;
        words >> f.request >> err >> once;
        f.err = error_number(err);
        f.once = once == "once";
        if (f.err != 0) d.fails.push_back(f);
        return;
    }
    card_state& c = d.card;
    if (d.what == kind::card) {
        if (key == "name") c.name = value;
        if (key == "type") c.type = std::atoi(value.c_str());
        if (key == "inputs") c.inputs = split(value, ',');
        if (key == "size")
            std::sscanf(value.c_str(), "%dx%d-%dx%d", &c.minw, &c.minh, &c.maxw, &c.maxh);
        if (key == "frames") c.frames = std::atoi(value.c_str());
        if (key == "fps") c.fps = std::atoi(value.c_str());
        if (key == "station") {
            station s{0, 0, -1};
            words >> s.freq >> s.signal;
            // A failed read of a word that is no number stores 0, which is a valid mode, so the -1
            // for "no mode" is set again here.
            if (!(words >> s.mode)) s.mode = -1;
            c.stations.push_back(s);
        }
        if (key == "fbuf") {
            std::sscanf(value.c_str(), "%dx%dx%d", &c.fbuf.width, &c.fbuf.height, &c.fbuf.depth);
            // Depth is rounded up to whole bytes: 1024 pixels at depth 15 take 1024 * 2 = 2048
            // bytes a line.
            c.fbuf.bytesperline = c.fbuf.width * ((c.fbuf.depth + 7) / 8);
        }
        return;
    }
    if (d.what == kind::dsp) {
        dsp_state& s = d.dsp;
        if (key == "formats") {
            // The list replaces the defaults, and its order matters: settle starts the DSP with
            // the first format.
            s.formats.clear();
            for (const auto& f : split(value, ','))
                if (int v = sound_format(f)) s.formats.push_back(v);
        }
        if (key == "rates") range(value, s.rate_lo, s.rate_hi);
        if (key == "channels") range(value, s.ch_lo, s.ch_hi);
        if (key == "blksize") s.blksize = std::atoi(value.c_str());
        return;
    }
    mixer_state& m = d.mixer;
    if (key == "channel") {
        int n = -1;
        std::string mode, rec;
        words >> n >> mode >> rec;
        // The words "stereo" and "rec" switch their property on, and anything else, or nothing,
        // leaves it off. A repeated number overwrites the earlier line.
        if (n >= 0 && n < 25) m.channels[n] = {mode == "stereo", rec == "rec"};
    }
    if (key == "recsrc") m.recsrc = std::atoi(value.c_str());
}

// Runs after the last settings line, because the vectors below are sized by the final frame count
// and the starting sound values depend on the final limits.
void settle(device& d) {
    card_state& c = d.card;
    if (c.frames < 1) c.frames = 1;
    if (c.frames > VIDEO_MAX_FRAME) c.frames = VIDEO_MAX_FRAME;
    if (c.inputs.empty()) c.inputs.push_back("Television");
    // A width of 0 means no fbuf line gave a size, so the real X screen is asked. Without a
    // display the record stays zeroed.
    if (c.fbuf.width == 0) zdev::x_screen_buffer(c.fbuf);
    c.audio.audio = 0;
    std::snprintf(c.audio.name, sizeof c.audio.name, "%s", "TV");
    c.audio.flags =
        VIDEO_AUDIO_MUTABLE | VIDEO_AUDIO_VOLUME | VIDEO_AUDIO_BASS | VIDEO_AUDIO_TREBLE;
    c.audio.volume = c.audio.bass = c.audio.treble = 32768;
    c.queued.assign(static_cast<std::size_t>(c.frames), false);
    c.asked.assign(static_cast<std::size_t>(c.frames), video_mmap{});
    c.numbers.assign(static_cast<std::size_t>(c.frames), 0);
    c.due.assign(static_cast<std::size_t>(c.frames), clock::time_point{});
    dsp_state& s = d.dsp;
    if (!s.formats.empty()) s.format = s.formats.front();
    // Brings the starting rate inside the configured limits: with limits 8000 to 22050, a rate of
    // 44100 becomes 22050.
    s.rate = std::max(s.rate_lo, std::min(s.rate, s.rate_hi));
    s.channels = s.ch_lo;
}

// An entry without "=" is a path alone and keeps the defaults, as does one whose file cannot be
// opened, since the loop then reads no line.
std::unique_ptr<device> load(const std::string& entry) {
    auto d = std::make_unique<device>();
    std::size_t eq = entry.find('=');
    d->path = entry.substr(0, eq);
    d->what = kind_of(d->path);
    if (eq != std::string::npos) {
        std::ifstream in(entry.substr(eq + 1));
        // The mixer's channel lines replace the defaults once per device.
        bool mixer_replaced = false;
        for (std::string line; std::getline(in, line);) {
            // A line is a key, blanks and a value that may hold blanks itself. Blank lines and
            // lines starting with # are skipped, and the trailing carriage return of a DOS text
            // file is cut off below.
            std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            std::size_t end = line.find_first_of(" \t", start);
            std::string key = line.substr(start, end - start);
            std::string value;
            if (end != std::string::npos) {
                std::size_t vs = line.find_first_not_of(" \t", end);
                if (vs != std::string::npos) value = line.substr(vs);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
                value.pop_back();
            // Cleared at the first channel line only, so that the following ones add to it. A
            // mixer without such lines keeps its default channels.
            if (key == "channel" && d->what == kind::mixer && !mixer_replaced) {
                d->mixer.channels.clear();
                mixer_replaced = true;
            }
            read_line(*d, key, value);
        }
    }
    settle(*d);
    return d;
}

using device_table = std::map<std::string, std::unique_ptr<device>>;
// Guards the creation and search of the table. The devices in it have their own mutex.
std::mutex table_mu;
// The devices outlive exit's destructors: a capture thread may still use
// one while the process ends.
alignas(device_table) unsigned char table_storage[sizeof(device_table)];
device_table* table = nullptr;

} // namespace

// Answers null for a path that is not listed; the text must match exactly. Devices are not removed
// from the table, so the pointer stays good for the life of the process.
device* find_device(const std::string& path) {
    std::lock_guard<std::mutex> l(table_mu);
    if (!table) {
        table = ::new (static_cast<void*>(table_storage)) device_table;
        const char* map = std::getenv("DEVSIM_MAP");
        for (const auto& entry : split(map ? map : "", ',')) {
            auto d = load(entry);
            std::string p = d->path;
            (*table)[p] = std::move(d);
        }
    }
    auto it = table->find(path);
    return it == table->end() ? nullptr : it->second.get();
}

// Returns the error of the first rule for this request, or 0. Call it with the device's mutex
// held, since a "once" rule is removed. Two "once" rules for the same request therefore fail two
// calls, in the order of their lines.
int take_failure(device& d, const std::string& request) {
    for (auto it = d.fails.begin(); it != d.fails.end(); ++it) {
        if (it->request != request) continue;
        // Copied first, because erase destroys the rule.
        int err = it->err;
        if (it->once) d.fails.erase(it);
        return err;
    }
    return 0;
}

// Tries the error numbers 1 to 133 against the C library's names, so "EINVAL" gives 22. An unknown
// name gives 0. The library has one name per number, so an alias such as EWOULDBLOCK is not found.
int error_number(const std::string& name) {
    for (int e = 1; e < 134; ++e) {
        const char* n = strerrorname_np(e);
        if (n && name == n) return e;
    }
    return 0;
}

const char* error_name(int err) {
    const char* n = strerrorname_np(err);
    return n ? n : "E?";
}

} // namespace devsim
