// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The confirmation box: asks "Wirklich?" before a new game or quitting.
#pragma once

#include "dialog.h"

class TForm4 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    /// What a Ja would do.
    enum class Question { NewGame, Quit };
    /// Asks "Wirklich?" about `question`, modally; Yes or No, or Cancel
    /// where the window system closed it.
    DialogResult ask(Question question);

    TextLabel *Label1; ///< "Wirklich?"
    TextLabel *Label2; ///< "Ja"
    TextLabel *Label3; ///< "Nein"

    void Label2Click();
    void Label3Click();

    QString heading() const override { return Label1->text(); }
    /// What it asks, in words, with its two answers: the box itself shows only "Wirklich?".
    QString message() const override;

private:
    Question asked = Question::NewGame;
};

extern TForm4 *Form4;
