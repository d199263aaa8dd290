// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The buckets are push buttons, not the cells of a table: they never take
// the keyboard focus (the game is played with the mouse alone), and a screen
// reader speaks a table's row and column only as the focus moves through it.
// A button it reads wherever the player reviews the window, with its name,
// whether it is available, and its press action; so each bucket's name
// carries its column and row itself.
#include "accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <array>
#include <vector>

#include "announce.h"
#include "gamewindows.h"
#include "moveannouncer.h"
#include "playername.h"
#include "readerplacement.h"
#include "statusline.h"

namespace {

/// The game's announcer, which the winner box asks for the move that won.
QPointer<MoveAnnouncer> gameAnnouncer;

TForm1 *formOf(const QWidget &w)
{
    return qobject_cast<TForm1 *>(w.parentWidget());
}

// --- clicks ------------------------------------------------------------------

// Where the window system would deliver a left click: the control is on
// screen, and no box holds the game while the control lies outside it.
bool reachable(const QWidget &control)
{
    if (!control.isVisible() || !control.isEnabled())
        return false;
    const QWidget *box = QApplication::activeModalWidget();
    return !box || box == control.window();
}

// From the event loop, as a click comes: a box the click opens runs a loop
// of its own, and the screen reader's request must not wait until it closes.
// A reader's click command clicks with the mouse first and may press the
// action as well (Orca's does when it doubts its clicks reached the game):
// right after a click on the same control, the press is that click again.
template <typename Control> void clickLater(Control *control)
{
    if (clickedJustNow(*control))
        return;
    QTimer::singleShot(0, control, [control] {
        if (reachable(*control))
            clickWithoutMouse(*control, [control] { emit control->clicked(); });
    });
}

void click(QWidget *control)
{
    if (auto *picture = qobject_cast<Picture *>(control))
        clickLater(picture);
    else if (auto *label = qobject_cast<TextLabel *>(control))
        clickLater(label);
}

bool clickable(const QWidget &w)
{
    if (const auto *picture = qobject_cast<const Picture *>(&w))
        return picture->clickable();
    const auto *label = qobject_cast<const TextLabel *>(&w);
    return label && label->clickable();
}

// --- names ---------------------------------------------------------------------

/// A picture's name: its hint, or what it shows where it has none; empty for
/// one that only decorates.
QString pictureName(const Picture &p)
{
    if (!p.toolTip().isEmpty())
        return p.toolTip();
    struct ArtName {
        const char *art;
        const char *name;
    };
    static constexpr std::array<ArtName, 3> artNames{{{"title", "Plokko!"}, {"ok", "OK"}, {"mascot_whole", "Mibo"}}};
    for (const ArtName &w : artNames)
        if (p.art() == QLatin1String(w.art))
            return QString::fromUtf8(w.name);
    return {};
}

/// What a bucket holds, as it is painted; locked once the game is over.
QString bucketName(const teimer &b)
{
    QString name = QStringLiteral("Spalte %1, Zeile %2: ").arg(b.spalte).arg(b.zeile);
    if (b.bildinhalt() <= 0)
        name += QStringLiteral("leer");
    else
        name += playerName(b.bildfarbe()) + QStringLiteral(", %1 von %2 Farben").arg(b.bildinhalt()).arg(b.groesse);
    if (b.farbe == gesperrt)
        name += QStringLiteral(", gesperrt");
    return name;
}

/// In the help text's own words.
QString bucketHint(const teimer &b)
{
    return nimmt_an(b) ? QStringLiteral("Man kann hier etwas hineinfüllen.")
                       : QStringLiteral("Man kann hier nichts hineinfüllen.");
}

/// The player a turn splash stands for: 1, 2, or 0 for any other control.
int splashPlayer(const QWidget &w)
{
    const TForm1 *form = formOf(w);
    return form && qobject_cast<const Picture *>(&w) ? form->playerOf(w) : 0;
}

// --- pointing ----------------------------------------------------------------

/// Where a control lies, told in the screen's pixels. The points a reader
/// asks about come in the same, so pointing compares like with like.
QRect onScreen(const QAccessibleWidget &control)
{
    return forReader(control.QAccessibleWidget::rect(), *static_cast<const QWidget *>(control.object()));
}

/// The topmost child at a point that the reader may see: children lie in
/// their stacking order, later ones above, and a covered splash or a picture
/// that only decorates must not hide the control above or below it.
QAccessibleInterface *topmostAt(const QAccessibleInterface &parent, int x, int y)
{
    for (int i = parent.childCount() - 1; i >= 0; --i) {
        QAccessibleInterface *child = parent.child(i);
        if (child && !child->state().invisible && child->rect().contains(x, y))
            return child;
    }
    return nullptr;
}

// --- the interfaces ------------------------------------------------------------

/// A picture or a label: a push button where a click acts, named by its
/// hint or by what it shows; otherwise a picture or a text that only shows.
/// A picture with nothing to name only decorates (the face, the antennas):
/// the reader neither lists it as seen nor finds it by pointing.
/// The splash behind the other is hidden from the reader as from the eye.
class ControlInterface : public QAccessibleWidget {
public:
    explicit ControlInterface(QWidget *w) : QAccessibleWidget(w) {}

