// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "boxanswerer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace {

// An application-wide event filter notices a box being shown and queues a call that hands it to
// the current act. An act built from a plain answer goes through answerBox, which clicks the
// widget found here or, when there is none, closes the box.
QWidget *controlFor(GameDialog &box, DialogResult answer)
{
    if (auto *winner = qobject_cast<TForm2 *>(&box); winner && answer == DialogResult::Ok)
        return winner->Image2;
    if (auto *info = qobject_cast<TForm3 *>(&box); info && answer == DialogResult::Ok)
        return info->Image1;
    // Ok or Cancel on this box finds no control, so answerBox closes it unanswered.
    if (auto *confirm = qobject_cast<TForm4 *>(&box))
        return answer == DialogResult::Yes ? confirm->Label2 : answer == DialogResult::No ? confirm->Label3 : nullptr;
    if (auto *help = qobject_cast<TForm5 *>(&box); help && answer == DialogResult::Ok)
        return help->Image1;
    return nullptr;
}

} // namespace

void answerBox(GameDialog &box, DialogResult answer)
{
    if (QWidget *control = controlFor(box, answer))
        QTest::mouseClick(control, Qt::LeftButton);
    else
        box.close();
}

BoxAnswerer::BoxAnswerer()
{
    // Needs a QApplication to exist already; filtering there catches boxes without registering
    // each one.
    qApp->installEventFilter(this);
}

void BoxAnswerer::answerWith(Act a)
{
    act = std::move(a);
}

void BoxAnswerer::answerWith(DialogResult answer)
{
    act = [answer](GameDialog &box) { answerBox(box, answer); };
}

void BoxAnswerer::stop()
{
    act = nullptr;
}

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<GameDialog *>(watched);
    // Spontaneous shows come from the window system, such as restoring a minimised window, and are
    // no new opening.
    if (box && event->type() == QEvent::Show && !event->spontaneous() && act) {
        // Once the box runs its modal loop, as a player's press would come.
        QMetaObject::invokeMethod(
            this,
            [this, shown = QPointer<GameDialog>(box)] {
                // Between queueing and running, the box may have been destroyed, hidden or covered
                // by another modal one, or stop() called.
                if (!shown || !shown->isVisible() || QApplication::activeModalWidget() != shown || !act)
                    return;
                // Replacing a std::function while it runs would destroy its captures under it.
                const Act now = act; // the act may give the answerer another
                now(*shown);
                if (shown && shown->isVisible())
                    shown->close();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
