// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's window: where it opens, its round shape and smooth rim, where
// clicks on its corners go, dragging it, and what the game has mapped. A
// window of the test's own lies under it, until a click on a corner reaches
// that window.
#include "checks.h"
#include "input.h"
#include "report.h"

#include <QFile>
#include <QRegularExpression>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#ifndef PLOKKO_BELOW
#define PLOKKO_BELOW "below"
#endif

namespace e2e {

void checkOpensCentred(Play &p)
{
    const int side = p.w.square.width();
    const QPoint centred((screenW - side) / 2, (screenH - side) / 2);
    const QPoint off = p.w.square.topLeft() - centred;
    if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2)
        pass("the window opens centred on the screen, at " + str(p.w.square.topLeft()));
    else
        fail("the window opens at " + str(p.w.square.topLeft()) + ", centred would be " + str(centred));
}

/// Where no window manager is, the window asks for nothing and gets it: its
/// name, its size and a place in the middle of the screen.
void checkX11Window(Play &p)
{
    const Ran found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Plokko!$"}, &p.game);
    const QStringList ids = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts);
    if (!found.ok) {
        fail("no visible X window named 'Plokko!': xdotool search: " + found.why);
        return;
    }
    if (ids.size() != 1) {
        fail(QString("%1 visible X windows are named 'Plokko!', expected one").arg(ids.size()));
        return;
    }
    const QString id = ids.front();
    pass("window " + id + " appeared");
    if (const auto name = mustRun({"xdotool", "getwindowname", id}); name && *name == "Plokko!\n")
        pass("the window is named 'Plokko!'");
    else if (name)
        fail("the window is named '" + QString::fromUtf8(*name).trimmed() + "', expected 'Plokko!'");

    const auto geometry = mustRun({"xdotool", "getwindowgeometry", id});
    if (!geometry)
        return;
    static const QRegularExpression re(R"(Position:\s*(-?\d+),(-?\d+).*Geometry:\s*(\d+)x(\d+))",
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(QString::fromUtf8(*geometry));
    if (!m.hasMatch()) {
        fail("no geometry in: " + QString::fromUtf8(*geometry));
        return;
    }
    const QRect g(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const int side = p.w.square.width();
    if (g.size() == QSize(side, side))
        pass(QString("the window is %1 x %1").arg(side));
    else
        fail(QString("the window is %1 x %2, expected %3 x %3").arg(g.width()).arg(g.height()).arg(side));
    const QPoint centred((screenW - side) / 2, (screenH - side) / 2);
    if (g.topLeft() == centred)
        pass("the window is centred at " + str(centred));
    else
        fail("the window is at " + str(g.topLeft()) + ", centred would be " + str(centred));
    if (g.topLeft() == p.w.square.topLeft())
        pass("the face lies where X has the window");
    else
        fail("the face lies at " + str(p.w.square.topLeft()) + ", X has the window at " + str(g.topLeft()));
}

/// On the Xvfb the X server says which window each point belongs to: outside
/// the circle whatever lies below, so that a click there reaches it; inside
/// it the game's.
void checkClicksThroughCorners(Play &p)
{
    const Ran found = run({"xdotool", "search", "--onlyvisible", "--name", "^Plokko!$"}, &p.game);
    const QString id = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts).value(0);
    if (!found.ok || id.isEmpty()) {
        fail("no visible X window named 'Plokko!': " + found.why);
        return;
    }
    struct Place {
        int x, y;
        const char *what;
        bool game;
    };
    const Place places[] = {
        {3, 3, "top-left corner", false},          {396, 3, "top-right corner", false},
        {3, 396, "bottom-left corner", false},     {396, 396, "bottom-right corner", false},
        {54, 54, "outside the rim, top-left", false}, {345, 345, "outside the rim, bottom-right", false},
        {64, 64, "inside the rim, top-left", true},   {335, 335, "inside the rim, bottom-right", true},
        {301, 301, "bucket 6,6", true},            {28, 214, "the info button", true},
    };
    QStringList commands;
    for (const Place &place : places)
        commands << moveTo(p.w.at(place.x, place.y)) << "getmouselocation";
    const std::optional<QByteArray> out = mustRun(QStringList{"xdotool"} + commands + moveTo(park));
    pointer = park;
    if (!out)
        return;
    static const QRegularExpression windowOf(R"(window:(\d+))");
    const QStringList lines = QString::fromUtf8(*out).split('\n', Qt::SkipEmptyParts);
    QStringList wrong;
    for (size_t i = 0; i < std::size(places); ++i) {
        const auto m = windowOf.match(lines.value(static_cast<int>(i)));
        const bool onGame = m.hasMatch() && m.captured(1) == id;
        if (onGame != places[i].game)
            wrong << QString("%1 at window (%2,%3) belongs to %4").arg(places[i].what).arg(places[i].x).arg(places[i].y)
                         .arg(onGame ? "the game's window" : "window " + m.captured(1));
    }
    check("the corners pass the pointer on to what lies below, the circle keeps it", wrong);
}

