// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Plokko! - a two-player paint-bucket board game.
//
// The application owns the five windows for the whole run: the main window
// first, then the four dialogs, created hidden and reused.
#include <QApplication>

#include "accessibility.h"
#include "artwork.h"
#include "gamewindows.h"
#include "startup.h"

int main(int argc, char *argv[])
{
    StartUp start;
    QApplication app(argc, argv);
    start.ready();
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOKKO_APP_ID));
    QApplication::setApplicationDisplayName(QStringLiteral("Plokko!"));
    QApplication::setWindowIcon(artIcon());

    GameWindows windows;
    installAccessibility(windows);
    windows.form1.show();
    return QApplication::exec();
}
