// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child.h"

#include "report.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

QProcessEnvironment toolEnv;

namespace {

// Names the Child responsible for a process; its children inherit it, so
// what a child leaves behind can be told apart from what another left.
constexpr char markName[] = "PLOKKO_E2E_CHILD";
constexpr int pidfdIdType = 3; // P_PIDFD, newer than some C libraries

int pidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void pidfdSignal(int fd, int sig)
{
    ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0);
}

/// The first part of every mark this process gives: its own number.
QByteArray markPrefix()
{
    return QByteArray::number(::getpid()) + '.';
}

// This process's direct children as /proc shows them. Each stays this
// process's child, under the same number, until this process reaps it, which
// only sweep() and QProcess (for the leaders it started) do.
struct Direct {
    pid_t pid;
    pid_t group;
    bool ended;      // a zombie, waiting to be reaped
    bool exiting;    // its memory already gone, not yet a zombie: whose it was is unknown
    QByteArray mark; // empty once ended or exiting, or where the environment had none
};

/// Whether /proc numbers processes as this process does: under a chroot
/// with another namespace's /proc it would not, and nothing is signalled.
bool procIsOurs()
{
    return QFile::symLinkTarget("/proc/self") == "/proc/" + QString::number(::getpid());
}

std::vector<Direct> directChildren()
{
    std::vector<Direct> found;
    if (!procIsOurs())
        return found;
    const pid_t self = ::getpid();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold anything, even ") ".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 3 || fields[1].toInt() != self)
            continue;
        Direct d{pid, fields[2].toInt(), fields[0] == "Z", false, {}};
        QFile environ("/proc/" + entry + "/environ"), cmdline("/proc/" + entry + "/cmdline");
        if (!d.ended && environ.open(QIODevice::ReadOnly))
            for (const QByteArray &var : environ.readAll().split('\0'))
                if (var.startsWith(QByteArray(markName) + '='))
                    d.mark = var.mid(sizeof markName);
        d.exiting = !d.ended && (!cmdline.open(QIODevice::ReadOnly) || cmdline.readAll().isEmpty());
        found.push_back(d);
    }
    return found;
}

// Adopted processes once seen alive with one of this process's marks: they
// are reaped when they end, the others at exit.
std::set<pid_t> adopted;
std::set<const Child *> liveChildren;

/// Signals the adopted children of this process with the given mark (all
/// of them, if empty) or in `group`, and reaps those that ended: what was
/// seen with the mark, or was in `group`; false if none is left, nor any
/// that is exiting and may have been one of them (its own children come to
/// this process only once it has ended). The leaders that QProcess is to
/// reap are left to it.
bool sweep(const QByteArray &mark, pid_t group, int sig)
{
    std::set<pid_t> spare;
    for (const Child *c : liveChildren)
        if (c->heldByQProcess())
            spare.insert(c->pid());
    bool left = false;
    for (const Direct &d : directChildren()) {
        if (spare.count(d.pid))
            continue;
        if (d.ended) { // its environment is gone: known by what it was, or by its group
            if (adopted.count(d.pid) || mark.isEmpty() || (group > 0 && d.group == group)) {
                // /proc may show it ended a moment before it can be reaped.
                if (::waitpid(d.pid, nullptr, WNOHANG) == d.pid)
                    adopted.erase(d.pid);
                else
                    left = true;
            }
            continue;
        }
        if (d.exiting) {
            left = true;
            continue;
        }
        // A group's number stays its own while any process is in it.
        if (!mark.isEmpty() && d.mark != mark && !(group > 0 && d.group == group))
            continue;
        if (d.mark.startsWith(markPrefix()))
            adopted.insert(d.pid);
        ::kill(d.pid, sig); // a child of ours, not yet reaped: its number is still its own
        left = true;
    }
    return left;
}

/// Makes this process the parent of whatever its children leave behind, and
/// ends what is still there when it exits (the leaders have their
/// parent-death signal).
struct Adopter {
    Adopter() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Adopter()
    {
        const auto start = Clock::now();
        while (sweep({}, 0, Clock::now() - start < 2s ? SIGTERM : SIGKILL) && Clock::now() - start < 5s)
            ::usleep(20000);
    }
} adopter;

int counter = 0;

} // namespace

Child::Child(QString name, bool quiet)
    : name(std::move(name)), quiet(quiet), mark(markPrefix() + QByteArray::number(++counter))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    liveChildren.insert(this);
}

Child::~Child()
{
    stop();
    liveChildren.erase(this);
    if (failures && !quiet && !out.isEmpty())
        std::fprintf(stderr, "--- %s said:\n%s\n", qPrintable(name), out.constData());
}

bool Child::start(const QStringList &argv, const QProcessEnvironment &env, int fd3)
{
    if (leader >= 0)
        ::close(leader);
    leader = -1;
    process.setProgram(argv.first());
    process.setArguments(argv.mid(1));
    QProcessEnvironment marked = env;
    marked.insert(markName, QString::fromLatin1(mark));
    process.setProcessEnvironment(marked);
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
    // QProcess reaps its child only in this thread, when asked (through its
    // own pidfd, on Linux 5.4 and later): until then the number is the child's.
    group = static_cast<pid_t>(process.processId());
    leader = pidfdOpen(group);
    if (leader >= 0 && !leaderUnreaped()) {
        ::close(leader);
        leader = -1;
    }
    return true;
}

bool Child::leaderUnreaped() const
{
    siginfo_t info{};
    return leader >= 0 &&
           ::syscall(SYS_waitid, pidfdIdType, leader, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) == 0;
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

void Child::signalAll(int sig)
{
    // The group's number cannot pass to another while its leader is
    // unreaped; nothing reaps it between this check and the signal.
    if (leaderUnreaped())
        ::kill(-group, sig);
    if (leader >= 0)
        pidfdSignal(leader, sig); // where it left its group, too
    else if (process.state() != QProcess::NotRunning && sig == SIGKILL)
        process.kill(); // no pidfd: QProcess knows whether it has reaped it
    else if (process.state() != QProcess::NotRunning)
        process.terminate();
    sweep(mark, group, sig);
}

bool Child::anyLeft()
{
    return sweep(mark, group, 0);
}

bool Child::heldByQProcess() const
{
    return group > 0 && (leaderUnreaped() || process.state() != QProcess::NotRunning);
}

void Child::stop()
{
    if (group <= 0)
        return;
    const auto deadline = Clock::now() + 3s;
    signalAll(SIGTERM);
    process.waitForFinished(3000);
    bool left = anyLeft(); // what it started, too
    while (left && Clock::now() < deadline) {
        QThread::msleep(20);
        left = anyLeft();
    }
    // A killed parent's children come to this process, and are killed in turn.
    for (int round = 0; (left || process.state() != QProcess::NotRunning) && round < 100; ++round) {
        signalAll(SIGKILL);
        process.waitForFinished(3000);
        QThread::msleep(round ? 20 : 0);
        left = anyLeft();
    }
    if (leader >= 0)
        ::close(leader);
    leader = -1;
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
