// Levels grow upwards: a slider's position is the maximum minus its level,
// and the groove is drawn inverted so that the top is the loudest.
#include "telvSlider.h"

#include <KLocalizedString>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>

namespace {

// Combines two vertical QSliders into one control with a left and a right level. A slider movement
// arrives as a position in valueLChangedI or valueRChangedI, which turn it into a level and emit
// valueChanged. The setters go the other way and reach the same slots when the position really
// changes. While joined, the left slider alone is shown and takes the right one along.
QSlider* makeSlider(QWidget* parent, int minimum, int maximum, int level,
                    QSlider::TickPosition ticks) {
    auto* s = new QSlider(Qt::Vertical, parent);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(10);
    s->setInvertedAppearance(true);
    // Keys and wheel are turned round as well, so that "up" lowers the position and raises the
    // level.
    s->setInvertedControls(true);
    // With a maximum of 100, level 20 becomes position 80.
    s->setValue(maximum - level);
    s->setTracking(true);
    s->setTickPosition(ticks);
    s->setTickInterval(10);
    s->setAutoFillBackground(true);
    return s;
}

} // namespace

telvSlider::telvSlider(int mn, int mx, int initial, bool isStereo, bool mutable_,
                       const QPixmap* icon, QWidget* parent, const char* name)
    : QWidget(parent), left(initial), right(initial), minimum(mn), maximum(mx), canMute(mutable_),
      stereo(isStereo), splitOn(isStereo) {
    setObjectName(name);
    leftSlider = makeSlider(this, mn, mx, initial, QSlider::TicksLeft);
    rightSlider = makeSlider(this, mn, mx, initial, QSlider::TicksRight);
    if (icon) {
        iconLabel = new QLabel(this);
        iconLabel->setPixmap(*icon);
        iconLabel->setFixedSize(20, 20);
        topOffset = 25;
    }
    // Connected after the sliders have their first value, so construction emits nothing.
    connect(leftSlider, &QSlider::valueChanged, this, &telvSlider::valueLChangedI);
    connect(rightSlider, &QSlider::valueChanged, this, &telvSlider::valueRChangedI);
    popup = new QMenu(this);
    // An entry exists only where its action is possible; mute() and split() return early otherwise
    // and never touch a null entry.
    if (canMute) muteItem = popup->addAction(i18n("&Mute"));
    if (stereo) splitItem = popup->addAction(i18n("Un&split"));
    connect(popup, &QMenu::triggered, this, &telvSlider::popupSLOT);
    // The sliders cover the control and receive the presses themselves, so the menu is opened from
    // a filter on them.
    leftSlider->installEventFilter(this);
    rightSlider->installEventFilter(this);
    setMinimumSize(20, 60);
    rightSlider->setVisible(splitOn);
    layOut();
}

bool telvSlider::eventFilter(QObject* o, QEvent* e) {
    if ((o == leftSlider || o == rightSlider) && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            popup->popup(m->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void telvSlider::popupSLOT(QAction* chosen) {
    if (chosen && chosen == muteItem) mute(!muted);
    if (chosen && chosen == splitItem) split(!splitOn);
}

void telvSlider::valueLChangedI(int position) {
    left = maximum - position;
    if (!splitOn) {
        right = left;
        // This runs valueRChangedI too, so a joined movement can emit the same pair twice.
        rightSlider->setValue(position);
    }
    emit valueChanged(right, left);
}

void telvSlider::valueRChangedI(int position) {
    right = maximum - position;
    emit valueChanged(right, left);
}

void telvSlider::setLValue(int level) {
    // Stored directly, because the slider stays silent when its position does not change.
    left = level;
    leftSlider->setValue(maximum - level);
}

void telvSlider::setRValue(int level) {
    right = level;
    rightSlider->setValue(maximum - level);
}

void telvSlider::split(bool on) {
    if (!stereo || on == splitOn) return;
    splitOn = on;
    if (on) {
        splitItem->setText(i18n("Un&split"));
        rightSlider->setValue(maximum - right);
        rightSlider->show();
    } else {
        splitItem->setText(i18n("&Split"));
        rightSlider->hide();
        // Integer average: 20 and 45 both become 32. splitOn is already false, so moving the left
        // slider moves the right one too.
        int both = (left + right) / 2;
        setLValue(both);
        setRValue(both);
        left = right = both;
    }
    layOut();
    emit splitChanged(on);
}

// Changes the colour, the menu text and the flag but leaves the levels alone; silencing the sound
// is up to whoever receives muteChanged.
void telvSlider::mute(bool on) {
    if (!canMute) return;
    muted = on;
    paintSliders(on ? QColor(Qt::black) : palette().color(QPalette::Mid));
    muteItem->setText(on ? i18n("&Unmute") : i18n("&Mute"));
    emit muteChanged(on);
}

void telvSlider::paintSliders(const QColor& c) {
    for (QSlider* s : {leftSlider, rightSlider}) {
        QPalette p = s->palette();
        p.setColor(QPalette::Window, c);
        s->setPalette(p);
    }
}

// Hides QWidget::setEnabled, which is not virtual, so a call through a QWidget pointer does not
// come here.
void telvSlider::setEnabled(bool on) {
    enabled = on;
    leftSlider->setEnabled(on);
    rightSlider->setEnabled(on);
}

void telvSlider::resizeEvent(QResizeEvent*) {
    layOut();
}

void telvSlider::layOut() {
    if (iconLabel) iconLabel->move((width() - 20) / 2, 0);
    int h = height() - topOffset;
    if (splitOn) {
        leftSlider->setGeometry(0, topOffset, width() / 2, h);
        // The right half takes the odd pixel: a width of 25 is shared as 12 and 13.
        rightSlider->setGeometry(width() / 2, topOffset, width() - width() / 2, h);
    } else {
        leftSlider->setGeometry(0, topOffset, width(), h);
    }
}
