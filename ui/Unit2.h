// The winner box: announces `gewinner` in the winner's colour when a game ends.
#pragma once

#include <QShowEvent>

#include "dialog.h"

class TForm2 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    DialogPicture *Image1; ///< the title, shrunk to fit
    DialogLabel *Label1;   ///< "Spieler <n>"
    DialogLabel *Label2;   ///< "hat gewonnen!"
    DialogPicture *Image2; ///< OK

    /// Reads the winner from the rules; runs on every showing, before the first paint.
    void FormActivate();
    void Image2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TForm2 *Form2;
