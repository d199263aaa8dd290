// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Answers the game's boxes as a player does: once a box is shown and modal,
// its control is pressed, inside the box's own modal loop.
#pragma once

#include <QObject>

#include <functional>

#include "dialog.h"

/// Presses the control of the shown `box` that gives `answer` (OK, Ja or
/// Nein); Cancel closes the box as the window system would.
void answerBox(GameDialog &box, DialogResult answer);

/// While it is given something to do, hands every box of the game that
/// opens to it once the box is shown and modal. A box the act leaves open is
/// closed as the window system would, so that no test waits on it forever.
class BoxAnswerer : public QObject {
public:
    using Act = std::function<void(GameDialog &)>;

    BoxAnswerer();

    /// From now on, every box that opens goes to `act`.
    void answerWith(Act act);
    /// From now on, every box that opens is answered with `answer`.
    void answerWith(DialogResult answer);
    /// Leaves the boxes to the test.
    void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Act act;
};
