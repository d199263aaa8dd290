// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a screen reader finds the game's last sentence again: over the turn
// splash, in words.
//
// A sentence a reader was told is gone once said; a player who cannot see
// the splash asks the window instead, by pointing at it or by reviewing the
// window line by line. The line paints nothing and takes no click.
#pragma once

#include <QString>
#include <QWidget>

class StatusLine : public QWidget {
    Q_OBJECT
public:
    /// Lies over `place` of `window`, in the window's own pixels.
    StatusLine(QWidget &window, const QRect &place);

    /// The sentence a reader finds here, until the next.
    void setSentence(const QString &sentence) { said = sentence; }
    QString sentence() const { return said; }

private:
    QString said;
};
