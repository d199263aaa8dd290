// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a run on a desktop finds: one ok or FAIL line per check, in order, and
// the count of failures that decides the exit status.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGui/qrgb.h>

namespace e2e {

/// The exit status CTest takes for a skipped test.
constexpr int skipped = 77;

/// How many checks have failed so far.
extern int failures;

void fail(const QString &what);
void pass(const QString &what);
/// A check that cannot apply here, and why.
void skip(const QString &what);
/// Passes `what` if nothing is wrong, otherwise fails it once per wrong thing.
void check(const QString &what, const QStringList &wrong);

QString str(QPoint p);
QString str(QRect r);
QString str(QRgb c);

} // namespace e2e