/// Between black and the desktop's colour, as an antialiased edge over the
/// desktop blends them: every channel the same fraction of the desktop's.
static bool blendsDesktopWithBlack(QRgb c, QPoint p)
{
    const QRgb d = desktopAt(p);
    const double k = qGreen(c) / double(qGreen(d));
    return k > 0 && k < 1 && qAbs(qRed(c) - k * qRed(d)) <= 3 && qAbs(qBlue(c) - k * qBlue(d)) <= 3;
}

/// Smooth all round: in each of the eight octants, the pixels within 3 of
/// the rim that blend the desktop with black number at least half the arc's
/// length (an antialiased rim has more than its length). A rim cut at whole
/// pixels goes from black to the desktop at once, and has next to none.
static Judge rimBlends(const Window &w)
{
    return [w](const QImage &img) {
        const QPointF centre = QRectF(w.square).center();
        const double r = windowSize / 2.0 * w.scale;
        std::array<int, 8> blended{};
        for (int y = qFloor(centre.y() - r - 4); y <= qCeil(centre.y() + r + 4); ++y)
            for (int x = qFloor(centre.x() - r - 4); x <= qCeil(centre.x() + r + 4); ++x) {
                const double dx = x + 0.5 - centre.x(), dy = centre.y() - (y + 0.5);
                if (qAbs(std::hypot(dx, dy) - r) > 3 || underPointer(x, y) || !blendsDesktopWithBlack(pixelAt(img, {x, y}), {x, y}))
                    continue;
                const double deg = qRadiansToDegrees(std::atan2(dy, dx));
                ++blended[static_cast<size_t>(std::fmod(deg + 360, 360) / 45) % 8];
            }
        QStringList wrong;
        const int needed = qCeil(r * std::numbers::pi / 8);
        for (int octant = 0; octant < 8; ++octant)
            if (blended[octant] < needed)
                wrong << QString("between %1 and %2 degrees only %3 pixels of the rim blend the desktop with black, "
                                 "fewer than %4")
                             .arg(octant * 45)
                             .arg(octant * 45 + 45)
                             .arg(blended[octant])
                             .arg(needed);
        return wrong;
    };
}

void checkRimBlends(Play &p)
{
    check("the rim blends the desktop with black all round", awaitScreen(p.game, rimBlends(p.w)));
}

/// Two pixels inside the circle the face, two pixels outside it the desktop,
/// all round: a shape grown past the circle would show the window's
/// see-through pixels there, black where nothing composites them.
static Judge rimCut(const Window &w)
{
    return [w](const QImage &img) {
        const QPointF centre = QRectF(w.square).center();
        const double r = windowSize / 2.0 * w.scale;
        QStringList wrong;
        for (int deg = 0; deg < 360; deg += 15) {
            const double a = qDegreesToRadians(double(deg));
            const auto at = [&](double d) {
                return QPoint(qFloor(centre.x() + d * std::cos(a)), qFloor(centre.y() - d * std::sin(a)));
            };
            const QPoint inside = at(r - 2), outside = at(r + 2);
            if (const QRgb got = pixelAt(img, inside); got != black)
                wrong << QString("at %1 degrees two pixels inside the rim, %2, is %3, not the face's black")
                             .arg(deg)
                             .arg(str(inside), str(got));
            if (const QRgb got = pixelAt(img, outside); !isDesktop(got, outside))
                wrong << QString("at %1 degrees two pixels outside the rim, %2, is %3, not the desktop's %4")
                             .arg(deg)
                             .arg(str(outside), str(got), str(desktopAt(outside)));
        }
        return wrong;
    };
}

