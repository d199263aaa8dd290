// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows build of the game under Wine, on the bare Xvfb. Each run makes
// a Wine prefix of its own in the session's runtime directory, which goes
// with it. Wine's processes leave the process groups they were started in,
// so the prefix's wineserver is told to end them all when the desktop goes.
#include "desktop.h"
#include "report.h"
#include "starts.h"

#include <QDir>
#include <QFileInfo>

namespace e2e {

namespace {

// A new prefix (some 700 MB) takes Wine half a minute to fill on two quiet
// cores, and more than two minutes on two cores shared with builds.
constexpr auto bootPatience = std::chrono::seconds(240);

/// Runs a Wine command in the session's prefix to its end; reports it if it fails.
bool runInPrefix(Session &s, const QStringList &argv, std::chrono::milliseconds patience)
{
    Child c(argv.join(' '));
    if (!c.start(argv, s.gameEnv)) {
        fail("'" + argv.join(' ') + "' did not start: " + QString::fromUtf8(c.output()));
        return false;
    }
    if (!c.waitForEnd(static_cast<int>(patience.count()))) {
        fail(QString("'%1' did not end within %2 s; it said:\n%3")
                 .arg(argv.join(' '))
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count())
                 .arg(QString::fromUtf8(c.output())));
        return false;
    }
    if (!c.succeeded()) {
        fail("'" + argv.join(' ') + "' ended with " + c.ending() + ", saying:\n" + QString::fromUtf8(c.output()));
        return false;
    }
    return true;
}

} // namespace

Up startWine(Session &s)
{
    if (startBareX(s) != Up::ok)
        return Up::failed;
    const QString prefix = s.runtime() + "/wine";
    if (!QDir().mkpath(prefix)) {
        fail("cannot make the Wine prefix " + prefix);
        return Up::failed;
    }
    // No menu entries or file associations in the user's home (winemenubuilder),
    // and no offer to download Mono or Gecko, which would wait for an answer.
    for (const auto &[name, value] : {std::pair("WINEPREFIX", prefix),
                                      {"WINEDEBUG", "-all"},
                                      {"WINEDLLOVERRIDES", "winemenubuilder.exe=d;mscoree,mshtml="}})
        s.gameEnv.insert(name, value);

    // The prefix's server, kept running between the commands below; at the
    // end it takes every process of the prefix with it.
    Child &server = s.child("wineserver");
    if (!server.start({"wineserver", "--foreground", "--persistent"}, s.gameEnv) ||
        !server.waitUntil([&] { return QFileInfo::exists(prefix + "/wineserver"); })) {
        fail("wineserver did not start; it said:\n" + QString::fromUtf8(server.output()));
        return Up::failed;
    }
    s.onEnd([&s, &server] {
        Child kill("wineserver -k", true);
        if (kill.start({"wineserver", "--kill"}, s.gameEnv))
            kill.waitForEnd(10000);
        server.waitForEnd(10000);
    });

    if (!runInPrefix(s, {"wine", "wineboot", "--init"}, bootPatience))
        return Up::failed;
    // The game's texts ask for Arial, which a bare prefix lacks: Liberation
    // Sans has its metrics, as on Debian.
    if (!runInPrefix(s,
                     {"wine", "reg", "add", R"(HKCU\Software\Wine\Fonts\Replacements)", "/v", "Arial", "/t", "REG_SZ",
                      "/d", "Liberation Sans", "/f"},
                     startPatience))
        return Up::failed;
    // The bare Xvfb has no window manager, and Wine waits up to two seconds
    // for one to withdraw each window it hides (wait_for_withdrawn_state):
    // four seconds between the player's Ja and the game's end. Unmanaged,
    // Wine places and hides the windows itself, as it does here anyway.
    if (!runInPrefix(s,
                     {"wine", "reg", "add", R"(HKCU\Software\Wine\X11 Driver)", "/v", "Managed", "/t", "REG_SZ", "/d",
                      "N", "/f"},
                     startPatience))
        return Up::failed;
    pass("a Wine prefix of the run's own is ready, Arial standing for Liberation Sans, no window manager awaited");
    s.loader = {"wine"};
    return Up::ok;
}

} // namespace e2e
