// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The processes a desktop is made of, and the tools that drive it.
//
// Every child runs in a process group of its own, gets SIGTERM if this process
// dies, and is ended with everything it started when done: neither a failure
// nor a killed test leaves anything behind. This process adopts what its
// children leave behind (a child subreaper), and signals only what is
// provably its own: a process that is its child and not yet reaped, whose
// number therefore cannot have passed to another; a group only while its
// leader is such a child; the leader through a pidfd. What the children
// print is kept in memory and shown only on failure.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace e2e {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous for a loaded CI machine; all of the patiences together stay inside
// CTest's timeout (180 s), so that a hang shows as a failure with its reasons.
constexpr auto startPatience = 20s; // a server, a tool or the window

/// A child process in a process group of its own, which dies with it: when
/// this object goes, or when this process dies.
class Child {
public:
    /// A quiet child's output goes only where its caller puts it; the others
    /// tell theirs when they go, if anything failed.
    explicit Child(QString name, bool quiet = false);
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child();

    /// Starts argv; fd3, if given, is the child's descriptor 3.
    bool start(const QStringList &argv, const QProcessEnvironment &env, int fd3 = -1);
    bool running();
    /// Waits up to ms for the child to end; true once it has.
    bool waitForEnd(int ms);
    /// Waits until `ready` holds; false if the child ends or the patience
    /// for a start runs out first.
    bool waitUntil(const std::function<bool()> &ready);
    /// Everything it has printed so far; waits up to ms for more.
    const QByteArray &output(int ms = 0);
    QString ending() const;
    bool succeeded() const;
    pid_t pid() const { return group; } // the leader's, which leads the group
    /// Asks the child and everything it started to end, then insists; signals
    /// nothing that is not this process's own.
    void stop();
    /// Whether the leader is still QProcess's to reap.
    bool heldByQProcess() const;

    const QString name;

private:
    void collect(int ms = 0);
    void signalAll(int sig);
    bool anyLeft();

    const bool quiet;
    QProcess process;
    QByteArray out;
    bool leaderUnreaped() const;

    const QByteArray mark; // in the environment of everything it starts
    pid_t group = 0;       // the leader's number: valid only while leaderUnreaped()
    int leader = -1;       // a pidfd of the leader, which no other process can take over
};

/// The environment of xdotool, xsetroot and the compositors: the Xvfb, nothing else.
extern QProcessEnvironment toolEnv;

struct Ran {
    bool ok = false;
    QByteArray out;
    QString why;
};

/// Runs a command to its end, bounded in time; gives up early if `watch` ends meanwhile.
Ran run(const QStringList &argv, Child *watch = nullptr);

/// Runs a command that has to succeed; reports it if it does not.
std::optional<QByteArray> mustRun(const QStringList &argv);

} // namespace e2e
