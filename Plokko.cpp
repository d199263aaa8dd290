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
#include "displayguard.h"
#include "session.h"
#include "windows.h"
#include "windowsystem.h"

int main(int argc, char *argv[])
{
    DisplayGuard display;
    applyWindowSystemChoice();
    noWindowDecorations();
    noSessionBusAutolaunch();
    QApplication app(argc, argv);
    display.ready();
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOKKO_APP_ID));
    QApplication::setApplicationDisplayName(QStringLiteral("Plokko!"));
    QApplication::setWindowIcon(artIcon());

    GameWindows windows;
    installAccessibility(windows);
    windows.form1.show();
    return QApplication::exec();
}
