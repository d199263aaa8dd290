// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The sentence goes out before the controls report their changes: a reader
// drops what comes amid a flood of events (Orca 43 ignores a notification
// once a hundred events wait), and a move that locks or turns over the board
// changes most of its 36 buckets.
#include "moveannouncer.h"

#include <QAccessible>
#include <QEvent>
#include <QTimer>

#include <utility>

#include "Unit1.h"
#include "announce.h"
#include "playername.h"
#include "statusline.h"

namespace {

bool gameOver()
{
    return eimer[1][1] && eimer[1][1]->farbe == gesperrt;
}

void notify(QObject *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

MoveAnnouncer::MoveAnnouncer(TForm1 &window, QWidget &box) : QObject(&window), form(window), winnerBox(box)
{
    winnerBox.installEventFilter(this);
    for (NumberLabel *counter : form.findChildren<NumberLabel *>(Qt::FindDirectChildrenOnly))
        if (form.playerOf(*counter))
            counters.push_back(counter);
    for (QWidget *control : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (const int p = form.playerOf(*control); p && !qobject_cast<NumberLabel *>(control))
            splashes[std::size_t(p)] = control;
    counts.resize(counters.size());
    // Where the two splashes overlap, so that whichever is in front covers it.
    status = new StatusLine(form, splashes[1]->geometry().intersected(splashes[2]->geometry()));
    form.installEventFilter(this);
    QAccessible::installActivationObserver(this);
    connect(&form, &TForm1::moveShown, this, &MoveAnnouncer::moveShown, Qt::DirectConnection);
    connect(&form, &TForm1::clickRefused, this, &MoveAnnouncer::clickRefused, Qt::DirectConnection);
}

MoveAnnouncer::~MoveAnnouncer()
{
    QAccessible::removeActivationObserver(this);
}

MoveAnnouncer *MoveAnnouncer::of(const TForm1 &form)
{
    return form.findChild<MoveAnnouncer *>(QString(), Qt::FindDirectChildrenOnly);
}

MoveAnnouncer::BucketSeen MoveAnnouncer::seen(const teimer &b)
{
    return {b.bildinhalt(), b.bildfarbe(), b.farbe == gesperrt, nimmt_an(b)};
}

void MoveAnnouncer::catchUp()
{
    // Not while the window is still being built, nor before its first game.
    if (known || !eimer[felder][felder] || form.turnShown() == 0)
        return;
    for (int column = 1; column <= felder; ++column)
        for (int row = 1; row <= felder; ++row)
            buckets[column][row] = seen(form.bucket(column, row));
    for (std::size_t i = 0; i < counters.size(); ++i)
        counts[i] = counters[i]->text();
    turn = form.turnShown();
    known = true;
}

QString MoveAnnouncer::sentence(const teimer *poured) const
{
    const bool over = gameOver();
    if (zuege == 0)
        return QStringLiteral("Neues Spiel. ") + playerName(form.turnShown()) + QStringLiteral(" ist dran.");
    // The turn has passed, unless this move ended the game.
    const int mover = over ? spieler : 3 - spieler;
    QString said = poured ? playerName(mover) + QStringLiteral(" füllt Spalte %1, Zeile %2.").arg(poured->spalte).arg(poured->zeile)
                          : playerName(mover) + QStringLiteral(" hat gezogen.");
    if (known) {
        int others = 0, lost = 0; // changed besides the poured bucket, and the opponent's no longer
        for (int column = 1; column <= felder; ++column)
            for (int row = 1; row <= felder; ++row) {
                const BucketSeen before = buckets[column][row];
                const BucketSeen now = seen(form.bucket(column, row));
                if (before.fill == now.fill && before.owner == now.owner)
                    continue;
                if (!poured || column != poured->spalte || row != poured->zeile)
                    ++others;
                if (before.owner == 3 - mover && now.owner != 3 - mover)
                    ++lost;
            }
        // Anything but the poured bucket changed: it overflowed.
        if (others > (poured ? 0 : 1))
            said += lost == 0 ? QStringLiteral(" Überlauf.")
                              : QStringLiteral(" Überlauf: ") + playerName(3 - mover)
                                    + QStringLiteral(" verliert %1 Eimer.").arg(lost);
    }
    if (!over)
        said += QLatin1Char(' ') + playerName(form.turnShown()) + QStringLiteral(" ist dran.");
    return said;
}

QString MoveAnnouncer::refusal(const teimer &bucket)
{
    if (bucket.farbe == gesperrt)
        return QStringLiteral("Das Spiel ist aus.");
    return QStringLiteral("Dieser Eimer gehört ") + playerName(bucket.farbe) + QLatin1Char('.');
}

void MoveAnnouncer::moveShown(const teimer *poured)
{
    // A finished game is told by the winner box.
    untold = !gameOver();
    untoldPoured = poured;
    if (!QAccessible::isActive()) {
        known = false;
        return;
    }
    // The winner box that opens next tells how the game ended: a sentence of
    // its own would be cut short by the box. The locked board reports its
    // changes once the box has closed: a flood of them as it opens would
    // have the reader drop the box's words.
    if (gameOver()) {
        lastMove = sentence(poured);
        keep(lastMove + QLatin1Char(' ') + playerName(gewinner) + QStringLiteral(" hat gewonnen!"));
        changesWaiting = true;
        return;
    }
    // The first game starts as the window is shown, before a reader knows
    // of the window: it is told once the window is active.
    if (windowActivated || poured || told)
        tell(sentence(poured));
    changesWaiting = false;
    reportChanges();
}

void MoveAnnouncer::tell(const QString &said)
{
    untold = false;
    told = true;
    keep(said);
    announce(form, said);
}

void MoveAnnouncer::keep(const QString &said)
{
    status->setSentence(said);
    notify(status, QAccessible::NameChanged);
}

void MoveAnnouncer::tellUntold()
{
    if (!untold || !QAccessible::isActive() || !form.isActiveWindow())
        return;
    untold = false;
    // After the window's own news, which Qt sends as it handles the same change.
    QTimer::singleShot(0, this, [this, said = sentence(untoldPoured)] { tell(said); });
}

void MoveAnnouncer::accessibilityActiveChanged(bool active)
{
    if (active)
        tellUntold();
}

bool MoveAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &winnerBox && event->type() == QEvent::Hide && std::exchange(changesWaiting, false)
        && QAccessible::isActive())
        reportChanges();
    if (watched == &form && event->type() == QEvent::WindowActivate) {
        windowActivated = true;
        tellUntold();
    }
    return QObject::eventFilter(watched, event);
}

void MoveAnnouncer::clickRefused(const teimer &bucket)
{
    if (QAccessible::isActive())
        announce(form, refusal(bucket));
}

void MoveAnnouncer::reportChanges()
{
    if (!known) {
        catchUp();
        return;
    }
    for (int column = 1; column <= felder; ++column)
        for (int row = 1; row <= felder; ++row) {
            teimer &b = form.bucket(column, row);
            const BucketSeen now = seen(b);
            BucketSeen &before = buckets[column][row];
            if (now == before)
                continue;
            if (now.fill != before.fill || now.owner != before.owner || now.locked != before.locked)
                notify(&b, QAccessible::NameChanged);
            if (now.open != before.open) {
                notify(&b, QAccessible::DescriptionChanged);
                QAccessible::State changed;
                changed.disabled = true;
                QAccessibleStateChangeEvent event(&b, changed);
                QAccessible::updateAccessibility(&event);
            }
            before = now;
        }
    for (std::size_t i = 0; i < counters.size(); ++i)
        if (counters[i]->text() != counts[i]) {
            counts[i] = counters[i]->text();
            notify(counters[i], QAccessible::NameChanged);
            QAccessibleValueChangeEvent event(counters[i], counts[i].toInt());
            QAccessible::updateAccessibility(&event);
        }
    if (const int now = form.turnShown(); now != turn) {
        turn = now;
        // The splash now in front shows; the other is covered.
        notify(splashes[std::size_t(3 - now)], QAccessible::ObjectHide);
        notify(splashes[std::size_t(now)], QAccessible::ObjectShow);
    }
}
