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
class Notice : public QWidget {
public:
    explicit Notice(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(0, 0, 0, 0);
        hide();
    }
    QString sentence;
};

class NoticeInterface : public QAccessibleWidget {
public:
    explicit NoticeInterface(Notice *n) : QAccessibleWidget(n, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<const Notice *>(widget())->sentence : QString();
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
    auto *notice = dynamic_cast<Notice *>(object);
    return notice ? new NoticeInterface(notice) : nullptr;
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
    notice->sentence = sentence;
    // The new name first, for a reader that keeps names it has read.
    QAccessibleEvent renamed(notice, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // Orca reads a notification as it is shown.
    notice->hide();
    notice->show();
}

#endif
