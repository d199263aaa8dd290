// The info box: name, version and credits of the game, with the mascot.
#pragma once

#include "dialog.h"

class TForm3 : public GameDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    DialogLabel *Label1;   ///< "Info"
    DialogLabel *Label2;   ///< name and version
    DialogLabel *Label3;   ///< credits, three lines
    DialogLabel *Label4;
    DialogLabel *Label5;
    DialogPicture *Image2; ///< the mascot
    DialogPicture *Image1; ///< OK

    void Image1Click();
};

extern TForm3 *Form3;