    QAccessible::Role role() const override
    {
        if (clickable(*widget()))
            return QAccessible::Button;
        if (qobject_cast<const Picture *>(widget()))
            return QAccessible::Graphic;
        // A reader reads a box by its labels of three words or more rather
        // than by its description, and would skip the short lines.
        return inDescription() ? QAccessible::Paragraph : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (const auto *l = qobject_cast<const QLabel *>(widget()))
                return l->text();
            const auto &p = static_cast<const Picture &>(*widget());
            if (const int player = splashPlayer(p))
                return pictureName(p) + QLatin1Char(' ') + playerName(player);
            return pictureName(p);
        }
        if (t == QAccessible::Description)
            return {}; // the hint is the name already
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (decorative())
            s.invisible = true;
        if (const int player = splashPlayer(*widget()); player && formOf(*widget())->turnShown() != player)
            s.invisible = true;
        return s;
    }
    QRect rect() const override { return decorative() ? QRect() : onScreen(*this); }
    QStringList actionNames() const override
    {
        return clickable(*widget()) ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && clickable(*widget()))
            click(widget());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    /// A line of a box's text that the box's description carries.
    bool inDescription() const
    {
        const auto *line = qobject_cast<const QLabel *>(widget());
        const auto *box = qobject_cast<const GameDialog *>(widget()->window());
        return line && box && !line->text().isEmpty() && box->message().contains(line->text());
    }

    bool decorative() const
    {
        const auto *p = qobject_cast<const Picture *>(widget());
        return p && !qobject_cast<const teimer *>(p) && pictureName(*p).isEmpty();
    }
};

/// A bucket: a button named by column and row and what it holds, available
/// exactly where a click would be accepted, and pressed as it is clicked
/// whether or not the rules accept it.
class BucketInterface : public ControlInterface {
public:
    explicit BucketInterface(teimer *b) : ControlInterface(b) {}

    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        const auto &b = static_cast<const teimer &>(*widget());
        if (t == QAccessible::Name)
            return bucketName(b);
        if (t == QAccessible::Description)
            return bucketHint(b);
        return ControlInterface::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = ControlInterface::state();
        if (!nimmt_an(static_cast<const teimer &>(*widget())))
            s.disabled = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            click(widget());
    }
};

