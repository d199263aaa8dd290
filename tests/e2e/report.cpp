// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "report.h"

#include <cstdio>

namespace e2e {

int failures = 0;

void fail(const QString &what)
{
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
}

void pass(const QString &what)
{
    std::printf("ok: %s\n", qPrintable(what));
}

void skip(const QString &what)
{
    std::printf("skip: %s\n", qPrintable(what));
}

// Two entries in `wrong` print two FAIL lines and raise `failures` by two.
void check(const QString &what, const QStringList &wrong)
{
    if (wrong.isEmpty())
        pass(what);
    for (const QString &w : wrong)
        fail(what + ": " + w);
}

QString str(QPoint p)
{
    return QString("%1,%2").arg(p.x()).arg(p.y());
}

QString str(QRect r)
{
    // Size first, then the top left corner: QRect(5, 7, 100, 50) reads "100 x 50 at 5,7".
    return QString("%1 x %2 at %3").arg(r.width()).arg(r.height()).arg(str(r.topLeft()));
}

QString str(QRgb c)
{
    // Alpha is left out, so pixelAt's transparent answer for a point off the image prints as
    // rgb(0,0,0), just like black.
    return QString("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace e2e
