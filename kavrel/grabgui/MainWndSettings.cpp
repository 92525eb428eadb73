// The settings dialog: its pages, the mirrored frame limit, the option table
// with its eight kinds and the presets.
#include "MainWndSettings.h"

#include "libgrab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QValidator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The dialog's own errors reach the engine's error text and nothing shows
// them; the first two fields name this file and the line of the check.
template <class... A> void optionError(int line, const char* fmt, A... args) {
    // Room for the prefix and the value, cut to the engine's text below.
    char text[3 * LIBGRAB_TEXT];
    // Each fmt has to begin with %s, %i and %s for the file name, the line and engine_prefix; the
    // placeholders for args follow them.
    std::snprintf(text, sizeof text, fmt, "MainWndSettings", line, engine_prefix, args...);
    // snprintf() has already ended the text inside the larger buffer; this earlier end holds the
    // message to the LIBGRAB_TEXT - 1 bytes the engine keeps.
    text[LIBGRAB_TEXT - 1] = '\0';
    libgrab_set_error_text(text);
}

// Counts bytes, not characters, and leaves room for the null byte in a buffer of LIBGRAB_TEXT.
std::string cut(std::string text) {
    if (text.size() > LIBGRAB_TEXT - 1) text.resize(LIBGRAB_TEXT - 1);
    return text;
}

std::string local(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

} // namespace

MainWndSettingsData::MainWndSettingsData(QWidget* parent, const char* name) : QTabWidget(parent) {
    setObjectName(name ? name : "MainWndSettings");
    resize(400, 250);
}

// Creates the four pages first, since both the mirror connections and the option table store
// pointers to their widgets.
MainWndSettings::MainWndSettings(QWidget* parent, const char* name)
    : MainWndSettingsData(parent, name) {
    grab = new MainWndSettingsGrab(this, "Grab");
    output = new MainWndSettingsOutput(this, "Output");
    sound = new MainWndSettingsSound(this, "Sound");
    mpeg = new MainWndSettingsMPEG(this, "MPEG");
    addTab(grab, "&Grab");
    addTab(output, "&Output");
    addTab(sound, "&Sound");
    addTab(mpeg, "&MPEG");
    auto mirror = [this](QLineEdit* to) {
        return [this, to](const QString& text) {
            // Setting the other field fires its own textChanged, which calls the opposite mirror.
            // The equality test ends that echo when both texts agree; the flag also ends it when
            // the target changed the text, for example by cutting it to its maximum length.
            if (mirroring_ || to->text() == text) return;
            mirroring_ = true;
            to->setText(text);
            mirroring_ = false;
        };
    };
    connect(grab->LimitLineEdit, &QLineEdit::textChanged, this, mirror(mpeg->EndLineEdit));
    connect(mpeg->EndLineEdit, &QLineEdit::textChanged, this, mirror(grab->LimitLineEdit));

    // The order here is the order in which options are sent, saved and restored. Width stands
    // before height because a changed width recomputes the height, which would otherwise overwrite
    // a restored one. For guarded rows control is the check box and field the line edit; for pairs
    // control is the button for 1 or 8 and field the one for 2 or 16. The widget types must fit
    // the kind, as write() and read() cast without a check.
    rows_ = {
        {"grabdevice", Kind::text, grab->LineEdit_17},
        {"channel", Kind::item, grab->ComboBox_1},
        {"width", Kind::text, grab->WidthLineEdit},
        {"height", Kind::text, grab->LineEdit_13},
        {"limit", Kind::guarded, grab->LimitCheckBox, grab->LimitLineEdit},
        {"sleeptime", Kind::guarded, grab->SleepCheckBox, grab->SleepLineEdit},
        {"skip", Kind::guarded, grab->CheckBox_4, grab->LineEdit_18},
        {"grablog", Kind::guarded, grab->GrablogCheckBox, grab->GrablogLineEdit},
        {"grabname", Kind::text, output->FilenameLineEdit},
        {"grab_file_fmt", Kind::list, output->FormComboBox},
        {"do_trace", Kind::toggle, output->TraceCheckBox},
        {"do_sync", Kind::toggle, output->SyncCheckBox},
        {"quality", Kind::number, output->Slider_1},
        {"lowdisk", Kind::toggle, mpeg->LowSCheckBox},
        {"conv_file_fmt", Kind::mpeg, mpeg->SoundCheckBox},
        {"first_conv", Kind::text, mpeg->StartLineEdit},
        {"video_bitrate", Kind::text, mpeg->VBRLineEdit},
        {"audio_bitrate", Kind::text, mpeg->ABRLineEdit},
        {"convname", Kind::text, mpeg->MPEGnameLineEdit},
        {"do_sound", Kind::toggle, sound->SoundCheckBox},
        {"soundfile", Kind::text, sound->WavnameLineEdit},
        {"sounddevice", Kind::text, sound->DevnameLineEdit},
        {"soundrate", Kind::list, sound->SampComboBox},
        {"soundchannels", Kind::pair, sound->MonoRadioButton, sound->StereoRadioButton},
        {"soundbits", Kind::pair, sound->B8RadioButton, sound->B16RadioButton},
    };
}

