// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help box: the rules of the game in a scrollable text.
#pragma once

#include <QPlainTextEdit>

#include "dialog.h"

class TForm5 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    TextLabel *Label1;               ///< "So funktioniert das Spiel"
    QPlainTextEdit *Memo1 = nullptr; ///< the rules, read-only; made when the box is first shown
    Picture *Image1;                 ///< OK

    void Image1Click();

    QString heading() const override { return Label1->text(); }
    /// The rules as one flowing text.
    QString message() const override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildMemo();
};

extern TForm5 *Form5;