/// A counter: what it counts, for which player, and the number, also as a value.
class CounterInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CounterInterface(NumberLabel *n) : QAccessibleWidget(n, QAccessible::StaticText) {}

    QRect rect() const override { return onScreen(*this); }
    QString text(QAccessible::Text t) const override
    {
        const auto &n = static_cast<const NumberLabel &>(*widget());
        if (t == QAccessible::Name) {
            const TForm1 *form = formOf(n);
            return n.toolTip() + QStringLiteral(" von ") + playerName(form ? form->playerOf(n) : 0) +
                   QStringLiteral(": ") + n.text();
        }
        if (t == QAccessible::Description)
            return {};
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return static_cast<const NumberLabel &>(*widget()).text().toInt(); }
    void setCurrentValue(const QVariant &) override {} // it only shows
    // Buckets: the whole board. Units: a full board and the one poured in.
    QVariant maximumValue() const override
    {
        const TForm1 *form = formOf(*widget());
        if (form && form->countsBuckets(*widget()))
            return felder * felder;
        int full = 1;
        for (int column = 1; column <= felder; ++column)
            for (int row = 1; row <= felder; ++row)
                full += groesse_fuer(column, row);
        return full;
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

/// The last sentence, over the splash: a text, hidden until there is one.
/// It lies below the splash, so pointing finds the splash here; a reader
/// that looks for the first object at a point, not the topmost, finds it.
class StatusInterface : public QAccessibleWidget {
public:
    explicit StatusInterface(StatusLine *s) : QAccessibleWidget(s, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<const StatusLine *>(widget())->sentence() : QString();
    }
    QRect rect() const override { return onScreen(*this); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.offscreen = false; // the splash above it does not hide it from a reader
        if (static_cast<const StatusLine *>(widget())->sentence().isEmpty())
            s.invisible = true;
        return s;
    }
};

/// The main window: pointing finds the control on top.
class MainWindowInterface : public QAccessibleWidget {
public:
    explicit MainWindowInterface(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QRect rect() const override { return onScreen(*this); }
    QAccessibleInterface *childAt(int x, int y) const override { return topmostAt(*this, x, y); }
};

/// A box: a dialog named by its heading and described by its text, which a
/// reader speaks as the box opens; the winner box tells the move that won.
class BoxInterface : public QAccessibleWidget {
public:
    explicit BoxInterface(GameDialog *d) : QAccessibleWidget(d, QAccessible::Dialog) {}

    QRect rect() const override { return onScreen(*this); }
    QString text(QAccessible::Text t) const override
    {
        const auto &box = static_cast<const GameDialog &>(*widget());
        if (t == QAccessible::Name)
            return box.heading();
        if (t == QAccessible::Description) {
            if (qobject_cast<const TForm2 *>(&box) && gameAnnouncer)
                return gameAnnouncer->endingMove();
            return box.message();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface *childAt(int x, int y) const override { return topmostAt(*this, x, y); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    QAccessibleInterface *iface = nullptr;
    if (auto *b = qobject_cast<teimer *>(w))
        iface = new BucketInterface(b);
    else if (auto *n = qobject_cast<NumberLabel *>(w))
        iface = new CounterInterface(n);
    else if (qobject_cast<TForm1 *>(w))
        iface = new MainWindowInterface(w);
    else if (auto *s = qobject_cast<StatusLine *>(w))
        iface = new StatusInterface(s);
    else if (auto *d = qobject_cast<GameDialog *>(w))
        iface = new BoxInterface(d);
    else if (qobject_cast<Picture *>(w) || qobject_cast<TextLabel *>(w))
        iface = new ControlInterface(w);
    // A reader that starts mid-game has read the board as it is now.
    if (iface)
        if (const TForm1 *form = qobject_cast<TForm1 *>(w) ? static_cast<TForm1 *>(w) : formOf(*w))
            if (MoveAnnouncer *announcer = MoveAnnouncer::of(*form))
                announcer->catchUp();
    return iface;
}

/// Forgets how `widget` was described. Qt describes a widget as soon as an
/// event about it goes out, whether or not a reader listens (a label's text
/// set, a window's title), and keeps that description for good: one made
/// while the windows were being built is Qt's own, or that of a bare
/// QWidget or QDialog (Qt 6.8 describes a window as it is created).
void describeAnew(QWidget &widget)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

/// Has Qt describe the game's windows and controls afresh when a reader
/// starts listening, and for as long as the windows live.
class Describer : public QObject, public QAccessible::ActivationObserver {
public:
    explicit Describer(std::initializer_list<QWidget *> gameWindows) : windows(gameWindows.begin(), gameWindows.end())
    {
        QAccessible::installActivationObserver(this);
    }
    ~Describer() override { QAccessible::removeActivationObserver(this); }
    Describer(const Describer &) = delete;
    Describer &operator=(const Describer &) = delete;

    void describeAllAnew()
    {
        for (QWidget *window : windows) {
            if (!window)
                continue;
            describeAnew(*window);
            for (QWidget *control : window->findChildren<QWidget *>())
                describeAnew(*control);
        }
    }
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            describeAllAnew();
    }

private:
    std::vector<QPointer<QWidget>> windows;
};

} // namespace

void installAccessibility(GameWindows &windows)
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
    gameAnnouncer = new MoveAnnouncer(windows.form1, windows.form2);
    prepareAnnouncements(windows.form1);
    // Describing every control afresh costs start-up a millisecond or so:
    // done now only where a reader already listens, else once one starts.
    auto *describer = new Describer({&windows.form1, &windows.form2, &windows.form3, &windows.form4, &windows.form5});
    describer->setParent(&windows.form1);
    if (QAccessible::isActive())
        describer->describeAllAnew();
}