// Shared path of the set, get and index calls. True means that a row was found, not that its field
// took the value, because write() reports nothing back.
bool MainWndSettings::accessOption(std::string* name, std::string* value, bool writing, int index) {
    if (!name || !value) {
        optionError(__LINE__, "%s:%i: %s internal error: null pointer passed");
        return false;
    }
    int k = 0;
    for (const Row& row : rows_) {
        // Either test selects a row. A lookup by name passes index -1, which never equals k; a
        // lookup by index needs a name that matches no row, which optionAt() arranges.
        if (*name == row.name || index == k) {
            if (index != -1) *name = row.name;
            if (writing)
                write(row, value->c_str());
            else
                *value = cut(read(row));
            return true;
        }
        ++k;
    }
    // An index past the last row returns false without an error, since that is how the loops over
    // optionAt() end. Only an unknown name is reported.
    if (index == -1)
        optionError(__LINE__, "%s:%i: %s internal error: unknown option '%s'", name->c_str());
    return false;
}

// Puts an option's text into its widgets without checking ranges; restoreOption() calls fits()
// first for values that come from a configuration.
void MainWndSettings::write(const Row& row, const char* value) {
    QString text = QString::fromLocal8Bit(value);
    switch (row.kind) {
    case Kind::text:
        static_cast<QLineEdit*>(row.control)->setText(text);
        return;
    case Kind::guarded:
        // An empty value only clears the check box and leaves the field's text. The presets rely
        // on this: "250" and then "" for the limit leaves 250 in the field with the box off.
        if (value[0] != '\0' && value[0] != '0') static_cast<QLineEdit*>(row.field)->setText(text);
        static_cast<QCheckBox*>(row.control)->setChecked(value[0] != '\0');
        return;
    case Kind::toggle:
        // Only the first character counts: a leading 0 switches the box off.
        static_cast<QCheckBox*>(row.control)->setChecked(value[0] != '0');
        return;
    case Kind::item:
        static_cast<QComboBox*>(row.control)->setCurrentIndex(std::atoi(value));
        return;
    case Kind::number:
        // The slider itself pulls a value outside its range to the nearest end.
        static_cast<QSlider*>(row.control)->setValue(std::atoi(value));
        return;
    case Kind::list: {
        auto* box = static_cast<QComboBox*>(row.control);
        // Searches from the last item to the first, so among equal texts the last wins. A text
        // that is not in the list leaves the selection unchanged.
        for (int i = box->count() - 1; i >= 0; --i)
            if (box->itemText(i) == text) {
                box->setCurrentIndex(i);
                return;
            }
        return;
    }
    case Kind::pair: {
        // One test serves both pairs because their values do not overlap: 1 or 2 for the channels,
        // 8 or 16 for the bits. Any text other than "1" or "8" selects the second button.
        bool one = std::strcmp(value, "1") == 0 || std::strcmp(value, "8") == 0;
        static_cast<QRadioButton*>(one ? row.control : row.field)->setChecked(true);
        return;
    }
    case Kind::mpeg:
        // An empty value turns MPEG output off but keeps the chosen version. Otherwise value[5] is
        // the digit after "mpeg-", so it is looked at only once the whole text has matched.
        if (value[0] == '\0') {
            mpeg->SoundCheckBox->setChecked(false);
        } else if (std::strcmp(value, "mpeg-1") == 0 || std::strcmp(value, "mpeg-2") == 0) {
            (value[5] == '1' ? mpeg->M1RadioButton : mpeg->M2RadioButton)->setChecked(true);
            mpeg->SoundCheckBox->setChecked(true);
        } else {
            optionError(__LINE__,
                        "%s:%i: %s internal error: file format '%s' not supported for conversion",
                        value);
        }
        return;
    }
}

