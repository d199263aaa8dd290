// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the four small boxes of the game have in common.
//
// A box is a frameless black window with a thin grey border, laid out in
// pixels for 96 dpi and scaled by the font resolution. It runs its own modal
// loop instead of QDialog::exec so that it always ends hidden and with a
// defined answer: closed by one of its controls, by the window system, by the
// application quitting, or because the window it belongs to went away. The
// winner box runs inside a click on the board, so a caller must always get
// control back.
#pragma once

#include <QDialog>
#include <QPointer>

#include <vector>

#include "boxcolours.h"
#include "controls.h"

class QWindow;

enum class DialogResult { Cancel, Ok, Yes, No };

/// A frameless modal box of the game.
class GameDialog : public QDialog {
    Q_OBJECT
public:
    explicit GameDialog(QWidget *parent = nullptr);
    ~GameDialog() override;

    /// Shows the box modally and returns how it was closed.
    DialogResult ShowModal();

    /// 96-dpi pixels to this screen's pixels.
    int px(int designPixels) const { return qRound(designPixels * factor); }
    qreal scale() const { return factor; }

    /// The window the box belongs to: it opens centred on that window's
    /// screen, and the window system keeps it above that window.
    void setOwner(QWidget *window) { owner = window; }

    void setVisible(bool visible) override;

    // What the box says, for those who cannot see it.
    /// Its heading.
    virtual QString heading() const { return {}; }
    /// The text below its heading, where there is more than its buttons.
    virtual QString message() const { return {}; }

    /// Ends the box with the given answer and hides it.
    void done(int r) override;

protected:
    /// The grey of the boxes' texts.
    static QColor textGrey() { return boxTextGrey; }

    /// Sizes the box in 96-dpi pixels.
    void setDesignSize(int w, int h) { setFixedSize(px(w), px(h)); }

    /// Places a control, in 96-dpi pixels.
    template <typename Control> Control *at(Control *c, int x, int y, int w = -1, int h = -1)
    {
        if (w < 0)
            c->move(px(x), px(y));
        else
            c->setGeometry(px(x), px(y), px(w), px(h));
        return c;
    }

    TextLabel *label(const QString &text, int x, int y, int pixelSize, const QColor &colour);
    Picture *picture(const QString &art, int x, int y, int w, int h, bool stretch = false);

    void finish(DialogResult r);

    /// The box: black, with a one-pixel light grey border.
    void FormPaint();

    void paintEvent(QPaintEvent *) override { FormPaint(); }
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void watchOwners();
    void forgetOwners();
    void checkOwners();
    void ownerFocused(QWindow *window);

    qreal factor = 1.0;
    struct Showing;
    Showing *showing = nullptr; // while the box is open and not yet answered
    std::vector<QPointer<QWidget>> owners;
    QMetaObject::Connection focusWatch;
    bool hadFocus = false; // since it opened
    QPointer<QWidget> owner;
    QPoint place;
    bool placed = false;
};
