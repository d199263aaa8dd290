// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "controls.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <utility>

#include "artwork.h"

QColor fromBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

namespace {

/// A click or a release that the game is done with.
struct Click {
    QPointer<const QWidget> control;
    QPointF global;
    ulong at = 0; // on the events' clock
    bool valid = false;
};

// Every left press the window system delivers to any of the game's windows,
// to tell the second press of a double click wherever it lands. Qt 6.11
// pairs presses only within one window, not the press that wins the game
// with one on the winner box's OK right under it.
//
// A double click is also measured from where the click before it ended:
// a screen reader's click command (Orca's, in flat review) clicks twice at
// the same spot and then presses the control's action, each after waiting
// on the game, so its second click can come well after its first press yet
// right after the box that the first one closed, or the move it made, is
// done with. The events' own clock is carried on through that wait by the
// time that has passed since the last of them came.
class PressHistory : public QObject {
public:
    using QObject::QObject;

    static void watch()
    {
        static QPointer<PressHistory> history;
        if (!history && qApp) {
            history = new PressHistory(qApp); // owned by the application
            qApp->installEventFilter(history);
        }
    }

    /// Whether the press being delivered is the second of a double click.
    static bool secondPress() { return second; }

    /// The clicks ended so far, to tell whether a click ran another inside it.
    static quint64 clicksEnded() { return ended; }

    /// A click on `control` at `global` is done with: what it opened has
    /// closed, what it played is shown. Not if another click ended inside it
    /// (the box it opened was answered): the point is where that one was.
    static void clickEnded(const QWidget &control, QPointF global, quint64 endedBefore)
    {
        if (ended != endedBefore)
            return;
        ++ended;
        lastClick = {&control, global, eventClock(), true};
    }

    /// A left release on `control`, a click or not, is done with.
    static void releaseEnded(const QWidget &control) { lastRelease = {&control, {}, eventClock(), true}; }

    /// Whether a left release on `control` ended within the double-click time.
    static bool releasedJustNow(const QWidget &control)
    {
        return lastRelease.valid && lastRelease.control == &control && withinTime(eventClock(), lastRelease.at);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) && watched->isWindowType()) {
            const auto *e = static_cast<const QMouseEvent *>(event);
            sinceEvent.start();
            lastEvent = e->timestamp();
            if (type == QEvent::MouseButtonPress)
                judge(*e);
        }
        return false;
    }

private:
    // Once per press, as the window system hands it to a window.
    static void judge(const QMouseEvent &e)
    {
        const Click after = std::exchange(lastClick, Click{});
        if (e.button() != Qt::LeftButton) {
            havePress = second = false;
            return;
        }
        const bool pairsWithPress = havePress && withinTime(e.timestamp(), lastTime) && near(e.globalPosition(), lastPosition);
        const bool pairsWithClick = after.valid && withinTime(e.timestamp(), after.at) && near(e.globalPosition(), after.global);
        // A third press pairs with neither: after the second of a double
        // click, the click before it has been paired already.
        second = (pairsWithPress && !second) || pairsWithClick;
        havePress = true;
        lastTime = e.timestamp();
        lastPosition = e.globalPosition();
    }

    static bool withinTime(ulong now, ulong then)
    {
        return now >= then && now - then < ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

    static bool near(QPointF a, QPointF b)
    {
        const QPointF gap = a - b;
        return std::max(std::abs(gap.x()), std::abs(gap.y())) <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    }

    /// Now, on the clock of the window system's events.
    static ulong eventClock() { return lastEvent + (sinceEvent.isValid() ? ulong(sinceEvent.elapsed()) : 0); }

    static inline bool havePress = false;
    static inline bool second = false; // a third press starts afresh
    static inline ulong lastTime = 0;
    static inline QPointF lastPosition;
    static inline ulong lastEvent = 0;
    static inline QElapsedTimer sinceEvent;
    static inline quint64 ended = 0;
    static inline Click lastClick;
    static inline Click lastRelease;
};

} // namespace

QFont lettering(int pixelSize)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

ClickDetector::ClickDetector()
{
    PressHistory::watch();
}

void ClickDetector::press(const QMouseEvent &e)
{
    if (e.button() == Qt::LeftButton)
        armed = !PressHistory::secondPress();
}

