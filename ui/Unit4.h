// The confirmation box: asks "Wirklich?" before a new game or quitting.
#pragma once

#include "dialog.h"

class TForm4 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    DialogLabel *Label1; ///< "Wirklich?"
    DialogLabel *Label2; ///< "Ja"
    DialogLabel *Label3; ///< "Nein"

    void Label2Click();
    void Label3Click();
};

extern TForm4 *Form4;
