// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game as the screen shows it. Compositors place windows where they
// like, so the game's window is found by its black face, the same way on
// every desktop.
#include "checks.h"
#include "report.h"

namespace e2e {

QRect findFace(const QImage &img, int side, QStringList &wrong)
{
    const QRect b = boundsOf(img, black);
    if (b.isEmpty()) {
        wrong << "nothing black on the screen";
        return {};
    }
    if (b.width() < side - 3 || b.width() > side || b.height() < side - 3 || b.height() > side) {
        wrong << "the black pixels span " + str(b) + ", not a face " + QString::number(side) + " wide";
        return {};
    }
    return QRect((b.left() + b.right() + 1 - side) / 2, (b.top() + b.bottom() + 1 - side) / 2, side, side);
}

Judge colours(const Window &w, const std::vector<Spot> &spots)
{
    return [w, spots](const QImage &img) {
        QStringList wrong;
        for (const Spot &s : spots) {
            const QPoint p = w.at(s.x, s.y);
            const QRgb got = pixelAt(img, p);
            const bool right = s.colour == desktopColour ? showsDesktop(got, p, w.shadowed) : got == s.colour;
            if (!right)
                wrong << QString("%1 at window (%2,%3) is %4, expected %5%6")
                             .arg(s.what)
                             .arg(s.x)
                             .arg(s.y)
                             .arg(qAlpha(got) ? str(got) : "off the screen",
                                  s.colour == desktopColour ? "the desktop's " + str(desktopAt(p)) : str(s.colour),
                                  w.shadowed && s.colour == desktopColour ? " or it darkened by a shadow" : "");
        }
        return wrong;
    };
}

QRect frameOf(const QImage &img)
{
    return boundsOf(img, boxFrame, 24);
}

} // namespace e2e
