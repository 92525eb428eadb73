// Reading and writing the settings record: one table of groups, keys and
// fields serves both directions.
#include "rcfile.h"

#include <KConfigGroup>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <variant>

namespace {

using field = std::variant<int rcfile::*, QString rcfile::*, QRect rcfile::*>;

// Ties one key of a group to one field of the settings record. readConfig and writeConfig both
// walk the table, so a new setting needs one row here, and its field must have one of the three
// types in the variant.
struct entry {
    const char* group;
    const char* key;
    // A pointer to a member, not to a value: it names the field, and this->* applies it to
    // whichever record is being read or written.
    field member;
};

// In the order the groups are written.
const entry entries[] = {
    {"CONFIG__config", "og_first_time", &rcfile::og_first_time},
    {"CONFIG__general_config", "capture", &rcfile::capture},
    {"CONFIG__general_config", "color", &rcfile::color},
    {"CONFIG__general_config", "hue", &rcfile::hue},
    {"CONFIG__general_config", "contrast", &rcfile::contrast},
    {"CONFIG__general_config", "brightness", &rcfile::brightness},
    {"CONFIG__general_config", "norm", &rcfile::norm},
    {"CONFIG__general_config", "input", &rcfile::input},
    {"CONFIG__general_config", "frequency", &rcfile::frequency},
    {"CONFIG__general_config", "country_id", &rcfile::country_id},
    {"CONFIG__path_to_somewhere", "country_name", &rcfile::country_name},
    {"CONFIG__path_to_somewhere", "dataDir", &rcfile::dataDir},
    {"CONFIG__path_to_somewhere", "channelListName", &rcfile::channelListName},
    {"CONFIG__path_to_somewhere", "bttvDeviceName", &rcfile::bttvDeviceName},
    {"CONFIG__path_to_somewhere", "ircDeviceName", &rcfile::ircDeviceName},
    {"CONFIG__path_to_somewhere", "ircDataName", &rcfile::ircDataName},
    {"CONFIG__snap_shot", "ss_fixed", &rcfile::ss_fixed},
    {"CONFIG__snap_shot", "ss_width", &rcfile::ss_width},
    {"CONFIG__snap_shot", "ss_height", &rcfile::ss_height},
    {"CONFIG__snap_shot", "ss_format", &rcfile::ss_format},
    {"CONFIG__snap_shot", "ss_quality", &rcfile::ss_quality},
    {"CONFIG__snap_shot", "ss_prefix", &rcfile::ss_prefix},
    {"CONFIG__mixer", "mixerDeviceName", &rcfile::mixerDeviceName},
    {"CONFIG__mixer", "mixerDevice", &rcfile::mixerDevice},
    {"CONFIG__mixer", "use_tv_volume", &rcfile::use_tv_volume},
    {"CONFIG__mixer", "use_master_volume", &rcfile::use_master_volume},
    {"CONFIG__mixer", "unmuted", &rcfile::unmuted},
    {"CONFIG__mixer", "vol_left", &rcfile::vol_left},
    {"CONFIG__mixer", "vol_right", &rcfile::vol_right},
    {"CONFIG__mixer", "mix_vol_split", &rcfile::mix_vol_split},
    {"CONFIG__mixer", "mix_bass_split", &rcfile::mix_bass_split},
    {"CONFIG__mixer", "mix_treble_split", &rcfile::mix_treble_split},
    {"CONFIG__video_streamer", "vc_audioformat", &rcfile::vc_audioformat},
    {"CONFIG__video_streamer", "vc_dimension", &rcfile::vc_dimension},
    {"CONFIG__video_streamer", "vc_format", &rcfile::vc_format},
    {"CONFIG__video_streamer", "vc_audiocapture", &rcfile::vc_audiocapture},
    {"CONFIG__video_streamer", "vc_fps", &rcfile::vc_fps},
    {"CONFIG__video_streamer", "vc_channels", &rcfile::vc_channels},
    {"CONFIG__video_streamer", "vc_bits", &rcfile::vc_bits},
    {"CONFIG__video_streamer", "vc_rate", &rcfile::vc_rate},
    {"CONFIG__video_streamer", "vc_tempName", &rcfile::vc_tempName},
    {"CONFIG__video_streamer", "vc_video_clip", &rcfile::vc_video_clip},
    {"CONFIG__video_streamer", "vc_height", &rcfile::vc_height},
    {"CONFIG__video_streamer", "vc_width", &rcfile::vc_width},
    {"CONFIG__screen", "fs_upper_left", &rcfile::fs_upper_left},
    {"CONFIG__screen", "fs_x", &rcfile::fs_x},
    {"CONFIG__screen", "fs_y", &rcfile::fs_y},
    {"CONFIG__screen", "fs_switch_res", &rcfile::fs_switch_res},
    {"CONFIG__screen", "fs_res", &rcfile::fs_res},
    {"CONFIG__screen", "fs_infooverlay", &rcfile::fs_infooverlay},
    {"CONFIG__screen", "aspect_ratio", &rcfile::aspect_ratio},
    {"CONFIG__screen", "autoar", &rcfile::autoar},
    {"CONFIG__screen", "fixar", &rcfile::fixar},
    {"CONFIG__behaviour", "ol_restore", &rcfile::ol_restore},
    {"CONFIG__behaviour", "ol_toolbar", &rcfile::ol_toolbar},
    {"CONFIG__behaviour", "ol_menubar", &rcfile::ol_menubar},
    {"CONFIG__behaviour", "ol_statusbar", &rcfile::ol_statusbar},
    {"CONFIG__behaviour", "ol_geometry", &rcfile::ol_geometry},
    {"CONFIG__behaviour", "ol_channel", &rcfile::ol_channel},
    {"CONFIG__behaviour", "ol_tooltips", &rcfile::ol_tooltips},
    {"CONFIG__behaviour", "automouse", &rcfile::automouse},
    {"CONFIG__behaviour", "autosave", &rcfile::autosave},
    {"CONFIG__behaviour", "autott", &rcfile::autott},
    {"CONFIG__behaviour", "screensaver", &rcfile::screensaver},
    {"CONFIG__behaviour", "posOfChannelBox", &rcfile::posOfChannelBox},
    {"CONFIG__behaviour", "autoplaceChannelBox", &rcfile::autoplaceChannelBox},
    {"CONFIG__behaviour", "ol_mix_wasvis", &rcfile::ol_mix_wasvis},
    {"CONFIG__behaviour", "ol_ch_wasvis", &rcfile::ol_ch_wasvis},
    {"CONFIG__behaviour", "ol_allowdocking", &rcfile::ol_allowdocking},
};

// Only groups listed here are read. One that appears in the table alone would be written but never
// loaded again.
const char* const readOrder[] = {
    "CONFIG__config", "CONFIG__general_config", "CONFIG__path_to_somewhere",
    "CONFIG__mixer",  "CONFIG__snap_shot",      "CONFIG__video_streamer",
    "CONFIG__screen", "CONFIG__behaviour"};

} // namespace

