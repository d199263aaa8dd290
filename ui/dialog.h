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

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <vector>

#include "artwork.h"

enum class DialogResult { Cancel, Ok, Yes, No };

/// Turns mouse events into clicks: a left press and a release over the same
/// control. The second press of a double click arrives as a double-click
/// event and starts nothing, so a double click is one click, not two.
class ClickDetector {
public:
    void press(const QMouseEvent &e)
    {
        if (e.button() == Qt::LeftButton)
            armed = true;
    }
    /// True if this release completes a click on `control`.
    bool release(const QMouseEvent &e, const QWidget &control)
    {
        if (e.button() != Qt::LeftButton)
            return false;
        const bool click = armed && control.rect().contains(e.position().toPoint());
        armed = false;
        return click;
    }
    void doubleClick() { armed = false; }

private:
    bool armed = false;
};

/// A label of a box: bold Arial in a given colour on black, sized to its text.
class DialogLabel : public QLabel {
    Q_OBJECT
public:
    DialogLabel(QWidget *parent, const QString &text, int pixelSize, const QColor &colour) : QLabel(parent)
    {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(pixelSize);
        f.setBold(true);
        setFont(f);
        setAutoFillBackground(true);
        setColour(colour);
        setText(text);
        adjustSize();
    }

    void setColour(const QColor &colour)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, colour);
        setPalette(pal);
    }
    QColor colour() const { return palette().color(QPalette::WindowText); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override { clicks.press(*e); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (clicks.release(*e, *this))
            emit clicked();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { clicks.doubleClick(); }

private:
    ClickDetector clicks;
};

/// A picture of a box: drawn unscaled from the top-left corner, or stretched
/// over the whole control. Rendered for the screen's pixel ratio when painted.
class DialogPicture : public QWidget {
    Q_OBJECT
public:
    DialogPicture(QWidget *parent, const QString &artName, bool stretch = false)
        : QWidget(parent), name(artName), stretched(stretch)
    {
    }

    QString art() const { return name; }
    bool stretch() const { return stretched; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        if (pixmap.isNull() || pixmap.devicePixelRatio() != dpr)
            pixmap = artPixmap(name, dpr);
        QPainter p(this);
        if (stretched) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(rect(), pixmap);
        } else {
            p.drawPixmap(QPointF(0, 0), pixmap);
        }
    }
    void mousePressEvent(QMouseEvent *e) override { clicks.press(*e); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (clicks.release(*e, *this))
            emit clicked();
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { clicks.doubleClick(); }

private:
    QString name;
    bool stretched;
    QPixmap pixmap;
    ClickDetector clicks;
};

/// A frameless modal box of the game.
class GameDialog : public QDialog {
    Q_OBJECT
public:
    /// For tests: when set, ShowModal shows the box, asks this function for
    /// the answer instead of running the modal loop, hides the box and
    /// returns the answer.
    static inline std::function<DialogResult(GameDialog &)> testAnswer;

    explicit GameDialog(QWidget *parent = nullptr) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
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

    ~GameDialog() override
    {
        if (loop)
            loop->exit();
    }

    /// Shows the box modally and returns how it was closed. Returns Cancel at
    /// once if the application is already on its way out.
    DialogResult ShowModal()
    {
        if (loop) // already open; cannot happen while the box is modal
            return DialogResult::Cancel;
        answer = DialogResult::Cancel;
        show();
        activateWindow();
        if (testAnswer) {
            answer = testAnswer(*this);
            hide();
            return answer;
        }

        watchOwners();
        QPointer<GameDialog> alive(this);
        QEventLoop modal;
        loop = &modal;
        modal.exec(QEventLoop::DialogExec); // returns at once after QCoreApplication::exit
        if (!alive)
            return DialogResult::Cancel;
        loop = nullptr;
        forgetOwners();
        hide();
        return answer;
    }

    /// 96-dpi pixels to this screen's pixels.
    int px(int designPixels) const { return qRound(designPixels * factor); }
    qreal scale() const { return factor; }

    /// Where the box appears: the centre of the screen, fixed by the first showing.
    QPoint placement() const { return place; }

    void setVisible(bool visible) override
    {
        if (visible) {
            if (!placed) {
                const QScreen *s = QGuiApplication::primaryScreen();
                if (const QWidget *w = QApplication::activeWindow())
                    s = w->screen();
                if (s) {
                    const QRect g = s->geometry();
                    place = QPoint(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
                    placed = true;
                }
            }
            move(place);
        }
        QDialog::setVisible(visible);
    }

    /// Ends the box with the given answer and hides it.
    void done(int r) override { finish(r == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel); }

protected:
    /// Sizes the box in 96-dpi pixels.
    void setDesignSize(int w, int h) { setFixedSize(px(w), px(h)); }

    /// A control in 96-dpi pixels.
    template <typename Control> Control *at(Control *c, int x, int y, int w = -1, int h = -1)
    {
        if (w < 0)
            c->move(px(x), px(y));
        else
            c->setGeometry(px(x), px(y), px(w), px(h));
        return c;
    }

    DialogLabel *label(const QString &text, int x, int y, int pixelSize, const QColor &colour)
    {
        return at(new DialogLabel(this, text, px(pixelSize), colour), x, y);
    }

    void finish(DialogResult r)
    {
        answer = r;
        hide();
        if (loop)
            loop->quit();
    }

    /// The box: black, with a one-pixel light grey border.
    void FormPaint()
    {
        QPainter p(this);
        const QColor border(170, 170, 170);
        const int w = width(), h = height();
        p.fillRect(rect(), Qt::black);
        p.fillRect(0, 0, w, 1, border);
        p.fillRect(0, h - 1, w, 1, border);
        p.fillRect(0, 0, 1, h, border);
        p.fillRect(w - 1, 0, 1, h, border);
    }

    void paintEvent(QPaintEvent *) override { FormPaint(); }

    /// The window system's close command: the box ends with Cancel.
    void closeEvent(QCloseEvent *e) override
    {
        finish(DialogResult::Cancel);
        e->accept();
    }

    /// Neither Escape nor Enter does anything; QDialog would close the box.
    void keyPressEvent(QKeyEvent *e) override { QWidget::keyPressEvent(e); }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            checkOwners();
        return QDialog::eventFilter(watched, e);
    }

private:
    // The windows the box belongs to: every other primary window on screen
    // when it opened. If all of them go (closed, hidden or destroyed while
    // the box is open), the box closes too instead of waiting unseen.
    void watchOwners()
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

    void forgetOwners()
    {
        for (const QPointer<QWidget> &w : owners)
            if (w) {
                w->removeEventFilter(this);
                disconnect(w, &QObject::destroyed, this, &GameDialog::checkOwners);
            }
        owners.clear();
    }

    void checkOwners()
    {
        if (!loop || owners.empty())
            return;
        for (const QPointer<QWidget> &w : owners)
            if (w && w->isVisible())
                return;
        finish(DialogResult::Cancel);
    }

    qreal factor = 1.0;
    QEventLoop *loop = nullptr;
    DialogResult answer = DialogResult::Cancel;
    std::vector<QPointer<QWidget>> owners;
    QPoint place;
    bool placed = false;
};
