#pragma once

#include "dialog.h"

class TForm5 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr) : GameDialog(parent) {}
};

extern TForm5 *Form5;
