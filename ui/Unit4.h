#pragma once

#include "dialog.h"

class TForm4 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr) : GameDialog(parent) {}
};

extern TForm4 *Form4;