// Must lead to the file the constructor opens by its short name, since checkVersion deletes by
// this path while KConfig does the reading and writing.
QString rcfile::configPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ravtelrc");
}

// These values are also the defaults for a first start: readConfig keeps a field's present value
// when its key is missing. SimpleConfig keeps the desktop's global settings and system-wide files
// out of the record.
rcfile::rcfile()
    : country_name("atlantis"), channelListName("default.ch"), bttvDeviceName("/dev/video"),
      ircDataName("unused"), ircDeviceName("unused"), mixerDeviceName("/dev/mixer"),
      vc_tempName("./"), ss_prefix("./"), dataDir(QDir::homePath() + "/.ravtelrc"),
      config(KSharedConfig::openConfig(QStringLiteral("ravtelrc"), KConfig::SimpleConfig)) {}

// A record whose owner.is is false goes without touching the file.
rcfile::~rcfile() {
    if (owner.is) writeConfig();
}

// Loads the record and returns the version found in the file. The fields must hold their defaults
// beforehand, since they fill in for missing keys.
int rcfile::readConfig() {
    // This runs before the file is read, so it makes the directory dataDir names at that moment,
    // not one the file may name. mkdir creates just the last part of the path, and an existing
    // directory is no problem because the result is ignored.
    QDir().mkdir(QDir(dataDir).absolutePath());
    // A missing file or key gives 0, which checkVersion counts as old.
    version = KConfigGroup(config, "CONFIG__config").readEntry("version", 0);
    for (const char* group : readOrder) {
        KConfigGroup g(config, group);
        for (const entry& e : entries) {
            if (qstrcmp(e.group, group) != 0) continue;
            // visit calls the lambda with the member pointer's real type, so readEntry returns an
            // int, a QString or a QRect to match the field. The field's own value is passed as the
            // default.
            std::visit([&](auto m) { this->*m = g.readEntry(e.key, this->*m); }, e.member);
        }
    }
    return version;
}

// Needs readConfig first, which sets version. Without remove the result tells whether the file is
// old: 610 and 0 give true, 611 and 704 false. With remove it tells whether an old file was
// deleted.
bool rcfile::checkVersion(bool remove) {
    if (version > 610) return false;
    if (!remove) return true;
    bool gone = QFile::remove(configPath());
    // The values read stay; forget the file's copy so that every key is
    // written again.
    config->reparseConfiguration();
    return gone;
}

// Writes the version and then each table row, including values still at their defaults.
bool rcfile::writeConfig() {
    // Lies above the limit of 610 in checkVersion, so a file written here is not taken for an old
    // one at the next start.
    KConfigGroup(config, "CONFIG__config").writeEntry("version", 704);
    for (const entry& e : entries) {
        KConfigGroup g(config, e.group);
        std::visit([&](auto m) { g.writeEntry(e.key, this->*m); }, e.member);
    }
    // writeEntry changes only the copy in memory. sync puts it on disk, and its result is the sole
    // sign of a failed write.
    return config->sync();
}
