// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading the screen: the Xvfb's, through this process's own connection to
// it. Every desktop shows its picture there: a nested compositor's window
// covers the Xvfb's screen one to one, so its picture is the compositor's
// output. Checks are judges of one grab, asked again until they find nothing
// wrong or time runs out.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <chrono>
#include <functional>

namespace e2e {

class Child;

/// The Xvfb's screen; taller where the window would not fit.
extern int screenW, screenH;

constexpr QRgb desktopColour = qRgb(60, 179, 113); // #3cb371: nothing in the game is this green
constexpr QRgb black = qRgb(0, 0, 0);
// The scale probe's window (scaleprobe.cpp): that colour, as many of Qt's
// pixels wide; nothing else on a desktop is this magenta.
constexpr QRgb probeColour = qRgb(255, 0, 255);
constexpr int probeSide = 100;

constexpr auto screenPatience = std::chrono::seconds(15); // the screen to show what a check expects

QImage grabScreen();

/// Whether (x, y) may lie under the pointer's sprite, which a compositor draws
/// into its picture: it hangs from the hotspot, 32 x 32 at most, with a little
/// slack for the hotspot's offset.
bool underPointer(int x, int y);

/// The pixel at p, opaque; fully transparent off the image.
QRgb pixelAt(const QImage &img, QPoint p);

/// The bounding box of the pixels of one colour, but for the pointer's; with
/// minRun, of only those in straight lines at least that long.
QRect boundsOf(const QImage &img, QRgb colour, int minRun = 1);

/// What is wrong with one grab of the screen; nothing once it is as expected.
using Judge = std::function<QStringList(const QImage &)>;

/// Failed grabs are saved as <shotPrefix>-<n>.png.
extern QString shotPrefix;

/// Grabs the screen until the judge finds nothing wrong, time runs out or
/// `watch` ends; returns what was wrong with the last grab, which is saved.
QStringList awaitScreen(Child &watch, const Judge &judge, std::chrono::milliseconds patience = screenPatience);

/// The screen before the game started, where the desktop is not one colour.
extern QImage backdrop;

/// What the desktop shows at p: its colour, or the backdrop there.
QRgb desktopAt(QPoint p);

/// Whether a pixel is the desktop's: exactly its colour, or within a step
/// of the backdrop, which a compositor may dither anew.
bool isDesktop(QRgb got, QPoint p);

/// The desktop at p, or where a shadow lies under the window, that colour
/// darkened: the same hue, every channel scaled alike.
bool showsDesktop(QRgb got, QPoint p, bool shadowed);

/// The desktop's colour all over the screen: a grid of samples.
QStringList desktopShows(const QImage &img);

/// Waits until a desktop that is not one colour is drawn and stands still,
/// and keeps it as the backdrop.
QStringList takeBackdrop(Child &server);

} // namespace e2e
