// Plokko! - a two-player paint-bucket board game.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Plokko!"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plokko!"));
    window.setFixedSize(400, 400);
    window.show();
    return app.exec();
}
