// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The five display operations: the only way the rules reach the screen.
//
// The rules decide everything and draw nothing; whatever they want shown
// goes through this interface. The main window carries out all five (for
// the fifth it opens the winner box), and the tests record the calls in order.
#pragma once

class anzeigeoperationen {
public:
    virtual ~anzeigeoperationen() = default;

    /// Draws bucket [spalte, zeile] if its fill or owner changed since it was
    /// last drawn, and puts it on screen at once.
    virtual void zeichnen(int spalte, int zeile) = 0;
    /// Shows buckets and units per player.
    virtual void anzeige(int anzahl1, int anzahl2, int menge1, int menge2) = 0;
    /// Shows whose turn it is.
    virtual void fleck(int spieler) = 0;
    /// Marks the buckets the player to move may click.
    virtual void aktivieren() = 0;
    /// Announces `gewinner` and returns once the announcement is closed.
    virtual void gewinnermeldung() = 0;
};