void checkHardRim(Play &p)
{
    check("the window is cut at the circle, the desktop showing right outside it", awaitScreen(p.game, rimCut(p.w)));
}

/// Weston 14 and later follow a pointer that jumps onto an X window with a
/// relative motion and no absolute one, and Xwayland (24) moves the X pointer
/// by that motion once more at the next press: the press lands the jump's
/// length past the point, for any X program. Weston 10 sends both; X agrees.
/// Recognised here on the window's see-through corner, where a press reaches
/// no control; everywhere else, moveTo's last one-pixel step puts X right.
void checkXwaylandPointer(Play &p)
{
    const QString xdisplay = p.session.gameEnv.value("DISPLAY");
    const QPoint from = pointer;
    const QPoint corner = p.w.at(3, 3);
    if (!input(jumpTo(corner) + shortPause + QStringList{"mousedown", "1"} + shortPause, corner))
        return;
    const Ran where = run({"env", "DISPLAY=" + xdisplay, "xdotool", "getmouselocation", "--shell"});
    if (!input(QStringList{"mouseup", "1"} + shortPause + moveTo(park), park) || !where.ok) {
        fail("xdotool getmouselocation on weston's X server: " + where.why);
        return;
    }
    static const QRegularExpression re(R"(X=(-?\d+)\s+Y=(-?\d+))");
    const auto m = re.match(QString::fromUtf8(where.out));
    const QPoint x = m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    const QPoint past(std::clamp(2 * corner.x() - from.x(), 0, screenW - 1),
                      std::clamp(2 * corner.y() - from.y(), 0, screenH - 1));
    if (x == corner)
        pass("pressed after a jump, X has the pointer where weston has it, at " + str(corner));
    else if (x == past)
        pass("pressed after a jump from " + str(from) + " to " + str(corner) + ", X has the pointer at " + str(x) +
             ", the jump's length past it: the fault of weston's Xwayland (weston 14 and later), met by every motion's last one-pixel step");
    else
        fail("pressed after a jump to " + str(corner) + ", X has the pointer at " + str(x) +
             (m.hasMatch() ? QString() : " (xdotool said: " + QString::fromUtf8(where.out).trimmed() + ")"));
}

/// Round: outside the circle the desktop shows, inside it the black face.
/// The diagonal pairs straddle the rim at 45 degrees (radius 209 outside, 192
/// inside), where a square or a rounded rectangle would differ. Round the
/// window's square too nothing darkens the desktop, as a shadow the size of
/// the square would (not above it, where some window managers put a title bar).
void checkRound(Play &p)
{
    std::vector<Spot> spots{
        {3, 3, "top-left corner", desktopColour},
        {396, 3, "top-right corner", desktopColour},
        {3, 396, "bottom-left corner", desktopColour},
        {396, 396, "bottom-right corner", desktopColour},
        {52, 52, "outside the rim, top-left", desktopColour},
        {347, 52, "outside the rim, top-right", desktopColour},
        {52, 347, "outside the rim, bottom-left", desktopColour},
        {347, 347, "outside the rim, bottom-right", desktopColour},
        {5, 200, "face, left edge", black},
        {394, 200, "face, right edge", black},
        {200, 5, "face, top edge", black},
        {200, 394, "face, bottom edge", black},
        {64, 64, "face inside the rim, top-left", black},
        {335, 64, "face inside the rim, top-right", black},
        {64, 335, "face inside the rim, bottom-left", black},
        {335, 335, "face inside the rim, bottom-right", black},
    };
    // Beside the square only where that is on the screen: a compositor may
    // open the window in a corner of it (weston 14's Xwayland does).
    for (const Spot &s : std::initializer_list<Spot>{{-8, 200, "left of the window", desktopColour},
                                                     {407, 200, "right of the window", desktopColour},
                                                     {200, 407, "below the window", desktopColour},
                                                     {-6, 405, "off the bottom-left corner", desktopColour},
                                                     {405, 405, "off the bottom-right corner", desktopColour}})
        if (QRect(0, 0, screenW, screenH).contains(p.w.at(s.x, s.y)))
            spots.push_back(s);
    check("the window is round", awaitScreen(p.game, colours(p.w, spots)));
}

