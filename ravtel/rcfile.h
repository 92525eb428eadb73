// The TV viewer's one settings record, kept in the desktop configuration
// file "ravtelrc" in eight groups.
#pragma once

#include <KSharedConfig>
#include <QRect>
#include <QString>

class rcfile {
  public:
    // The clip frame rate a wrong stored value falls back to.
    static constexpr int vc_fps_default = 10;
    rcfile();
    ~rcfile();
    rcfile(const rcfile&) = default;
    rcfile& operator=(const rcfile&) = default;

    // Returns the stored version, 0 when the file has none.
    int readConfig();
    // Settings older than 611 lose their file (with remove); true when
    // they are old and the file went or remove is false.
    bool checkVersion(bool remove);
    // Writes every key; false when the file could not be written.
    bool writeConfig();

    QString country_name, channelListName, bttvDeviceName, ircDataName, ircDeviceName,
        mixerDeviceName, vc_tempName, ss_prefix, dataDir;
    int og_first_time = 1, country_id = 0, mixerDevice = 255, color = 254, hue = 0, brightness = 0,
        contrast = 216, norm = 0, input = 0, frequency = 772, capture = 1, posOfChannelBox = 3,
        autoplaceChannelBox = 0, vol_left = 20, vol_right = 20, use_master_volume = 0, unmuted = 1,
        use_tv_volume = 0, mix_vol_split = 0, mix_bass_split = 0, mix_treble_split = 0,
        autosave = 1, automouse = 1, autott = 1, screensaver = 1, ss_fixed = 0, ss_width = 160,
        ss_height = 120, ss_format = 0, ss_quality = 75, aspect_ratio = 2, autoar = 0, fixar = 0,
        sizeMenu = 0, fs_upper_left = 0, fs_x = 0, fs_y = 0, fs_switch_res = 0, fs_infooverlay = 2,
        fs_res = 0, vc_audioformat = 0, vc_dimension = 0, vc_format = 6, vc_audiocapture = 0,
        vc_fps = vc_fps_default, vc_video_clip = 0, vc_channels = 1, vc_bits = 8, vc_rate = 11025,
        vc_width = 160, vc_height = 120, ol_restore = 0, ol_toolbar = 1, ol_menubar = 1,
        ol_channel = 0, ol_statusbar = 1, ol_tooltips = 1, ol_ch_wasvis = 0, ol_mix_wasvis = 0,
        ol_allowdocking = 0;
    QRect ol_geometry;
    int version = 704;

    // The file the settings live in.
    static QString configPath();

  private:
    // Copies made by dialogs write nothing when they go; only the record
    // the application made does.
    struct original {
        bool is = true;
        original() = default;
        original(const original&) : is(false) {}
        // NOLINTNEXTLINE(cert-oop54-cpp): assigning keeps what this copy is
        original& operator=(const original&) { return *this; }
    };
    KSharedConfigPtr config;
    original owner;
};
