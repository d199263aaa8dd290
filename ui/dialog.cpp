// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <utility>

#include "centredopening.h"
#include "windowplacement.h"

GameDialog::GameDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // The layout is in pixels for 96 dpi; larger fonts enlarge all of it.
    factor = logicalDpiY() / 96.0;
    setWindowModality(Qt::ApplicationModal);
    // A box must never keep the game alive after the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
}

/// One showing of the box: the modal loop it runs, and how it was answered.
struct GameDialog::Showing {
    QEventLoop loop;
    DialogResult answer = DialogResult::Cancel;
};

GameDialog::~GameDialog()
{
    if (showing)
        showing->loop.exit();
}

DialogResult GameDialog::ShowModal()
{
    if (showing) // already open; cannot happen while the box is modal
        return DialogResult::Cancel;
    Showing current;
    showing = &current;
    show();
    activateWindow();
    watchOwners();
    hadFocus = QGuiApplication::focusWindow() == windowHandle(); // the box is shown, so it has a handle
    focusWatch = connect(qApp, &QGuiApplication::focusWindowChanged, this, &GameDialog::ownerFocused);
    QPointer<GameDialog> alive(this);
    // The answer lets the box go at once: a click that the game takes before
    // this loop has wound down, in the same turn of the event loop as the one
    // that answered, may open it anew, with an answer of its own.
    current.loop.exec(QEventLoop::DialogExec); // returns at once after QCoreApplication::exit
    if (alive && showing == &current) // ended unanswered: the application quits
        finish(DialogResult::Cancel);
    return current.answer;
}

void GameDialog::setVisible(bool visible)
{
    if (visible) {
        if (owner) {
            // Before the box is first mapped, so that a compositor that
            // places windows itself puts it over the game and keeps it there.
            create();
            if (QWindow *w = windowHandle())
                w->setTransientParent(owner->window()->windowHandle());
        }
        if (canPlaceWindows()) {
            // The owner's screen, not the active window's: with no window
            // manager there is no active window once a box has closed.
            if (!placed) {
                const QScreen *s = owner ? owner->screen() : QGuiApplication::primaryScreen();
                if (s) {
                    place = centredOn(*s, size());
                    placed = true;
                }
            }
            move(place);
        }
    }
    QDialog::setVisible(visible);
    if (visible)
        askToOpenCentred(*this);
}

void GameDialog::done(int r)
{
    finish(r == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel);
}

TextLabel *GameDialog::label(const QString &text, int x, int y, int pixelSize, const QColor &colour)
{
    return at(new TextLabel(this, text, px(pixelSize), colour), x, y);
}

Picture *GameDialog::picture(const QString &art, int x, int y, int w, int h, bool stretch)
{
    return at(new Picture(this, art, stretch), x, y, w, h);
}

void GameDialog::finish(DialogResult r)
{
    Showing *answered = std::exchange(showing, nullptr);
    if (answered) {
        answered->answer = r;
        disconnect(focusWatch);
        forgetOwners();
    }
    hide();
    if (answered)
        answered->loop.quit();
}

void GameDialog::FormPaint()
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The border is drawn in the device's own pixels: a one-pixel line in
    // logical pixels would come out 1 or 2 pixels wide on different sides
    // at a scale of 1.5.
    const qreal dpr = p.paintEngine()->paintDevice()->devicePixelRatioF();
    const int w = qRound(width() * dpr), h = qRound(height() * dpr);
    const int line = qMax(1, qRound(dpr));
    p.scale(1 / dpr, 1 / dpr);
    p.fillRect(0, 0, w, line, boxBorderGrey);
    p.fillRect(0, h - line, w, line, boxBorderGrey);
    p.fillRect(0, 0, line, h, boxBorderGrey);
    p.fillRect(w - line, 0, line, h, boxBorderGrey);
}

void GameDialog::showEvent(QShowEvent *e)
{
    // Named to the window system by its heading: untitled, Qt would name it
    // after the program, "Plokko!" like the main window, and a screen
    // reader that tells windows apart by name (Orca's mouse review) would
    // take the box for the main window and point through it.
    setWindowTitle(heading());
    QDialog::showEvent(e);
}

void GameDialog::closeEvent(QCloseEvent *e)
{
    // The window system's close command: the box ends with Cancel.
    finish(DialogResult::Cancel);
    e->accept();
}

void GameDialog::keyPressEvent(QKeyEvent *e)
{
    // Neither Escape nor Enter does anything; QDialog would close the box.
    QWidget::keyPressEvent(e);
}

bool GameDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Hide)
        checkOwners();
    return QDialog::eventFilter(watched, e);
}

// The windows the box belongs to: every other primary window on screen when
// it opened. If all of them go (closed, hidden or destroyed while the box is
// open), the box closes too instead of waiting unseen.
void GameDialog::watchOwners()
{
    forgetOwners();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || qobject_cast<GameDialog *>(w) || !w->isWindow()
            || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        owners.emplace_back(w);
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, this, &GameDialog::checkOwners, Qt::UniqueConnection);
    }
}

// A window the box blocks took the focus from the box: the window system may
// well have put it above the box too, and the player could reach neither.
// Until the box has had the focus, the game's is only the focus coming back
// late from the box before, and no reason to move this one.
void GameDialog::ownerFocused(QWindow *window)
{
    if (!showing || !window || !isVisible())
        return;
    if (window == windowHandle()) {
        hadFocus = true;
        return;
    }
    if (!hadFocus)
        return;
    for (const QPointer<QWidget> &w : owners)
        if (w && w->windowHandle() == window) {
            bringBackOnTop(*this);
            return;
        }
}

void GameDialog::forgetOwners()
{
    for (const QPointer<QWidget> &w : owners)
        if (w) {
            w->removeEventFilter(this);
            disconnect(w, &QObject::destroyed, this, &GameDialog::checkOwners);
        }
    owners.clear();
}

void GameDialog::checkOwners()
{
    if (!showing || owners.empty())
        return;
    for (const QPointer<QWidget> &w : owners)
        if (w && w->isVisible())
            return;
    finish(DialogResult::Cancel);
}
