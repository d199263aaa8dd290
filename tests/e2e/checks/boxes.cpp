// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's boxes: each button opens its box, one even line for a border,
// and one click on the box's control closes it; an open box stays on top;
// and the X button with "Ja" ends the game well.
#include "checks.h"
#include "input.h"
#include "report.h"

#include <QtMath>

#include <array>

namespace e2e {

namespace {

/// One of the game's boxes: its size and the control that closes it, in the
/// game's own pixels.
struct BoxKind {
    const char *name;
    QSize size;
    QPoint close;      // the centre of the control that closes it
    const char *label; // that control's text
};

constexpr int infoBoxW = 298, infoBoxH = 172; // in the game's own pixels
const BoxKind helpBox{"help box", {408, 275}, {204, 260}, "OK"};
const BoxKind infoBox{"info box", {infoBoxW, infoBoxH}, {156, 156}, "OK"};
const BoxKind confirmation{"confirmation", {154, 78}, {104, 49}, "Nein"};
constexpr QPoint yes(40, 49); // the confirmation's "Ja"

/// How many pixels of the frame's grey lie inward from the middle of each
/// side: top, bottom, left, right.
std::array<int, 4> frameLines(const QImage &img, const QRect &frame)
{
    const auto depth = [&](QPoint p, QPoint step) {
        int n = 0;
        for (; n < 8 && pixelAt(img, p) == boxFrame; ++n)
            p += step;
        return n;
    };
    const QPoint c = frame.center();
    return {depth({c.x(), frame.top()}, {0, 1}), depth({c.x(), frame.bottom()}, {0, -1}),
            depth({frame.left(), c.y()}, {1, 0}), depth({frame.right(), c.y()}, {-1, 0})};
}

/// Clicks `at` and waits for the box to show, its border one even line, and
/// centred over the game where the desktop opens it so; returns its frame.
std::optional<QRect> clickForBox(Play &p, QPoint at, const BoxKind &box, const QString &what)
{
    const Window &w = p.w;
    const bool centred = p.expected.opensCentred;
    if (!clickAt(p, at, shortPause))
        return std::nullopt;
    const QSize size(qRound(box.size.width() * w.scale), qRound(box.size.height() * w.scale));
    QRect frame;
    const QStringList wrong = awaitScreen(p.game, [&](const QImage &img) -> QStringList {
        frame = frameOf(img);
        if (frame.isEmpty())
            return {"no box frame on the screen"};
        if (std::abs(frame.width() - size.width()) > 2 || std::abs(frame.height() - size.height()) > 2)
            return {"the frame spans " + str(frame) + ", not the " + box.name + "'s " +
                    QString("%1 x %2").arg(size.width()).arg(size.height())};
        if (const auto [t, b, l, r] = frameLines(img, frame); t != b || t != l || t != r || t > qCeil(w.scale))
            return {QString("the frame's lines are %1, %2, %3 and %4 pixels wide (top, bottom, left, right)")
                        .arg(t)
                        .arg(b)
                        .arg(l)
                        .arg(r)};
        const QPoint off = frame.center() - w.square.center();
        if (centred && (std::abs(off.x()) > 2 || std::abs(off.y()) > 2))
            return {"the box opens at " + str(frame.topLeft()) + ", its centre " + str(off) +
                    " from the game's at " + str(w.square.topLeft())};
        return {};
    });
    check(what + (wrong.isEmpty() && centred ? ", centred over the game at " + str(frame.topLeft()) : ""), wrong);
    return wrong.isEmpty() ? std::optional(frame) : std::nullopt;
}

/// Clicks once on `control` of the box in `frame` and waits for it to go.
bool clickToClose(Play &p, const QRect &frame, QPoint control, const QString &what)
{
    const QPoint at = frame.topLeft() + QPoint(qRound(control.x() * p.w.scale), qRound(control.y() * p.w.scale));
    if (!clickAt(p, at, shortPause))
        return false;
    QStringList stays = awaitScreen(
        p.game,
        [](const QImage &img) -> QStringList {
            const QRect left = frameOf(img);
            return left.isEmpty() ? QStringList() : QStringList{"its frame still spans " + str(left)};
        },
        closePatience);
    if (!stays.isEmpty())
        stays.prepend(QString("one click at %1 left the box open for %2 s")
                          .arg(str(at))
                          .arg(std::chrono::seconds(closePatience).count()));
    check(what, stays);
    return stays.isEmpty();
}

} // namespace

/// The info box opens, and a single click on its OK closes it.
void checkInfoBox(Play &p)
{
    if (const QRect stray = frameOf(grabScreen()); !stray.isEmpty()) {
        fail("before the box opens, pixels of its frame's colour span " + str(stray) + ": cannot tell the box");
        return;
    }
    if (const std::optional<QRect> frame =
            clickForBox(p, p.w.at(28, 214), infoBox, "a click on the info button opens the info box"))
        clickToClose(p, *frame, infoBox.close, "one click on OK closes the info box");
}

/// Wherever the window system stacks the game on a click, the open box comes
/// back above it, and one click on its OK still closes it. A tap on the game
/// while the box is open does nothing.
void checkBoxStaysOnTop(Play &p)
{
    const Window &w = p.w;
    const std::optional<QRect> frame = clickForBox(p, w.at(28, 214), infoBox, "the info box opens again");
    if (!frame)
        return;
    // The bare face beside, above or below the box, or the mascot; by touch
    // an empty bucket below the box, which must stay empty.
    std::vector<QPoint> spots{w.at(40, 140), w.at(200, 12), w.at(200, 392), w.at(350, 250)};
    const QPoint emptyBucketBelow(178, 301); // bucket 3,6, which no tap before has touched
    if (p.expected.touch)
        spots.insert(spots.begin(), w.at(emptyBucketBelow.x(), emptyBucketBelow.y()));
    std::optional<QPoint> onGame;
    for (const QPoint at : spots)
        if (!frame->adjusted(-4, -4, 4, 4).contains(at) && QRect(0, 0, screenW, screenH).contains(at)) {
            onGame = at;
            break;
        }
    if (!onGame) {
        fail("the info box covers every spot of the game the test would click");
        return;
    }
    // Long enough for a compositor to raise the game and for the box to come back.
    if (!clickAt(p, *onGame, {"sleep", "0.5"}))
        return;
    QRect back;
    check("after a click on the game at " + str(*onGame) + " the info box shows on top",
          awaitScreen(
              p.game,
              [&](const QImage &img) -> QStringList {
                  back = frameOf(img);
                  if (back.size() != frame->size())
                      return {"the box's frame spans " + (back.isEmpty() ? QString("nothing") : str(back)) +
                              ", it spanned " + str(*frame)};
                  return {};
              },
              closePatience));
    if (back.size() == frame->size() && clickToClose(p, back, infoBox.close, "then one click on its OK closes it") &&
        p.expected.touch && *onGame == w.at(emptyBucketBelow.x(), emptyBucketBelow.y()))
        check("the bucket tapped while the box was open is still empty",
              awaitScreen(p.game, colours(w, {{emptyBucketBelow.x(), emptyBucketBelow.y(), "bucket 3,6", emptyBucket}})));
}

/// Each of the four buttons opens its box; each box closes with one click.
void checkButtons(Play &p)
{
    const struct {
        const char *button;
        QPoint at; // its centre in the game's pixels
        const BoxKind &box;
    } buttons[] = {
        {"?", {28, 184}, helpBox},
        {"i", {28, 214}, infoBox},
        {"N", {58, 214}, confirmation},
        {"X", {58, 184}, confirmation},
    };
    for (const auto &b : buttons)
        if (const std::optional<QRect> frame = clickForBox(p, p.w.at(b.at.x(), b.at.y()), b.box,
                                                           QString("the %1 button opens the %2").arg(b.button, b.box.name)))
            clickToClose(p, *frame, b.box.close, QString("one click on its %1 closes it").arg(b.box.label));
}

/// The X button, then "Ja": the game ends, and well.
void checkQuit(Play &p)
{
    const std::optional<QRect> frame =
        clickForBox(p, p.w.at(58, 184), confirmation, "the X button opens the confirmation once more");
    if (!frame)
        return;
    const QPoint at = frame->topLeft() + QPoint(qRound(yes.x() * p.w.scale), qRound(yes.y() * p.w.scale));
    if (!clickAt(p, at, shortPause))
        return;
    if (!p.game.waitForEnd(std::chrono::milliseconds(closePatience).count()))
        fail(QString("after a click on Ja at %1 %2 still runs, %3")
                 .arg(str(at), p.game.name,
                      frameOf(grabScreen()).isEmpty() ? "the box gone" : "the box still on the screen"));
    else if (!p.game.succeeded())
        fail("after a click on Ja " + p.game.name + " ended with " + p.game.ending());
    else
        pass("a click on Ja ends " + p.game.name + " with exit status 0");
}

} // namespace e2e
