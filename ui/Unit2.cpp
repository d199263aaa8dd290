// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The winner box. The rules wait inside ShowModal while it is open, so the
// finished board stays on screen behind it whichever way it is closed.
// Its texts and colours are set afresh from `gewinner` on every showing;
// the ones given here are never seen.
#include "Unit2.h"

#include "rules.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : GameDialog(parent)
{
    setDesignSize(163, 114);
    Image1 = picture(QStringLiteral("title"), 1, 2, 161, 33, true);
    Label1 = label(QStringLiteral("Spieler 0"), 48, 44, 16, QColor(128, 0, 0));
    Label2 = label(QStringLiteral("hat gewonnen!"), 24, 60, 16, QColor(0, 128, 0));
    Image2 = picture(QStringLiteral("ok"), 64, 88, 40, 24);
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &Picture::clicked, this, &TForm2::Image2Click);
}

void TForm2::FormActivate()
{
    Label1->setTextAndFit(QStringLiteral("Spieler ") + QString::number(gewinner));
    // gewinner is 1 or 2 when the rules call; anything else keeps the old colour.
    if (gewinner == 1 || gewinner == 2) {
        const QColor c = fromBgr(farben[std::size_t(gewinner)]);
        Label1->setColour(c);
        Label2->setColour(c);
    }
}

QString TForm2::heading() const
{
    return Label1->text() + QLatin1Char(' ') + Label2->text();
}

void TForm2::Image2Click()
{
    finish(DialogResult::Ok);
}

void TForm2::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system (e.g. un-minimising),
    // not from the game showing the box.
    if (!event->spontaneous())
        FormActivate();
    GameDialog::showEvent(event);
}
