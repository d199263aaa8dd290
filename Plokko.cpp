// Plokko! - a two-player paint-bucket board game.
//
// The application owns the five windows for the whole run: the main window
// first, then the four dialogs, created hidden and reused.
#include <QApplication>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "artwork.h"

#ifdef PLOKKO_STARTUP_PROBE
#include "first_paint.h"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Plokko!"));
    QApplication::setWindowIcon(artIcon());

    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    TForm3 form3;
    Form3 = &form3;
    TForm4 form4;
    Form4 = &form4;
    TForm5 form5;
    Form5 = &form5;

#ifdef PLOKKO_STARTUP_PROBE
    // The start-up benchmark's copy of the game reports its first paint.
    plokko_bench::exitAfterFirstPaintIfAsked(form1);
#endif
    form1.show();
    const int status = QApplication::exec();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    return status;
}
