// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The info box. The credit lines are kept short: they have to fit between the
// left edge and the mascot.
#include "Unit3.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : GameDialog(parent)
{
    setDesignSize(298, 172);
    Label1 = label(QStringLiteral("Info"), 5, 8, 20, textGrey());
    QFont unterstrichen = Label1->font();
    unterstrichen.setUnderline(true);
    Label1->setFont(unterstrichen);
    Label2 = label(QStringLiteral("Plokko!  V1.2"), 5, 40, 16, textGrey());
    Label3 = label(QStringLiteral("Ein Spiel für zwei Spieler"), 5, 64, 16, textGrey());
    Label4 = label(QStringLiteral("Idee, Programm und Grafik:"), 5, 88, 16, textGrey());
    Label5 = label(QStringLiteral("das Plokko-Team"), 5, 112, 16, textGrey());
    Image2 = picture(QStringLiteral("mascot_whole"), 248, 8, 41, 77);
    Image1 = picture(QStringLiteral("ok"), 136, 144, 40, 24);
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &Picture::clicked, this, &TForm3::Image1Click);
}

QString TForm3::message() const
{
    QStringList lines;
    for (const TextLabel *line : {Label2, Label3, Label4, Label5})
        lines << line->text();
    return lines.join(QLatin1Char(' '));
}

void TForm3::Image1Click()
{
    finish(DialogResult::Ok);
}
