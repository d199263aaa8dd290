// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "announce.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// Orca 45.2 and later speak it as it comes; Orca 43 has no ear for it.
void prepareAnnouncements(QWidget &) {}

void announce(QWidget &window, const QString &sentence)
{
    QAccessibleAnnouncementEvent event(&window, sentence);
    QAccessible::updateAccessibility(&event);
}

#else

namespace {

/// Takes no room, paints nothing and takes no click: only a reader finds it.
class Quiet : public QWidget {
public:
    explicit Quiet(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, 0, 0);
    }
};

/// The notice's one line: the sentence.
class NoticeLine : public Quiet {
public:
    using Quiet::Quiet;
    QString sentence;
};

/// Orca 43 speaks a notification's name and then its labels, and shows
/// only its labels in braille and keeps only them in its history of
/// messages: so the sentence is a label in it, and the notice has no name.
class Notice : public Quiet {
public:
    explicit Notice(QWidget *parent) : Quiet(parent), line(new NoticeLine(this)) { hide(); }
    NoticeLine *line;
};

/// Off every screen: a reader that reviews the window would find an empty
/// notification there, where the status line holds the sentence again.
class NoticeInterface : public QAccessibleWidget {
public:
    explicit NoticeInterface(Notice *n) : QAccessibleWidget(n, QAccessible::Notification) {}

    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override { return QRect(-1, -1, 0, 0); }
};

/// Shown while its notice is, though it takes no room: Orca reads only the
/// labels on screen.
class NoticeLineInterface : public QAccessibleWidget {
public:
    explicit NoticeLineInterface(NoticeLine *l) : QAccessibleWidget(l, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<const NoticeLine *>(widget())->sentence : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.offscreen = false;
        return s;
    }
};

Notice *noticeOf(const QWidget &window)
{
    for (QObject *child : window.children())
        if (auto *notice = dynamic_cast<Notice *>(child))
            return notice;
    return nullptr;
}

QAccessibleInterface *noticeFactory(const QString &, QObject *object)
{
    if (auto *notice = dynamic_cast<Notice *>(object))
        return new NoticeInterface(notice);
    if (auto *line = dynamic_cast<NoticeLine *>(object))
        return new NoticeLineInterface(line);
    return nullptr;
}

} // namespace

void prepareAnnouncements(QWidget &window)
{
    static const bool installed = (QAccessible::installFactory(noticeFactory), true);
    Q_UNUSED(installed);
    if (!noticeOf(window))
        new Notice(&window);
}

void announce(QWidget &window, const QString &sentence)
{
    Notice *notice = noticeOf(window);
    if (!notice)
        return;
    notice->line->sentence = sentence;
    // The new name first, for a reader that keeps names it has read.
    QAccessibleEvent renamed(notice->line, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // Orca reads a notification as it is shown.
    notice->hide();
    notice->show();
}

#endif