/// Drags the face with the left button, then with the right, each time by
/// some 100 x 60 pixels, and finds the window moved exactly as far. The
/// pointer then goes on with the button up, and the window stays. The first
/// drag is the first the game sees: openbox once moved a window it had just
/// framed by the window's own position.
void checkDrag(Play &p)
{
    struct Button {
        const char *number, *name;
        bool drags;
    };
    for (const Button &b : {Button{"1", "left", true}, Button{"3", "right", p.expected.rightButtonDrags}}) {
        const Window &w = p.w;
        // Whichever way keeps the window, and the pointer going on, on the screen.
        const QPoint by(w.square.right() + 150 < screenW ? 100 : -100, w.square.bottom() + 90 < screenH ? 60 : -60);
        const QPoint from = w.at(40, 140); // the face, and nothing over it
        parkAwayFrom(w.square.translated(by));
        // Held a while at both ends, as a hand would: where the window system
        // moves the window, the game has to ask it to before the button is up,
        // which a game built with the sanitizers on a loaded machine does late.
        const QStringList hold{"sleep", "0.6"};
        QStringList steps = moveTo(from) + shortPause + QStringList{"mousedown", b.number} + hold;
        for (int i = 1; i <= 4; ++i)
            steps += jumpTo(from + by * i / 4) + shortPause; // the button held: on the window already
        steps += hold + QStringList{"mouseup", b.number} + shortPause;
        for (int i = 1; i <= 2; ++i)
            steps += jumpTo(from + by + by * i / 4) + shortPause; // half as far again, the button up
        steps += hold + moveTo(park);
        if (!input(steps, park))
            return;

        // Qt places a window that the game moves itself in whole pixels of
        // its own, which at a fractional scale are not the screen's.
        const int slack = p.w.scale == std::floor(p.w.scale) ? 0 : 1;
        const QPoint expected = w.square.topLeft() + (b.drags ? by : QPoint());
        Window moved = w;
        const QString what = b.drags ? QString("a drag of the face with the %1 button by %2 moves the window by as much, "
                                               "and no further once the button is up")
                                           .arg(b.name, str(by))
                                     : QString("a drag of the face with the %1 button leaves the window where it is")
                                           .arg(b.name);
        check(what, awaitScreen(p.game, [&](const QImage &img) {
                  QStringList wrong;
                  moved.square = findFace(img, w.square.width(), wrong);
                  const QPoint off = moved.square.topLeft() - expected;
                  if (wrong.isEmpty() && (std::abs(off.x()) > slack || std::abs(off.y()) > slack))
                      wrong << "the window is at " + str(moved.square.topLeft()) + ", expected " + str(expected) +
                                   " (it was at " + str(w.square.topLeft()) + ")";
                  return wrong;
              }));
        if (!moved.square.isValid())
            return;
        p.w = moved;
    }
}

namespace {

/// Whether the version that `program --version` prints is at most `upTo`
/// (major.minor); any version is, where that is empty.
bool versionUpTo(const QString &program, const QString &upTo)
{
    if (upTo.isEmpty())
        return true;
    static const QRegularExpression version(R"((\d+)\.(\d+))");
    const Ran said = run({program, "--version"});
    const auto m = version.match(QString::fromUtf8(said.out));
    const auto limit = version.match(upTo);
    if (!m.hasMatch() || !limit.hasMatch())
        return false;
    const std::pair got(m.captured(1).toInt(), m.captured(2).toInt());
    return got <= std::pair(limit.captured(1).toInt(), limit.captured(2).toInt());
}

} // namespace

