// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader is told after each move.
//
// Once a move is on screen whole, every bucket, counter and splash that it
// changed reports the change, and one short German sentence sums the move
// up: who poured where, what an overflow cost the opponent, whose turn it
// is; the move that ends a game is told by the winner box. A refused click
// says why. The last move's sentence stays on the status line over the
// splash, where the reader finds it again. Nothing is compared or sent
// while no assistive technology listens, so then a move costs no more than
// the signal it hears; a reader that starts listening later, or before the
// window is first active (the first game starts as the window is shown),
// is told the last move once the window is active.
#pragma once

#include <QAccessible>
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

class StatusLine;

class MoveAnnouncer : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    /// Listens to `form`'s moves for as long as the form lives; `winnerBox`
    /// is the box that tells the end of a game.
    MoveAnnouncer(TForm1 &form, QWidget &winnerBox);
    ~MoveAnnouncer() override;
    MoveAnnouncer(const MoveAnnouncer &) = delete;
    MoveAnnouncer &operator=(const MoveAnnouncer &) = delete;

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

    void accessibilityActiveChanged(bool active) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveShown(const teimer *poured);
    void clickRefused(const teimer &bucket);
    void reportChanges();
    /// Says the move's sentence and keeps it on the status line.
    void tell(const QString &sentence);
    void keep(const QString &sentence);
    /// Tells the last move, if the reader has not heard it, once it can.
    void tellUntold();

    struct BucketSeen {
        std::int32_t fill = 0, owner = 0; // as painted
        bool locked = false, open = false; // open: a click would be accepted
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
    StatusLine *status;
    bool untold = false;                  // the last move's sentence is still to be told
    const teimer *untoldPoured = nullptr; // and the bucket it poured into
    bool windowActivated = false;         // ever
    bool told = false;                    // a sentence, ever
};