// The counterpart of write(): it gives the text that write() would need to bring the widgets back
// to this state.
std::string MainWndSettings::read(const Row& row) const {
    switch (row.kind) {
    case Kind::text:
        return local(static_cast<QLineEdit*>(row.control)->text());
    case Kind::guarded:
        // A box that is off hides the field's text from the caller, so empty stands for switched
        // off.
        if (!static_cast<QCheckBox*>(row.control)->isChecked()) return "";
        return local(static_cast<QLineEdit*>(row.field)->text());
    case Kind::toggle:
        return static_cast<QCheckBox*>(row.control)->isChecked() ? "1" : "0";
    case Kind::item:
        // The value is the position in the list, not the item's text; an empty list gives -1.
        return std::to_string(static_cast<QComboBox*>(row.control)->currentIndex());
    case Kind::number:
        return std::to_string(static_cast<QSlider*>(row.control)->value());
    case Kind::list:
        return local(static_cast<QComboBox*>(row.control)->currentText());
    case Kind::pair: {
        bool one = static_cast<QRadioButton*>(row.control)->isChecked();
        // The control's identity tells the two pairs apart: the bits row yields 8 or 16, any other
        // pair row 1 or 2.
        bool bits = row.control == sound->B8RadioButton;
        return one ? (bits ? "8" : "1") : (bits ? "16" : "2");
    }
    case Kind::mpeg:
        if (!mpeg->SoundCheckBox->isChecked()) return "";
        return mpeg->M2RadioButton->isChecked() ? "mpeg-2" : "mpeg-1";
    }
    return "";
}

// Null is passed on so that accessOption() reports it. The test must come before cut(), because a
// std::string cannot be built from a null pointer.
bool MainWndSettings::setOption(const char* name, const char* value) {
    if (!name || !value) return accessOption(nullptr, nullptr, true, -1);
    std::string n = cut(name), v = cut(value);
    return accessOption(&n, &v, true, -1);
}

// Checks before it writes, so a refused value leaves the widgets untouched. Both pointers must be
// non-null, and an unknown name returns false without an error text.
bool MainWndSettings::restoreOption(const char* name, const char* value) {
    for (const Row& row : rows_)
        if (std::strcmp(name, row.name) == 0) {
            if (!fits(row, value)) return false;
            write(row, value);
            return true;
        }
    return false;
}

namespace {

// setText() ignores the validator and cuts at the maximum length, so both rules are tested here.
// For the width field (3 characters, 32 to 768) "640" fits, "1000" is too long, and "5" is refused
// because it is only the start of a valid number. validate() takes references it may change, hence
// the copy.
bool fitsLine(const QLineEdit* field, const QString& text) {
    if (text.size() > field->maxLength()) return false;
    const QValidator* v = field->validator();
    QString copy = text;
    int pos = 0;
    return !v || v->validate(copy, pos) == QValidator::Acceptable;
}

bool whole(const char* value, int& n) {
    bool ok = false;
    // toInt() fails unless the whole text is a number: "12abc" is refused here, while atoi() in
    // write() would read it as 12.
    n = QString::fromLocal8Bit(value).toInt(&ok, 10);
    return ok;
}

} // namespace

bool MainWndSettings::fits(const Row& row, const char* value) const {
    QString text = QString::fromLocal8Bit(value);
    int n = 0;
    switch (row.kind) {
    case Kind::text:
        return fitsLine(static_cast<QLineEdit*>(row.control), text);
    case Kind::guarded:
        // Empty and "0" skip the field's rule because write() puts neither of them into the field.
        return value[0] == '\0' || std::strcmp(value, "0") == 0 ||
               fitsLine(static_cast<QLineEdit*>(row.field), text);
    case Kind::item:
        // The count is that of the list as it stands, so the list must be filled before this
        // check. The -1 that an empty list reads as is refused.
        return whole(value, n) && n >= 0 && n < static_cast<QComboBox*>(row.control)->count();
    case Kind::number: {
        auto* slider = static_cast<QSlider*>(row.control);
        // Tested against the slider's own limits, so a value out of range is refused instead of
        // being moved to the nearest end.
        return whole(value, n) && n >= slider->minimum() && n <= slider->maximum();
    }
    case Kind::list:
        return static_cast<QComboBox*>(row.control)->findText(text) >= 0;
    default:
        return true;
    }
}