std::optional<QImage> startBelow(Session &session, Child &below)
{
    if (!session.start(below, PLOKKO_BELOW))
        return std::nullopt;
    const auto deadline = Clock::now() + startPatience;
    while (!below.output(100).contains("shown\n"))
        if (!below.running() || Clock::now() >= deadline) {
            fail("the test's own window never showed; it said:\n" + QString::fromUtf8(below.output()));
            return std::nullopt;
        }
    // Where the desktop shows a picture, the window hides it in the desktop's colour.
    const QImage seen = backdrop;
    backdrop = QImage();
    const QStringList wrong = awaitScreen(below, desktopShows);
    check("a window of the test's own covers the desktop in its colour", wrong);
    if (!wrong.isEmpty())
        return std::nullopt;
    return seen;
}

/// A click on a corner of the window, outside the face, reaches the window
/// below: the test's own, which says where it was pressed and goes.
void checkClicksReachBelow(Play &p)
{
    const QPoint corner = p.w.at(3, 3);
    const char *upTo = p.expected.cornersKeepClicksUpTo;
    const QString program = p.session.desktop.needs.value(0);
    const bool kept = upTo && versionUpTo(program, upTo);
    if (!input(moveTo(corner) + shortPause + clickNow + shortPause + moveTo(park), park))
        return;
    static const QRegularExpression pressed(R"(pressed (\w+) at (-?\d+),(-?\d+))");
    QRegularExpressionMatch m;
    const auto deadline = Clock::now() + (kept ? 2s : std::chrono::seconds(screenPatience));
    while (!(m = pressed.match(QString::fromUtf8(p.below.output(100)))).hasMatch() && p.below.running() &&
           Clock::now() < deadline) {
    }
    if (kept) {
        const QString which = *upTo ? QString("%1 up to %2").arg(program, upTo) : program;
        if (m.hasMatch())
            fail("a click on the window's top-left corner reached the window below, where " + which +
                 " keeps it: this one does better than its row of expectations says");
        else
            pass("a click on the window's top-left corner stays on the game's side, as " + which + " keeps it");
        p.below.stop();
    } else if (!m.hasMatch()) {
        fail("a click on the window's top-left corner, at " + str(corner) + ", never reached the window below");
        p.below.stop();
    } else {
        const QPoint at(m.captured(2).toInt(), m.captured(3).toInt());
        const QPoint off = at - corner;
        if (m.captured(1) == "left" && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
            pass("a click on the window's top-left corner reaches the window below, at " + str(at));
        else if (m.captured(1) == "left" && upTo)
            // Beyond the versions that keep the click (weston 14's Xwayland),
            // the window below says 0,0 wherever it was pressed: not yet known why.
            skip("a click on the window's top-left corner reaches the window below, which " + program +
                 " tells it came at " + str(at) + ": where it lands is not judged there");
        else
            fail("a click on the window's top-left corner, at " + str(corner) + ", reached the window below as a " +
                 m.captured(1) + " press at " + str(at));
        if (!p.below.waitForEnd(3000))
            p.below.stop();
    }
    backdrop = p.desktopSeen;
}

/// The game draws on the CPU and hands the window system shared memory:
/// Mesa's GL stack (its EGL and GLX vendors, drivers and the compiler they
/// bring, 50 MB and half the start-up) has no business in it. Asked once every
/// window has been shown.
void checkNoGlStack(Play &p)
{
    if (p.expected.glStackUnknowable) {
        skip(QString("whether the game has mapped a GL stack cannot be told on the %1 desktop: %2")
                 .arg(p.session.desktop.name, p.expected.glStackUnknowable));
        return;
    }
    static const QRegularExpression mesa(R"((_mesa\.so|libglapi\.so|_dri\.so|libgallium|libLLVM))");
    QFile maps(QString("/proc/%1/maps").arg(p.game.pid()));
    if (!maps.open(QIODevice::ReadOnly)) {
        fail("cannot read " + maps.fileName());
        return;
    }
    QStringList mapped;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
        if (file.contains(mesa) && !mapped.contains(file))
            mapped << file;
    }
    check("the game has mapped no GL stack", mapped.isEmpty() ? QStringList() : QStringList{mapped.join(", ")});
}

} // namespace e2e
