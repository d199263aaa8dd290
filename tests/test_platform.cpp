// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the game reaches the screen: which window system it picks from the
// environment, and what the real program does when there is no display at
// all (one line and status 1, never an abort).
#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform.h"

namespace {

QProcessEnvironment environment(const QStringList &settings)
{
    QProcessEnvironment env;
    for (const QString &s : settings)
        env.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    return env;
}

/// A display number with no X server behind it.
QString unusedDisplay()
{
    for (int n = 240;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("plugin");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<bool>("note");
        const QStringList x11{QStringLiteral("DISPLAY=:0")};
        const QStringList wayland{QStringLiteral("WAYLAND_DISPLAY=wayland-0"), QStringLiteral("DISPLAY=:1")};
        QTest::newRow("X11 session") << x11 << true << QByteArray("xcb") << false;
        QTest::newRow("nothing set") << QStringList() << true << QByteArray("xcb") << false;
        QTest::newRow("Wayland session") << wayland << true << QByteArray("wayland;xcb") << false;
        QTest::newRow("Wayland named by the session type only")
            << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("DISPLAY=:1")} << true
            << QByteArray("wayland;xcb") << false;
        QTest::newRow("Wayland on GNOME, where Qt alone would take X11")
            << wayland + QStringList{QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")} << true << QByteArray("wayland;xcb")
            << false;
        QTest::newRow("Wayland without the plugin") << wayland << false << QByteArray("xcb") << true;
        QTest::newRow("the player's choice is kept")
            << wayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << true << QByteArray() << false;
        QTest::newRow("offscreen is kept")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << true << QByteArray() << false;
        QTest::newRow("an empty choice is no choice")
            << wayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=")} << true << QByteArray("wayland;xcb") << false;
    }

    void choice()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, plugin);
        QFETCH(QByteArray, platform);
        QFETCH(bool, note);
        const WindowSystemChoice c = chooseWindowSystem(environment(settings), plugin);
        QCOMPARE(c.platform, platform);
        QCOMPARE(!c.note.isEmpty(), note);
        if (note)
            QVERIFY(c.note.contains(QLatin1String("qt6-wayland")));
    }

    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("no display variable") << QStringList();
        QTest::newRow("an X display nobody serves") << QStringList{QStringLiteral("DISPLAY=") + unusedDisplay()};
        QTest::newRow("a Wayland display nobody serves")
            << QStringList{QStringLiteral("WAYLAND_DISPLAY=plokko-nobody-here")};
        QTest::newRow("X11 asked for, no display") << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }

    // The real program: one line naming what it looked at, status 1, no
    // crash and so no core dump.
    void noDisplay()
    {
        QFETCH(QStringList, settings);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                 "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        const QProcessEnvironment players = environment(settings);
        for (const QString &name : players.keys())
            env.insert(name, players.value(name));

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PLOKKO_PROGRAM), {});
        QVERIFY2(program.waitForFinished(30000), "the program is still running");
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(err, noDisplayMessage(players) + QLatin1Char('\n'));
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
            QVERIFY(err.contains(QLatin1String(name)));
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
