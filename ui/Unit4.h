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

    TextLabel *Label1; ///< "Wirklich?"
    TextLabel *Label2; ///< "Ja"
    TextLabel *Label3; ///< "Nein"

    void Label2Click();
    void Label3Click();

    QString heading() const override { return Label1->text(); }
};

extern TForm4 *Form4;
