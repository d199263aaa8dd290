// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child.h"

#include "report.h"

#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

QProcessEnvironment toolEnv;

Child::Child(QString name, bool quiet) : name(std::move(name)), quiet(quiet)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

Child::~Child()
{
    stop();
    if (failures && !quiet && !out.isEmpty())
        std::fprintf(stderr, "--- %s said:\n%s\n", qPrintable(name), out.constData());
}

bool Child::start(const QStringList &argv, const QProcessEnvironment &env, int fd3)
{
    process.setProgram(argv.first());
    process.setArguments(argv.mid(1));
    process.setProcessEnvironment(env);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, fd3] {
        // Between fork and exec in a threaded process: async-signal-safe calls only.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127); // this process died before the line above
        if (fd3 == 3)
            ::fcntl(3, F_SETFD, 0);
        else if (fd3 >= 0)
            ::dup2(fd3, 3); // without close-on-exec, unlike fd3
    });
    process.start();
    if (!process.waitForStarted(std::chrono::milliseconds(startPatience).count())) {
        out += process.errorString().toUtf8();
        return false;
    }
    group = static_cast<pid_t>(process.processId());
    return true;
}

bool Child::running()
{
    collect();
    return process.state() != QProcess::NotRunning;
}

bool Child::waitForEnd(int ms)
{
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(ms);
    return !running();
}

const QByteArray &Child::output(int ms)
{
    collect(ms);
    return out;
}

QString Child::ending() const
{
    return process.exitStatus() == QProcess::CrashExit ? QString("killed by signal %1").arg(process.exitCode())
                                                       : QString("exit status %1").arg(process.exitCode());
}

bool Child::succeeded() const
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void Child::stop()
{
    if (group <= 0)
        return;
    const auto deadline = Clock::now() + 3s;
    ::kill(-group, SIGTERM);
    process.waitForFinished(3000);
    while (::kill(-group, 0) == 0 && Clock::now() < deadline) // what it started, too
        QThread::msleep(10);
    ::kill(-group, SIGKILL);
    process.waitForFinished(3000);
    group = 0;
    collect();
}

void Child::collect(int ms)
{
    if (process.state() != QProcess::NotRunning)
        while (process.waitForReadyRead(ms))
            ms = 0;
    out += process.readAll();
}

bool Child::waitUntil(const std::function<bool()> &ready)
{
    const auto deadline = Clock::now() + startPatience;
    while (!ready()) {
        if (!running() || Clock::now() >= deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

Ran run(const QStringList &argv, Child *watch)
{
    Ran r;
    Child c(argv.first(), true);
    if (!c.start(argv, toolEnv)) {
        r.why = "could not start it: " + QString::fromUtf8(c.output());
        return r;
    }
    const auto deadline = Clock::now() + startPatience;
    while (r.why.isEmpty() && !c.waitForEnd(50)) {
        if (Clock::now() >= deadline)
            r.why = "it did not finish in time";
        else if (watch && !watch->running())
            r.why = watch->name + " ended meanwhile: " + watch->ending();
    }
    r.out = c.output();
    if (r.why.isEmpty() && !c.succeeded())
        r.why = c.ending() + ", saying: " + QString::fromUtf8(r.out).trimmed();
    r.ok = r.why.isEmpty();
    return r;
}

std::optional<QByteArray> mustRun(const QStringList &argv)
{
    const Ran r = run(argv);
    if (!r.ok) {
        fail("'" + argv.join(' ') + "': " + r.why);
        return std::nullopt;
    }
    return r.out;
}

} // namespace e2e
