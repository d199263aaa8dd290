// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The confirmation box. Its answer is Yes or No; closing it any other way
// counts as neither.
#include "Unit4.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : GameDialog(parent)
{
    setDesignSize(154, 78);
    Label1 = label(QStringLiteral("Wirklich?"), 44, 8, 16, textGrey());
    Label2 = label(QStringLiteral("Ja"), 32, 40, 16, textGrey());
    Label3 = label(QStringLiteral("Nein"), 88, 40, 16, textGrey());
    Label2->setCursor(Qt::PointingHandCursor);
    Label3->setCursor(Qt::PointingHandCursor);
    connect(Label2, &TextLabel::clicked, this, &TForm4::Label2Click);
    connect(Label3, &TextLabel::clicked, this, &TForm4::Label3Click);
}

DialogResult TForm4::ask(Question question)
{
    // Stored before the box opens, because message() reads it while ShowModal is still waiting;
    // set any later, a screen reader would be told the previous question.
    asked = question;
    return ShowModal();
}

QString TForm4::message() const
{
    // With Quit the whole text comes to "Das Spiel beenden? Ja oder Nein."; the answers are taken
    // from the labels, so the spoken words match those on screen.
    const QString what = asked == Question::Quit ? QStringLiteral("Das Spiel beenden?")
                                                 : QStringLiteral("Ein neues Spiel anfangen?");
    return what + QLatin1Char(' ') + Label2->text() + QStringLiteral(" oder ") + Label3->text() + QLatin1Char('.');
}

void TForm4::Label2Click()
{
    // Ends the wait in ShowModal, which hands this answer back through ask().
    finish(DialogResult::Yes);
}

void TForm4::Label3Click()
{
    finish(DialogResult::No);
}
