// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader is told after each move.
//
// Once a move is on screen whole, every bucket, counter and splash that it
// changed reports the change, and one short German sentence sums the move
// up: who poured where, what an overflow cost the opponent, whose turn it is; the move
// that ends a game is told by the winner box. A refused click says why. Nothing is compared or sent while no assistive technology
// listens, so then a move costs no more than the signal it hears.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "rules.h"

class QWidget;
class NumberLabel;
class TForm1;
class teimer;

class MoveAnnouncer : public QObject {
    Q_OBJECT
public:
    /// Listens to `form`'s moves for as long as the form lives; `winnerBox`
    /// is the box that tells the end of a game.
    MoveAnnouncer(TForm1 &form, QWidget &winnerBox);

    /// The announcer listening to `form`, if one does.
    static MoveAnnouncer *of(const TForm1 &form);

    /// Takes what the window shows now as known to the reader, unless it is
    /// already: a reader that starts mid-game reads the board as it is.
    void catchUp();

    /// The sentence for the move just shown, given what the reader knew.
    QString sentence(const teimer *poured) const;
    /// The sentence for a click the rules refused.
    static QString refusal(const teimer &bucket);
    /// The sentence for the move that ended the last game, told by the winner box.
    QString endingMove() const { return lastMove; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveShown(const teimer *poured);
    void clickRefused(const teimer &bucket);
    void reportChanges();

    struct BucketSeen {
        std::int32_t inhalt = 0, farbe = 0;
        bool gesperrt = false, offen = false;
        friend bool operator==(const BucketSeen &, const BucketSeen &) = default;
    };
    static BucketSeen seen(const teimer &bucket);

    TForm1 &form;
    QWidget &winnerBox;
    bool changesWaiting = false; // those of the move that ended the game
    std::vector<NumberLabel *> counters;
    std::array<QWidget *, 3> splashes{}; // by player, 1 and 2
    bool known = false;                  // whether what follows is what the reader knows
    tabelle<BucketSeen> buckets{};
    std::vector<QString> counts;
    int turn = 0;
    QString lastMove; // of a finished game
};
