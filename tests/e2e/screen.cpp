// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"

#include "child.h"
#include "input.h"
#include "report.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <vector>

namespace e2e {

int screenW = 1024, screenH = 768;
QString shotPrefix;
QImage backdrop;

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // boundsOf reads the scan lines as QRgb, so every grab must have 32 bits a pixel. The null
    // image, without a screen, is one that awaitScreen reports.
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

bool underPointer(int x, int y)
{
    // With the pointer at (100, 100) this covers 98 to 131 on both axes.
    return QRect(pointer - QPoint(2, 2), QSize(34, 34)).contains(x, y);
}

QRgb pixelAt(const QImage &img, QPoint p)
{
    // The forced alpha lets a pixel compare equal to the opaque qRgb constants, which the
    // transparent value off the image never does.
    return img.valid(p) ? img.pixel(p) | 0xff000000u : qRgba(0, 0, 0, 0);
}

QRect boundsOf(const QImage &img, QRgb colour, int minRun)
{
    const int w = img.width(), h = img.height();
    std::vector<char> hit(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            hit[static_cast<size_t>(y) * w + x] = (line[x] | 0xff000000u) == colour && !underPointer(x, y);
    }
    const auto isHit = [&](QPoint p) { return hit[static_cast<size_t>(p.y()) * w + p.x()] != 0; };
    QRect box;
    // Walks each line run by run: k stops at the first miss, and the next run is sought after it.
    // With minRun 8, hits at 10 to 17 leave k at 18 and count; hits at 10 to 16 do not.
    const auto scan = [&](int lines, int length, auto point) {
        for (int i = 0; i < lines; ++i)
            for (int j = 0, k = 0; j < length; j = k + 1) {
                for (k = j; k < length && isHit(point(i, k)); ++k) {
                }
                if (k - j >= minRun)
                    box |= QRect(point(i, j), point(i, k - 1));
            }
    };
    scan(h, w, [](int y, int x) { return QPoint(x, y); });
    // A vertical line one pixel wide gives only runs of 1 along the rows, so longer runs are
    // sought down the columns too. With minRun 1 the rows have already found every hit.
    if (minRun > 1)
        scan(w, h, [](int x, int y) { return QPoint(x, y); });
    return box;
}

QStringList awaitScreen(Child &watch, const Judge &judge, std::chrono::milliseconds patience)
{
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const QImage img = grabScreen();
        // The judge never sees a null image. It is asked before time or `watch` is looked at, so a
        // good grab passes even if the child has just ended.
        QStringList wrong = img.isNull() ? QStringList{"the screen could not be grabbed"} : judge(img);
        if (wrong.isEmpty())
            return wrong;
        if (!watch.running())
            wrong << watch.name + " ended: " + watch.ending();
        else if (Clock::now() < deadline) {
            QThread::msleep(50);
            continue;
        }
        // Counts across all calls, so that a later failure does not overwrite an earlier picture.
        static int shots = 0;
        const QString file = QString("%1-%2.png").arg(shotPrefix).arg(++shots);
        if (img.save(file))
            wrong.last() += " (the screen is saved as " + QFileInfo(file).absoluteFilePath() + ")";
        return wrong;
    }
}

QRgb desktopAt(QPoint p)
{
    return backdrop.isNull() ? desktopColour : pixelAt(backdrop, p);
}

bool isDesktop(QRgb got, QPoint p)
{
    const QRgb d = desktopAt(p);
    if (backdrop.isNull())
        return got == d;
    return qAbs(qRed(got) - qRed(d)) <= 2 && qAbs(qGreen(got) - qGreen(d)) <= 2 && qAbs(qBlue(got) - qBlue(d)) <= 2;
}

bool showsDesktop(QRgb got, QPoint p, bool shadowed)
{
    if (isDesktop(got, p))
        return true;
    const QRgb d = desktopAt(p);
    // Below a third of the desktop's green it is too dark for a shadow: for desktopColour, under
    // 59.
    if (!shadowed || qGreen(got) < qGreen(d) / 3)
        return false;
    // Green sets the factor that red and blue must follow. Over desktopColour (60, 179, 113), a
    // pixel (30, 90, 57) gives k of about 0.503, which expects 30.2 and 56.8, so it passes.
    const double k = qGreen(got) / double(qGreen(d));
    return qAbs(qRed(got) - k * qRed(d)) <= 2 && qAbs(qBlue(got) - k * qBlue(d)) <= 2;
}

QStringList desktopShows(const QImage &img)
{
    // On 1024 x 768 this samples x from 8 to 1016 and y from 8 to 728. The first mismatch ends it,
    // so at most one entry comes back.
    for (int y = 8; y < screenH; y += 48)
        for (int x = 8; x < screenW; x += 48)
            if (!underPointer(x, y) && !isDesktop(pixelAt(img, {x, y}), {x, y}))
                return {"the screen at " + str(QPoint(x, y)) + " is " + str(pixelAt(img, {x, y})) +
                        ", not the desktop's " + str(desktopAt({x, y}))};
    return {};
}

/// The pointer's sprite is left out: where it hangs in the corner it waits
/// in, the picture comes from the other corner.
QStringList takeBackdrop(Child &server)
{
    QImage last;
    const QStringList wrong = awaitScreen(
        server,
        [&](const QImage &img) -> QStringList {
            const QPoint away(screenW * 3 / 4, screenH / 4);
            // A screen not yet drawn stands still as well, so stillness alone would accept it.
            if (pixelAt(img, away) == black)
                return {"the screen at " + str(away) + " is still black"};
            // `last` starts null, so it takes two equal grabs in a row to pass.
            const bool still = img == last;
            last = img;
            return still ? QStringList() : QStringList{"the screen still changes"};
        },
        startPatience);
    if (!wrong.isEmpty())
        return wrong;
    const QPoint corner(screenW - 1, screenH - 1);
    const auto settled = [&] {
        // Leaves time for the pointer's move to reach the picture before the grab.
        QThread::msleep(300);
        return grabScreen();
    };
    if (!input(moveTo(corner), corner))
        return {"the pointer could not be moved"};
    QImage picture = settled();
    if (!input(moveTo({0, 0}), {0, 0}))
        return {"the pointer could not be moved"};
    const QImage other = settled();
    // underPointer reads this global: it must name the corner of the first grab while the loop
    // picks the pixels to replace. On 1024 x 768 those are the 3 x 3 from (1021, 765).
    pointer = corner;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (underPointer(x, y))
                picture.setPixel(x, y, other.pixel(x, y));
    backdrop = picture;
    return input(moveTo(park), park) ? QStringList() : QStringList{"the pointer could not be moved"};
}

} // namespace e2e
