// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The five windows of the game, created in their fixed order (the main window
// first), the boxes published through Form2..Form5 for as long as they live.
#pragma once

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

struct GameWindows {
    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm4 form4;
    TForm5 form5;

    GameWindows()
    {
        Form2 = &form2;
        Form3 = &form3;
        Form4 = &form4;
        Form5 = &form5;
        for (GameDialog *box : std::initializer_list<GameDialog *>{&form2, &form3, &form4, &form5})
            box->setOwner(&form1);
    }
    ~GameWindows()
    {
        Form2 = nullptr;
        Form3 = nullptr;
        Form4 = nullptr;
        Form5 = nullptr;
    }
    GameWindows(const GameWindows &) = delete;
    GameWindows &operator=(const GameWindows &) = delete;
};
