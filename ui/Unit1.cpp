// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window and its buckets.
//
// zeichnen repaints at once rather than waiting for the event loop: a chain
// reaction runs inside one click, and each of its waves has to reach the
// screen as it is computed.
#include "Unit1.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "centredopening.h"
#include "clock.h"
#include "windowplacement.h"
#include "windowshape.h"

std::int32_t phase = 0;
std::int64_t zeit = 0;
bool ziehen = false;
std::int32_t startx = 0;
std::int32_t starty = 0;

namespace {

constexpr int windowSide = 400;
constexpr int boardSide = 245; // 6 cells at a pitch of 41, less one
constexpr int cellPitch = 41;
constexpr int rightEdge1 = 136; // player 1's counters end here and grow to the left
constexpr int leftEdge2 = 264;  // player 2's counters start here and grow to the right

/// A counter of player 1 (right-justified) or player 2 (left-justified).
NumberLabel *counter(QWidget *parent, int spieler, int y, const QString &hint)
{
    auto *label = new NumberLabel(parent, fromBgr(farben[spieler]));
    label->setToolTip(hint);
    label->move(spieler == 1 ? rightEdge1 - label->width() : leftEdge2, y);
    return label;
}

Picture *picture(QWidget *parent, const QString &art, int x, int y, int w, int h, const QString &hint = {},
                 bool hand = false)
{
    auto *p = new Picture(parent, art);
    p->setGeometry(x, y, w, h);
    if (!hint.isEmpty())
        p->setToolTip(hint);
    if (hand)
        p->setCursor(Qt::PointingHandCursor);
    return p;
}

} // namespace

// --- teimer ------------------------------------------------------------------

