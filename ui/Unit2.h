// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The winner box: announces `gewinner` in the winner's colour when a game ends.
#pragma once

#include <QShowEvent>

#include "dialog.h"

class TForm2 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    Picture *Image1; ///< the title, shrunk to fit
    TextLabel *Label1;   ///< "Spieler <n>"
    TextLabel *Label2;   ///< "hat gewonnen!"
    Picture *Image2; ///< OK

    /// Reads the winner from the rules; runs on every showing, before the first paint.
    void FormActivate();
    void Image2Click();

    QString heading() const override;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TForm2 *Form2;
