// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowshape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>

#include <windows.h>

#include <vector>

#include "region.h"
#include "watcher.h"

namespace {

/// The rectangles of a region of GDI's.
QRegion fromGdi(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0)
        return {};
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD)); // RGNDATA's alignment
    auto *data = reinterpret_cast<RGNDATA *>(buffer.data());
    if (GetRegionData(region, size, data) == 0)
        return {};
    const auto *rects = reinterpret_cast<const RECT *>(data->Buffer);
    QRegion out;
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        out += QRect(QPoint(rects[i].left, rects[i].top), QPoint(rects[i].right - 1, rects[i].bottom - 1));
    return out;
}

/// A region of GDI's with the rectangles of `region`.
HRGN toGdi(const QRegion &region)
{
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const QRect &r : region) {
        HRGN part = CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        CombineRgn(out, out, part, RGN_OR);
        DeleteObject(part);
    }
    return out;
}

/// Keeps a window's region as Windows shows it.
///
/// Windows composites every window (always since Windows 8), and Qt gives a
/// frameless see-through window per-pixel alpha (a layered window), so the
/// painted face gives the look, antialiased, and its transparent corners let
/// the mouse through to whatever lies below. The window region, which cuts
/// look and mouse alike at whole pixels, is the region grown just enough to
/// hold the painted rim whole, in the window's own device pixels. Qt's mask
/// would be the region itself and cut the rim, so Qt keeps none here; a
/// native window made anew, or moved to a screen of another scale, is given
/// the region again. Wine shapes such a window after its painted pixels, and
/// the region, on an X server that does not composite.
///
/// On a platform that is not Windows' own (Qt's offscreen one in the tests)
/// there is no native window, and the region is Qt's mask.
class WindowShape : public QObject {
public:
    explicit WindowShape(QWidget &window) : QObject(&window), window(window) { window.installEventFilter(this); }

    void setRegion(const QRegion &r)
    {
        region = r;
        if (!onWindows()) {
            window.setMask(region);
            return;
        }
        window.clearMask();
        reshape();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window
            && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange
                || event->type() == QEvent::ScreenChangeInternal))
            reshape();
        return QObject::eventFilter(watched, event);
    }

private:
    static bool onWindows() { return QGuiApplication::platformName() == QLatin1String("windows"); }

    void reshape()
    {
        const WId id = window.internalWinId();
        if (!onWindows() || !id)
            return;
        const qreal scale = window.devicePixelRatioF();
        const QRegion pixels = platform::grown(platform::scaledRegion(region, scale), platform::rimWidth(scale))
            & QRect(QPoint(), window.size() * scale);
        HRGN native = toGdi(pixels);
        if (!::SetWindowRgn(reinterpret_cast<HWND>(id), native, TRUE))
            DeleteObject(native); // the window took it over otherwise
    }

    QWidget &window;
    QRegion region;
};

} // namespace

void SetWindowRgn(QWidget &window, HRGN region, bool redraw)
{
    const QRegion rects = fromGdi(region);
    DeleteObject(region); // taken over, as Win32's SetWindowRgn takes it
    platform::watcherOf<WindowShape>(window).setRegion(rects);
    if (redraw)
        window.update();
}
