#pragma once

#include "dialog.h"

class TForm2 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr) : GameDialog(parent) {}
};

extern TForm2 *Form2;
