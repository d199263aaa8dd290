#pragma once

#include "dialog.h"

class TForm3 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr) : GameDialog(parent) {}
};

extern TForm3 *Form3;