teimer::teimer(QWidget *parent) : Picture(parent)
{
    // Its paint covers it all, so the face below is left unpainted: painting
    // the face as well below each repainted bucket makes Qt 6.4's Wayland
    // plugin hang now and then while the game quits under load.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void teimer::malen()
{
    gemalt_inhalt = inhalt;
    gemalt_farbe = farbe;
    update();
}

namespace {

void paintBucket(QPainter &p, int d, int m, int farbe)
{
    p.fillRect(QRect(0, 0, d, d), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fromBgr(farben[3]));
    p.drawEllipse(QRectF(0, 0, d, d));
    if (m > 0) {
        p.setBrush(fromBgr(farben[std::size_t(farbe)]));
        p.drawEllipse(QRectF(d / 2.0 - m / 2.0, d / 2.0 - m / 2.0, m, m));
    }
}

} // namespace

void teimer::paintEvent(QPaintEvent *)
{
    const int sizeClass = std::clamp(groesse, 1, 3);
    const int d = durchmesser[sizeClass];
    const bool filled = gemalt_inhalt > 0 && (gemalt_farbe == 1 || gemalt_farbe == 2);
    const int m = filled ? durchmesser[std::min(gemalt_inhalt, sizeClass)] : 0;
    const int farbe = filled ? gemalt_farbe : 0;
    QPainter p(this);
    // At whole-number scales every bucket lies on whole device pixels, so the
    // few pictures a board can show are drawn once and copied: the first
    // frame has 36 buckets to show. Elsewhere the rim falls differently for
    // each bucket and is drawn in place.
    const qreal dpr = devicePixelRatioF();
    if (dpr != std::floor(dpr)) {
        paintBucket(p, d, m, farbe);
        return;
    }
    const QString key = QString::number(d | m << 8 | farbe << 16 | int(dpr) << 20, 16) + QStringLiteral(" eimer");
    QPixmap look;
    if (!QPixmapCache::find(key, &look)) {
        look = QPixmap(QSize(d, d) * int(dpr));
        look.setDevicePixelRatio(dpr);
        QPainter painter(&look);
        paintBucket(painter, d, m, farbe);
        painter.end();
        QPixmapCache::insert(key, look);
    }
    p.drawPixmap(0, 0, look);
}

// --- Face --------------------------------------------------------------------

void Face::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The pictures above it are see-through, so a splash or the mascot
    // repainted means the face below it too: well inside the rim that is
    // plain black, and needs no round edge worked out.
    const QRectF dirty = event->rect();
    const QPointF centre = QRectF(rect()).center();
    const qreal inner = width() / 2.0 - 1;
    const auto inside = [&](QPointF corner) { return QLineF(centre, corner).length() <= inner; };
    if (inside(dirty.topLeft()) && inside(dirty.topRight()) && inside(dirty.bottomLeft())
        && inside(dirty.bottomRight())) {
        p.fillRect(dirty, Qt::black);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(rect());
}

// --- TForm1 ------------------------------------------------------------------

TForm1::TForm1(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Plokko!"));
    // Hints even when no window manager ever activates the window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Round by painting: only the face is drawn, the corners stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    im2 = new Face(this);
    Image1 = picture(this, QStringLiteral("button_quit"), 50, 176, 17, 17, QStringLiteral("Beenden"), true);
    Image2 = picture(this, QStringLiteral("button_help"), 20, 176, 17, 17, QStringLiteral("Hilfe"), true);
    fl1 = picture(this, QStringLiteral("splash_red"), 145, 338, 87, 47, QStringLiteral("Wer ist dran?"));
    fl2 = picture(this, QStringLiteral("splash_blue"), 170, 330, 87, 47, QStringLiteral("Wer ist dran?"));
    Image3 = picture(this, QStringLiteral("title"), 87, 31, 225, 47);
    felder1 = counter(this, 1, 336, QStringLiteral("Anzahl Eimer"));
    einh1 = counter(this, 1, 360, QStringLiteral("Anzahl Farben"));
    felder2 = counter(this, 2, 336, QStringLiteral("Anzahl Eimer"));
    einh2 = counter(this, 2, 360, QStringLiteral("Anzahl Farben"));
    mibo = picture(this, QStringLiteral("antenna_rings"), 342, 164, 41, 14);
    mibo1 = picture(this, QStringLiteral("antenna_rings"), 112, 120, 41, 14);
    mibo2 = picture(this, QStringLiteral("antenna_bars"), 160, 120, 41, 14);
    mibo3 = picture(this, QStringLiteral("antenna_plain"), 208, 120, 41, 14);
    Image5 = picture(this, QStringLiteral("mascot"), 310, 178, 82, 123,
                     QStringLiteral("Hallo, ich bin Mibo! Regelmäßig bei Kawuppa vorbeischauen!"));
    Image4 = picture(this, QStringLiteral("button_new"), 50, 206, 17, 17, QStringLiteral("Neues Spiel"), true);
    Image6 = picture(this, QStringLiteral("button_info"), 20, 206, 17, 17, QStringLiteral("Info"), true);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    for (Picture *hidden : {mibo1, mibo2, mibo3})
        hidden->hide();
    im2->installEventFilter(this);
    connect(Image1, &Picture::clicked, this, &TForm1::Image1Click);
    connect(Image2, &Picture::clicked, this, &TForm1::Image2Click);
    connect(Image4, &Picture::clicked, this, &TForm1::Image4Click);
    connect(Image6, &Picture::clicked, this, &TForm1::Image6Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    FormCreate();
    Timer1->start();
}

TForm1::~TForm1()
{
    // The buckets die with the window; the rules must not reach them afterwards.
    anzeige_setzen(nullptr);
    eimer = {};
}

void TForm1::FormCreate()
{
    setFixedSize(windowSide, windowSide);
    const int ox = (width() - boardSide) / 2;
    const int oy = (height() - boardSide) / 2;

    im2->setGeometry(0, 0, width(), height());

    SetWindowRgn(*this, CreateEllipticRgn(0, 0, width(), height()), true);

    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            auto *b = new teimer(this);
            eimer[s][z] = b;
            b->spalte = s;
            b->zeile = z;
            b->groesse = groesse_fuer(s, z);
            const int d = durchmesser[b->groesse];
            b->setGeometry(ox + cellPitch * s - cellPitch + durchmesser[3] / 2 - d / 2,
                           oy + cellPitch * z - cellPitch + durchmesser[3] / 2 - d / 2, d, d);
            connect(b, &Picture::clicked, this, [this, b] { bucketClicked(*b); });
        }
    anzeige_setzen(this);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (activated)
        return;
    activated = true;
    FormActivate();
}

void TForm1::setVisible(bool visible)
{
    // Nothing may be left to a window manager where there may be none; only
    // a Wayland compositor insists on placing the window itself. Placed
    // before the window system's window is made, it is made there: moved
    // afterwards, the window would be reconfigured and Qt would ask the X
    // server where it went, a round trip each, before the first frame.
    if (visible && !activated)
        if (const QScreen *s = screen(); s && canPlaceWindows())
            move(centredOn(*s, size()));
    QWidget::setVisible(visible);
    if (visible)
        askToOpenCentred(*this);
}

void TForm1::FormActivate()
{
    zeit = std::int64_t(GetTickCount64());
    neuesspiel();
}

teimer &TForm1::bucket(int spalte, int zeile) const
{
    return static_cast<teimer &>(*eimer[spalte][zeile]);
}

int TForm1::playerOf(const QWidget &control) const
{
    if (&control == fl1 || &control == felder1 || &control == einh1)
        return 1;
    if (&control == fl2 || &control == felder2 || &control == einh2)
        return 2;
    return 0;
}

void TForm1::bucketClicked(teimer &bucket)
{
    const bool accepted = nimmt_an(bucket);
    poured = &bucket;
    klick(bucket);
    poured = nullptr;
    if (!accepted)
        emit clickRefused(bucket);
}

// --- display operations --------------------------------------------------------

void TForm1::zeichnen(int spalte, int zeile)
{
    if (!neu_zu_zeichnen(spalte, zeile))
        return;
    teimer &b = bucket(spalte, zeile);
    b.malen();
    b.repaint(); // also flushes whatever else of the window is waiting
}

void TForm1::anzeige(int anzahl1, int anzahl2, int menge1, int menge2)
{
    const auto setCounter = [](NumberLabel *label, int value, bool rightAligned) {
        label->setNumber(value);
        if (rightAligned)
            label->move(rightEdge1 - label->width(), label->y());
    };
    setCounter(felder1, anzahl1, true);
    setCounter(felder2, anzahl2, false);
    setCounter(einh1, menge1, true);
    setCounter(einh2, menge2, false);
}

void TForm1::fleck(int p)
{
    (p == 1 ? fl1 : fl2)->raise();
    shownTurn = p == 1 ? 1 : 2;
}

void TForm1::aktivieren()
{
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            teimer &b = bucket(s, z);
            b.setCursor(nimmt_an(b) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    if (!std::exchange(endShown, false))
        emit moveShown(poured);
}

void TForm1::gewinnermeldung()
{
    // The finished board before the box that covers it.
    endShown = true;
    emit moveShown(poured);
    if (Form2)
        Form2->ShowModal();
}

// --- command buttons -----------------------------------------------------------

void TForm1::Image2Click()
{
    if (Form5)
        Form5->ShowModal();
}

void TForm1::Image6Click()
{
    if (Form3)
        Form3->ShowModal();
}

void TForm1::Image4Click()
{
    if (Form4 && Form4->ask(TForm4::Question::NewGame) == DialogResult::Yes)
        neuesspiel();
}

void TForm1::Image1Click()
{
    if (Form4 && Form4->ask(TForm4::Question::Quit) == DialogResult::Yes)
        close();
}

// --- mascot --------------------------------------------------------------------

void TForm1::Timer1Timer()
{
    if (phase < 1 || phase > 4)
        phase = 1;
    struct Step {
        std::int32_t from;
        std::int64_t wait;
        std::int32_t to;
        const Picture *frame;
    };
    const std::array<Step, 4> steps{{
        {1, 3500, 2, mibo2}, // rings, then bars
        {2, 200, 3, mibo3},  // bars, then plain
        {3, 1000, 4, mibo2}, // plain, then bars
        {4, 200, 1, mibo1},  // bars, then rings again
    }};
    for (const Step &s : steps)
        if (phase == s.from && std::int64_t(GetTickCount64()) > zeit + s.wait) {
            phase = s.to;
            mibo->setArt(s.frame->art());
            zeit = std::int64_t(GetTickCount64());
        }
}

// --- dragging by the face ------------------------------------------------------

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == im2) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            FormMouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            FormMouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            im2MouseUp(static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormMouseDown(QMouseEvent *event)
{
    // A second button pressed during a drag changes nothing; but if the
    // dragging button is no longer held, its release went astray and this
    // press starts afresh.
    if (ziehen && (event->buttons() & dragButton) && event->button() != dragButton)
        return;
    // Wherever the window system can move the window, it does: on Wayland
    // only it may, and a window manager keeps the window's shape intact.
    if (startSystemMove(*this, *event) || !canPlaceWindows()) {
        ziehen = false; // where only the compositor may move it, we cannot
        return;
    }
    ziehen = true;
    dragButton = event->button();
    const QPoint pos = event->position().toPoint();
    startx = pos.x();
    starty = pos.y();
}

void TForm1::FormMouseMove(QMouseEvent *event)
{
    if (!ziehen)
        return;
    // Never follow the pointer once the dragging button is up.
    if (!(event->buttons() & dragButton)) {
        ziehen = false;
        return;
    }
    // left + x - startx, with x the pointer's place on the face reckoned from
    // the screen: a motion queued before the window's last move carries a
    // position relative to where the window was, and would move it twice.
    // move() places the frame that a window manager may have put round the
    // face (awesome gives every window a title bar), so the face goes as far
    // from the frame's corner as the frame's edges are wide.
    const QPoint pointer = event->globalPosition().toPoint();
    const QPoint frame = geometry().topLeft() - pos();
    move(pointer.x() - startx - frame.x(), y());
    move(x(), pointer.y() - starty - frame.y());
}

void TForm1::im2MouseUp(QMouseEvent *event)
{
    if (event->button() == dragButton)
        ziehen = false;
}