void ClickDetector::release(const QMouseEvent &e, const QWidget &control, const std::function<void()> &click)
{
    if (e.button() != Qt::LeftButton)
        return;
    const bool clicked = armed && control.rect().contains(e.position().toPoint());
    armed = false;
    QPointer<const QWidget> alive(&control);
    if (clicked) {
        const quint64 before = PressHistory::clicksEnded();
        click();
        if (alive)
            PressHistory::clickEnded(control, e.globalPosition(), before);
    }
    if (alive)
        PressHistory::releaseEnded(control);
}

bool clickedJustNow(const QWidget &control)
{
    return PressHistory::releasedJustNow(control);
}

void clickWithoutMouse(QWidget &control, const std::function<void()> &click)
{
    const QPointF centre = control.mapToGlobal(QRectF(control.rect()).center());
    QPointer<const QWidget> alive(&control);
    const quint64 before = PressHistory::clicksEnded();
    click();
    if (alive)
        PressHistory::clickEnded(control, centre, before);
}

void ClickDetector::doubleClick(const QMouseEvent &e)
{
    // Qt (6.4) pairs a tap with the tap before it at the same spot however
    // long ago that was, and hands the widget a double click instead of the
    // press: a tap is judged by the presses' times and places alone.
    if (e.button() == Qt::LeftButton)
        armed = e.pointerType() == QPointingDevice::PointerType::Finger && !PressHistory::secondPress();
}

Picture::Picture(QWidget *parent, const QString &artName, bool stretch)
    : QWidget(parent), name(artName), stretched(stretch)
{
}

void Picture::setArt(const QString &artName)
{
    if (artName == name)
        return;
    name = artName;
    pixmap = {};
    update();
}

void Picture::paintEvent(QPaintEvent *)
{
    if (name.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    if (pixmap.isNull() || pixmap.devicePixelRatio() != dpr)
        pixmap = artPixmap(name, dpr);
    QPainter p(this);
    if (stretched) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), pixmap);
    } else {
        p.drawPixmap(QPointF(0, 0), pixmap);
    }
}

void Picture::mouseReleaseEvent(QMouseEvent *e)
{
    clicks.release(*e, *this, [this] { emit clicked(); });
}

namespace {

// The digit strip: 0 to 9 in cells 10 wide and 19 high; in the counter face a
// digit advances 8.9 pixels.
constexpr int digitCell = 10;
constexpr int digitHeight = 19;
constexpr double digitAdvance = 16 * 1139 / 2048.0;

int digitsWidth(qsizetype count)
{
    return qRound(count * digitAdvance);
}

} // namespace

NumberLabel::NumberLabel(QWidget *parent, const QColor &colour)
    : QWidget(parent), digits(QStringLiteral("0")), ink(colour)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(digitsWidth(1), digitHeight);
}

void NumberLabel::setNumber(int value)
{
    const QString text = QString::number(value);
    if (text == digits)
        return;
    digits = text;
    resize(digitsWidth(digits.size()), digitHeight);
    update();
}

void NumberLabel::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    if (tinted.isNull() || tinted.devicePixelRatio() != dpr) {
        tinted = artPixmap(QStringLiteral("digits"), dpr);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRect(QPoint(), tinted.deviceIndependentSize().toSize()), ink);
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits[i].digitValue();
        if (d < 0) // the minus sign never occurs: counts are never negative
            continue;
        p.drawPixmap(QPointF(qRound(i * digitAdvance), 0), tinted,
                     QRectF(d * digitCell * dpr, 0, digitCell * dpr, digitHeight * dpr));
    }
}

TextLabel::TextLabel(QWidget *parent, const QString &text, int pixelSize, const QColor &colour)
    : QLabel(parent)
{
    setFont(lettering(pixelSize));
    // No background of its own: the box behind is black anyway, and labels
    // that overlap (the winner box's two lines) must not cut each other's
    // ascenders and descenders.
    setAutoFillBackground(false);
    setColour(colour);
    setText(text);
}

void TextLabel::showEvent(QShowEvent *e)
{
    if (!fitted) {
        fitted = true;
        adjustSize();
    }
    QLabel::showEvent(e);
}

void TextLabel::setTextAndFit(const QString &text)
{
    setText(text);
    if (fitted)
        adjustSize();
}

void TextLabel::setColour(const QColor &colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TextLabel::mouseReleaseEvent(QMouseEvent *e)
{
    clicks.release(*e, *this, [this] { emit clicked(); });
}
