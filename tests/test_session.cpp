// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether the game tells libdbus to start no session bus: the environment
// in, the bus address set out. The user's bus socket is a real socket in a
// temporary runtime directory, or something else by that name.
#include <QtTest>

#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "session.h"

namespace {

/// Leaves a Unix socket at `path`.
bool makeSocket(const QByteArray &path)
{
    // Zeroed first, so the copied path is followed by a terminating zero without adding one.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating zero needs a byte: where sun_path holds 108
    // bytes, the longest path that fits has 107.
    if (size_t(path.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // Binding is what creates the socket's entry in the file system. Closing the descriptor does
    // not remove it, so the entry stays although nothing listens there.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound;
}

/// A runtime directory of the given kind; its path, or "" for an empty
/// XDG_RUNTIME_DIR, or a null array for none at all.
QByteArray runtimeDir(const QTemporaryDir &dir, const QString &kind)
{
    // Null and empty stay distinct here: decision() turns a null array into a null pointer, and an
    // empty one into a pointer to "".
    if (kind == QLatin1String("unset"))
        return {};
    if (kind == QLatin1String("empty"))
        return QByteArray("");
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray bus = root + "/bus";
    bool made = true;
    if (kind == QLatin1String("socket")) {
        made = makeSocket(bus);
    } else if (kind == QLatin1String("symlink to socket")) {
        // The link's target is relative, so it is resolved from the link's own directory and leads
        // to the socket made beside it.
        made = makeSocket(root + "/elsewhere") && ::symlink("elsewhere", bus.constData()) == 0;
    } else if (kind == QLatin1String("file")) {
        QFile f(QFile::decodeName(bus));
        made = f.open(QIODevice::WriteOnly);
    } else if (kind == QLatin1String("directory")) {
        made = ::mkdir(bus.constData(), 0700) == 0;
    } else if (kind != QLatin1String("no bus")) {
        // A misspelt kind in a row fails the test instead of passing as a directory without a bus.
        made = false;
    }
    // Failure travels in the path itself: decision() looks for the leading "cannot" and shows the
    // whole text as its message.
    return made ? root : QByteArray("cannot make " + kind.toUtf8());
}

} // namespace

// Checks the choice in two ways: decision() hands every input over as an argument, while
// environment() sets real variables and looks at what the call leaves in them.
class TestSession : public QObject {
    Q_OBJECT

private slots:
    void decision_data()
    {
        QTest::addColumn<bool>("addressSet");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR is and holds as "bus"
        QTest::addColumn<bool>("othersSocket"); // the socket belongs to another user
        QTest::addColumn<QByteArray>("expected"); // empty: the environment stays as it is

        const QByteArray off("disabled:");
        QTest::newRow("nothing set") << false << QByteArray() << "unset" << false << off;
        QTest::newRow("empty address") << true << QByteArray("") << "unset" << false << off;
        QTest::newRow("empty runtime dir") << false << QByteArray() << "empty" << false << off;
        QTest::newRow("no bus in runtime dir") << false << QByteArray() << "no bus" << false << off;
        QTest::newRow("user bus") << false << QByteArray() << "socket" << false << QByteArray();
        // An empty address counts as none, so the socket decides, just as in the row before.
        QTest::newRow("user bus, empty address") << true << QByteArray("") << "socket" << false << QByteArray();
        // Differs from "user bus" only in the user id asked about; the socket is made the same
        // way.
        QTest::newRow("another user's bus") << false << QByteArray() << "socket" << true << off;
        // The link leads to a real socket of the right user, so a check that followed links would
        // fail this row.
        QTest::newRow("bus only linked") << false << QByteArray() << "symlink to socket" << false << off;
        QTest::newRow("bus a plain file") << false << QByteArray() << "file" << false << off;
        QTest::newRow("bus a directory") << false << QByteArray() << "directory" << false << off;
        QTest::newRow("address set") << true << QByteArray("unix:path=/run/user/1000/bus") << "unset" << false
                                     << QByteArray();
        // An address that is set stands by itself: the missing bus does not matter.
        QTest::newRow("address set, no bus") << true << QByteArray("unix:abstract=/tmp/dbus-x") << "no bus"
                                             << false << QByteArray();
        QTest::newRow("autolaunch asked for") << true << QByteArray("autolaunch:") << "unset" << false
                                              << QByteArray();
    }

    void decision()
    {
        QFETCH(bool, addressSet);
        QFETCH(QByteArray, address);
        QFETCH(QString, runtime);
        QFETCH(bool, othersSocket);
        QFETCH(QByteArray, expected);

        // Removes the directory and its contents at the end of the row, so it has to outlive the
        // call below.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray run = runtimeDir(dir, runtime);
        QVERIFY2(!run.startsWith("cannot"), run.constData());
        // The socket belongs to the user running the test. Asking on behalf of the next user id
        // makes it someone else's without a change of owner, which would take privileges.
        const uid_t uid = othersSocket ? ::getuid() + 1 : ::getuid();
        const std::string got = session::busAddressOverride(addressSet ? address.constData() : nullptr,
                                                            run.isNull() ? nullptr : run.constData(), uid);
        // Null and empty arrays compare equal, so a row's QByteArray() matches an empty string
        // returned.
        QCOMPARE(QByteArray::fromStdString(got), expected);
    }

    void environment_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: unset
        QTest::addColumn<bool>("userBus");
        QTest::addColumn<QByteArray>("after"); // null: unset

        QTest::newRow("no bus") << QByteArray() << false << QByteArray("disabled:");
        QTest::newRow("empty address, no bus") << QByteArray("") << false << QByteArray("disabled:");
        QTest::newRow("user bus") << QByteArray() << true << QByteArray();
        QTest::newRow("address set") << QByteArray("unix:path=/tmp/x") << false << QByteArray("unix:path=/tmp/x");
    }

    // The program's call, on this process's own environment.
    void environment()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, userBus);
        QFETCH(QByteArray, after);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (userBus)
            QVERIFY(makeSocket(QFile::encodeName(dir.path()) + "/bus"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        if (before.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", before);

        noSessionBusAutolaunch();

        // Checked apart from the value, since the comparison below cannot tell an unset variable
        // from an empty one.
        QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), !after.isNull());
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), after.isNull() ? QByteArray() : after);
    }

    // Runs after each row, failed ones included, because the environment belongs to the whole
    // process and would carry over into the next row.
    void cleanup()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
