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

#include <utility>

#include "Unit1.h"
#include "announce.h"

namespace {

QString spielerName(int p)
{
    return QStringLiteral("Spieler %1").arg(p);
}

bool spielAus()
{
    return eimer[1][1] && eimer[1][1]->farbe == gesperrt;
}

void ansagen(QObject *object, QAccessible::Event type)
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
    connect(&form, &TForm1::moveShown, this, &MoveAnnouncer::moveShown, Qt::DirectConnection);
    connect(&form, &TForm1::clickRefused, this, &MoveAnnouncer::clickRefused, Qt::DirectConnection);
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
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z)
            buckets[s][z] = seen(form.bucket(s, z));
    for (std::size_t i = 0; i < counters.size(); ++i)
        counts[i] = counters[i]->text();
    turn = form.turnShown();
    known = true;
}

QString MoveAnnouncer::sentence(const teimer *poured) const
{
    const bool aus = spielAus();
    if (zuege == 0)
        return QStringLiteral("Neues Spiel. ") + spielerName(form.turnShown()) + QStringLiteral(" ist dran.");
    // The turn has passed, unless this move ended the game.
    const int mover = aus ? spieler : 3 - spieler;
    QString said = poured ? spielerName(mover) + QStringLiteral(" füllt Spalte %1, Zeile %2.").arg(poured->spalte).arg(poured->zeile)
                          : spielerName(mover) + QStringLiteral(" hat gezogen.");
    if (known) {
        int others = 0, lost = 0; // changed besides the poured bucket, and the opponent's no longer
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z) {
                const BucketSeen before = buckets[s][z];
                const BucketSeen now = seen(form.bucket(s, z));
                if (before.inhalt == now.inhalt && before.farbe == now.farbe)
                    continue;
                if (!poured || s != poured->spalte || z != poured->zeile)
                    ++others;
                if (before.farbe == 3 - mover && now.farbe != 3 - mover)
                    ++lost;
            }
        // Anything but the poured bucket changed: it overflowed.
        if (others > (poured ? 0 : 1))
            said += lost == 0 ? QStringLiteral(" Überlauf.")
                              : QStringLiteral(" Überlauf: ") + spielerName(3 - mover)
                                    + QStringLiteral(" verliert %1 Eimer.").arg(lost);
    }
    if (!aus)
        said += QLatin1Char(' ') + spielerName(form.turnShown()) + QStringLiteral(" ist dran.");
    return said;
}

QString MoveAnnouncer::refusal(const teimer &bucket)
{
    if (bucket.farbe == gesperrt)
        return QStringLiteral("Das Spiel ist aus.");
    return QStringLiteral("Dieser Eimer gehört ") + spielerName(bucket.farbe) + QLatin1Char('.');
}

void MoveAnnouncer::moveShown(const teimer *poured)
{
    if (!QAccessible::isActive()) {
        known = false;
        return;
    }
    // The winner box that opens next tells how the game ended: a sentence of
    // its own would be cut short by the box. The locked board reports its
    // changes once the box has closed: a flood of them as it opens would
    // have the reader drop the box's words.
    if (spielAus()) {
        lastMove = sentence(poured);
        changesWaiting = true;
        return;
    }
    announce(form, sentence(poured));
    changesWaiting = false;
    reportChanges();
}

bool MoveAnnouncer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &winnerBox && event->type() == QEvent::Hide && std::exchange(changesWaiting, false)
        && QAccessible::isActive())
        reportChanges();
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
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            teimer &b = form.bucket(s, z);
            const BucketSeen now = seen(b);
            BucketSeen &before = buckets[s][z];
            if (now == before)
                continue;
            if (now.inhalt != before.inhalt || now.farbe != before.farbe || now.gesperrt != before.gesperrt)
                ansagen(&b, QAccessible::NameChanged);
            if (now.offen != before.offen) {
                ansagen(&b, QAccessible::DescriptionChanged);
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
            ansagen(counters[i], QAccessible::NameChanged);
            QAccessibleValueChangeEvent event(counters[i], counts[i].toInt());
            QAccessible::updateAccessibility(&event);
        }
    if (const int now = form.turnShown(); now != turn) {
        turn = now;
        // The splash now in front shows; the other is covered.
        ansagen(splashes[std::size_t(3 - now)], QAccessible::ObjectHide);
        ansagen(splashes[std::size_t(now)], QAccessible::ObjectShow);
    }
}
