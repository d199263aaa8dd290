// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The info box: name, version and credits of the game, with the mascot.
#pragma once

#include "dialog.h"

class TForm3 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    TextLabel *Label1;   ///< "Info"
    TextLabel *Label2;   ///< name and version
    TextLabel *Label3;   ///< credits, three lines
    TextLabel *Label4;
    TextLabel *Label5;
    Picture *Image2; ///< the mascot
    Picture *Image1; ///< OK

    void Image1Click();

    QString heading() const override { return Label1->text(); }
    /// Every line below the heading.
    QString message() const override;
};

extern TForm3 *Form3;
