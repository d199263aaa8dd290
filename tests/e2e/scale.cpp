// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether a desktop gives a program of Qt's the scale it was asked for: a
// compositor may ignore its --scale (KWin 6 nested does), and Qt may be told
// another scale than the one set for it. The scale probe's window is
// measured on the screen, where every desktop shows its picture.
#include "desktop.h"
#include "report.h"
#include "screen.h"

#include <QRegularExpression>

#include <cstdlib>

namespace e2e {

bool Session::showsAtScale()
{
    const double asked = scale.isEmpty() ? 1.0 : scale.toDouble();
    const int side = qRound(probeSide * asked);
    const QString by = desktop.scalesItself ? QString("the compositor's own") : QString("Qt's own (QT_SCALE_FACTOR)");
    Child probe("scale probe");
    if (!start(probe, PLOKKO_SCALE_PROBE))
        return false;
    // Edges that fall between pixels are blended with the desktop.
    QStringList wrong = awaitScreen(probe, [&](const QImage &img) -> QStringList {
        const QRect seen = boundsOf(img, probeColour, 8);
        if (seen.isEmpty())
            return {"the scale probe's window is not on the screen"};
        if (std::abs(seen.width() - side) > 2 || std::abs(seen.height() - side) > 2)
            return {QString("the scale probe's window, %1 x %1 of Qt's pixels, is %2 x %3 on the screen: scale %4")
                        .arg(probeSide)
                        .arg(seen.width())
                        .arg(seen.height())
                        .arg(seen.width() / double(probeSide), 0, 'g', 3)};
        return {};
    });
    static const QRegularExpression ratio(R"(device pixel ratio (\S+))");
    const QRegularExpressionMatch told = ratio.match(QString::fromUtf8(probe.output()));
    check(QString("the %1 desktop shows a program of Qt's at scale %2, %3 (Qt's device pixel ratio there: %4)")
              .arg(desktop.name)
              .arg(asked)
              .arg(by, told.hasMatch() ? told.captured(1) : QString("none, never shown")),
          wrong);
    probe.stop();
    if (!wrong.isEmpty())
        return false;
    const QStringList left = awaitScreen(*server, [&](const QImage &img) -> QStringList {
        if (boundsOf(img, probeColour, 8).isEmpty())
            return {};
        return {"the scale probe's window is still on the screen after it ended"};
    });
    check("the scale probe's window goes", left);
    return left.isEmpty();
}

} // namespace e2e
