// The help box: the rules of the game in a scrollable text.
#pragma once

#include <QPlainTextEdit>

#include "dialog.h"

class TForm5 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);

    TextLabel *Label1;   ///< "So funktioniert das Spiel"
    QPlainTextEdit *Memo1; ///< the rules, read-only
    Picture *Image1; ///< OK

    void Image1Click();
};

extern TForm5 *Form5;
