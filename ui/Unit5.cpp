// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help box. The text keeps its sixteen lines, each wrapped again at the
// box's width; the box is created once and only hidden between showings, so
// the reader finds the text where they left it.
#include "Unit5.h"

#include <QScrollBar>

#include "scrollstyle.h"

TForm5 *Form5 = nullptr;

namespace {

const char *const hilfetext[] = {
    "Die zwei Spieler müssen abwechselnd die Farbeimer ",
    "füllen, indem sie auf einen Eimer (graue Kreise) klicken.",
    "Man kann nur in einen leeren oder in einen eigenen ",
    "etwas ",
    "hineinfüllen.",
    "Wenn ein Eimer voll ist (die großen nach dreimaligem ",
    "Füllen, die mittleren nach zweimal, die kleinen nach ",
    "einmal) und man noch etwas hineinfüllt, läuft er über.",
    "Das heißt, er selber wird leer, während die Nachbareimer ",
    "(links, rechts, oben, unten) um 1 angefüllt werden.",
    "Die Nachbareimer nehmen dann die Farbe des ",
    "übergelaufenen Eimers an.",
    "So kann man also Eimer erobern.",
    "Leicht kann eine Kettenreaktion entstehen.",
    "Wenn ein Spieler es geschafft hat, dass vom anderen ",
    "keine Eimer mehr existieren, hat er gewonnen.",
};

} // namespace

TForm5::TForm5(QWidget *parent) : GameDialog(parent)
{
    setDesignSize(408, 275);
    Label1 = label(QStringLiteral("So funktioniert das Spiel"), 8, 8, 16, textGrey());

    Image1 = picture(QStringLiteral("ok"), 184, 248, 40, 24);
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &Picture::clicked, this, &TForm5::Image1Click);
}

void TForm5::showEvent(QShowEvent *e)
{
    // A text box loads fonts as soon as it exists; made when the box is
    // first shown, it costs start-up nothing.
    if (!Memo1) {
        buildMemo();
        Memo1->show();
    }
    GameDialog::showEvent(e);
}

void TForm5::buildMemo()
{
    Memo1 = at(new QPlainTextEdit(this), 8, 32, 393, 201);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Reachable by the mouse, never by Tab.
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setFont(lettering(px(13)));
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Text, textGrey());
    Memo1->setPalette(pal);
    // The desktop's own scroll bar is often near-white: the brightest thing
    // in a black box.
    darkScrollBar(*Memo1->verticalScrollBar(), scale());
    QStringList zeilen;
    for (const char *zeile : hilfetext)
        zeilen << QString::fromUtf8(zeile);
    Memo1->setPlainText(zeilen.join(QLatin1Char('\n')));
    Memo1->stackUnder(Image1);
}

QString TForm5::message() const
{
    QStringList zeilen;
    for (const char *zeile : hilfetext)
        zeilen << QString::fromUtf8(zeile).trimmed();
    return zeilen.join(QLatin1Char(' '));
}

void TForm5::Image1Click()
{
    finish(DialogResult::Ok);
}
