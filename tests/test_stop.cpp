// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Stopping a desktop's child ends everything the child started and nothing
// else: not even a process that took the number of a child that ended long
// before. The number a new process takes can be chosen only in a PID
// namespace of one's own, as root: the test runs itself in one (unshare), as
// its second process, so that what a child leaves behind comes to it and not
// to the namespace's first. Skipped where it cannot.
//
//   test_stop            checks, in a namespace of its own
#include "child.h"
#include "report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {

// A process of this test's that is no Child's: it makes strangers, each with
// the number asked for and leading a process group of its own, as another
// user's program would, and tells whether they still run.
struct Strangers {
    int ask = -1, answer = -1;
    pid_t maker = 0;

    bool start()
    {
        int toMaker[2], fromMaker[2];
        if (::pipe(toMaker) != 0 || ::pipe(fromMaker) != 0)
            return false;
        maker = ::fork();
        if (maker < 0)
            return false;
        if (maker == 0) {
            ::close(toMaker[1]);
            ::close(fromMaker[0]);
            serve(toMaker[0], fromMaker[1]);
            ::_exit(0);
        }
        ::close(toMaker[0]);
        ::close(fromMaker[1]);
        ask = toMaker[1];
        answer = fromMaker[0];
        return true;
    }

    // Positive: make a stranger with that number, answering its number (or
    // 0). Negative: answer whether the stranger with that number runs (1).
    static void serve(int in, int out)
    {
        std::vector<pid_t> made;
        int request = 0;
        while (::read(in, &request, sizeof request) == sizeof request) {
            int reply = 0;
            if (request > 0) {
                const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
                char last[16];
                const int n = std::snprintf(last, sizeof last, "%d", request - 1);
                if (fd >= 0 && ::write(fd, last, n) == n) {
                    const pid_t stranger = ::fork();
                    if (stranger == 0) {
                        ::setpgid(0, 0);
                        ::pause();
                        ::_exit(0);
                    }
                    ::setpgid(stranger, stranger);
                    made.push_back(stranger);
                    reply = stranger;
                }
                if (fd >= 0)
                    ::close(fd);
            } else {
                reply = ::waitpid(-request, nullptr, WNOHANG) == 0;
            }
            if (::write(out, &reply, sizeof reply) != sizeof reply)
                break;
        }
        for (const pid_t stranger : made) { // its own children, not yet reaped
            ::kill(stranger, SIGKILL);
            ::waitpid(stranger, nullptr, 0);
        }
    }

    int call(int request) const
    {
        int reply = 0;
        if (::write(ask, &request, sizeof request) != sizeof request ||
            ::read(answer, &reply, sizeof reply) != sizeof reply)
            return 0;
        return reply;
    }
};

Strangers strangers;

/// The processes of this namespace but its first, this one, the stranger
/// maker and its strangers: "number command", or "number (ended)".
QStringList others()
{
    QStringList found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t pid = entry.toInt();
        QFile stat("/proc/" + entry + "/stat"), cmdline("/proc/" + entry + "/cmdline");
        if (pid <= 1 || pid == ::getpid() || pid == strangers.maker || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toInt() == strangers.maker)
            continue;
        const QByteArray command = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ') : "";
        found << entry + " " + (fields[0] == "Z" ? "(ended)" : QString::fromUtf8(command).trimmed());
    }
    return found;
}

/// Waits until `count` processes of the namespace sleep as the child's script has them.
bool sleepers(qsizetype count)
{
    for (int i = 0; i < 250; ++i) {
        if (others().filter(QRegularExpression(" sleep 600$")).size() >= count)
            return true;
        QThread::msleep(20);
    }
    return false;
}

void strangerLives()
{
    Child ended("true");
    if (!ended.start({"true"}, QProcessEnvironment::systemEnvironment()) || !ended.waitForEnd(5000)) {
        fail("'true' ran and ended: " + QString::fromUtf8(ended.output()));
        return;
    }
    const pid_t number = ended.pid();
    const int stranger = strangers.call(number);
    if (stranger != number) {
        fail(QString("a stranger takes the ended child's number %1: it got %2").arg(number).arg(stranger));
        return;
    }
    ended.stop();
    check("a stranger that took an ended child's number, leading a group of the same number, "
          "lives on after the child's stop",
          strangers.call(-stranger) == 1 ? QStringList{} : QStringList{"it was ended"});
}

void leftBehindEnds()
{
    // Left in its group, in a session of their own, and one under another.
    struct Case {
        const char *what;
        const char *script;
        bool waitForLeader;
    };
    for (const Case &c : {
             Case{"what an ended child left behind ends with its stop",
                  "sleep 600 & setsid sleep 600 & sh -c 'sleep 600 & exec sleep 600' & exit 0", true},
             Case{"a running child ends with everything it started",
                  "sleep 600 & setsid sleep 600 & sh -c 'sleep 600 & exec sleep 600' & wait", false},
         }) {
        Child child("sh");
        if (!child.start({"sh", "-c", c.script}, QProcessEnvironment::systemEnvironment())) {
            fail(QString(c.what) + ": sh did not start");
            continue;
        }
        const bool started = sleepers(4);
        if (c.waitForLeader)
            child.waitForEnd(5000);
        const QStringList before = others();
        child.stop();
        const QStringList after = others();
        check(c.what, started && after.isEmpty()
                          ? QStringList{}
                          : QStringList{"before the stop: " + before.join(", "), "after it: " + after.join(", ")});
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 1) {
        if (::geteuid() != 0) {
            std::printf("SKIP: choosing a process number takes root, in a PID namespace of the test's own\n");
            return skipped;
        }
        if (std::system("unshare --pid --fork --mount-proc true 2>/dev/null") != 0) {
            std::printf("SKIP: no PID namespace of the test's own here (unshare --pid --fork --mount-proc)\n");
            return skipped;
        }
        // sh stays the namespace's first process: a second command keeps it from exec'ing this one.
        const QByteArray inside = QByteArray("'") + argv[0] + "' --inside; exit $?";
        ::execlp("unshare", "unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "sh", "-c",
                 inside.constData(), static_cast<char *>(nullptr));
        std::perror("unshare");
        return 1;
    }
    if (!strangers.start()) { // before any thread: it forks
        fail("the stranger maker did not start");
        return 1;
    }
    QCoreApplication app(argc, argv);
    strangerLives();
    leftBehindEnds();
    std::printf("%s: %d failed\n", failures ? "FAILED" : "PASSED", failures);
    return failures ? 1 : 0;
}
