// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Having a screen reader say one sentence that belongs to no control.
//
// A screen reader speaks changes only of the control with the keyboard focus,
// and in this game none has it. Qt 6.8 can announce a sentence outright;
// below 6.8 a hidden notification in the window, named by the sentence and
// shown anew, is what Orca reads. Only one of the two is ever used: a reader
// that understands both would say the sentence twice. The choice is made when
// the game is built, here and nowhere else.
#pragma once

class QString;
class QWidget;

/// Makes `window` ready to announce. Call it once, while no reader has been
/// told of the window yet or before its description is renewed.
void prepareAnnouncements(QWidget &window);

/// Has a listening screen reader say `sentence` on behalf of `window`, once.
void announce(QWidget &window, const QString &sentence);