// A null name goes through accessOption() to be reported. For an unknown name value keeps what it
// held, so callers that reuse the string must ask for names in the table.
bool MainWndSettings::getOption(const char* name, std::string& value) {
    if (!name) return accessOption(nullptr, &value, false, -1);
    std::string n = cut(name);
    return accessOption(&n, &value, false, -1);
}

bool MainWndSettings::optionAt(int index, std::string& name, std::string& value) {
    // Callers reuse name from one step to the next. Without the clear, index 1 would arrive with
    // "grabdevice" still in name, match row 0 again, and the loop would never reach its end.
    name.clear();
    return accessOption(&name, &value, false, index);
}

namespace {

// One assignment of a preset, in the form setOption() takes.
struct Step {
    const char* name;
    const char* value;
};

} // namespace

// Defines a preset as a method that applies its steps in the order written, so a name may appear
// twice and the later value decides. Options that a preset does not list keep their current
// values.
#define PRESET(fn, ...)                                                                            \
    void MainWndSettings::fn() {                                                                   \
        static const Step steps[] = {__VA_ARGS__};                                                 \
        for (const Step& s : steps)                                                                \
            setOption(s.name, s.value);                                                            \
    }

// The pairs such as {"sleeptime", "1"}, {"sleeptime", ""} first fill the field and then switch the
// option off, so the default text waits there when the user ticks the box. "conv_file_fmt"
// likewise selects MPEG-1 and then turns the output off. No preset names the height: it follows
// when the width's text changes, giving 480 for 640, 576 for 768 and 240 for 320. The grab device
// and the channel are also left to the user.
PRESET(presetDefaults, {"width", "640"}, {"do_trace", "0"}, {"do_sync", "0"}, {"do_sound", "1"},
       {"grab_file_fmt", "pmm-good"}, {"soundrate", "44100"}, {"soundbits", "16"},
       {"soundchannels", "2"}, {"sleeptime", "1"}, {"sleeptime", ""}, {"quality", "50"},
       {"lowdisk", "0"}, {"grablog", ""}, {"grabname", "output.pmm"}, {"limit", "250"},
       {"limit", ""}, {"skip", "-1"}, {"skip", ""}, {"soundfile", "grab.wav"},
       {"sounddevice", "/dev/dsp"}, {"convname", "output.mpg"}, {"first_conv", "0"},
       {"video_bitrate", "1152"}, {"audio_bitrate", "128"}, {"conv_file_fmt", "mpeg-1"},
       {"conv_file_fmt", ""})

PRESET(presetHiQ, {"width", "768"}, {"do_trace", "1"}, {"do_sync", "1"}, {"do_sound", "1"},
       {"grab_file_fmt", "pmm-best"}, {"soundrate", "44100"}, {"soundbits", "16"},
       {"soundchannels", "2"}, {"sleeptime", ""}, {"lowdisk", "0"}, {"grablog", ""},
       {"grabname", "output.pmm"}, {"convname", "output.mpg"}, {"conv_file_fmt", "mpeg-1"})

PRESET(presetLowS, {"width", "320"}, {"do_trace", "1"}, {"do_sync", "0"}, {"do_sound", "1"},
       {"grab_file_fmt", "pmm-good"}, {"soundrate", "44100"}, {"soundbits", "16"},
       {"soundchannels", "2"}, {"sleeptime", ""}, {"quality", "35"}, {"lowdisk", "1"},
       {"grablog", ""}, {"grabname", "output.pmm"}, {"convname", "output.mpg"},
       {"conv_file_fmt", "mpeg-1"})

PRESET(presetWebTV, {"width", "320"}, {"do_trace", "0"}, {"limit", ""}, {"do_sync", "0"},
       {"do_sound", "0"}, {"grab_file_fmt", "jpg"}, {"sleeptime", "1"}, {"quality", "35"},
       {"grablog", ""}, {"grabname", "webtv.jpg"}, {"conv_file_fmt", ""})
