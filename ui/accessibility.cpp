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

#include "announce.h"
#include "moveannouncer.h"
#include "windows.h"

namespace {

/// The game's announcer, which the winner box asks for the move that won.
QPointer<MoveAnnouncer> gameAnnouncer;

QString spielerName(int p)
{
    return QStringLiteral("Spieler %1").arg(p);
}

TForm1 *formOf(const QWidget &w)
{
    return qobject_cast<TForm1 *>(w.parentWidget());
}

// --- clicks ------------------------------------------------------------------

// Where the window system would deliver a left click: the control is on
// screen, and no box holds the game while the control lies outside it.
bool erreichbar(const QWidget &control)
{
    if (!control.isVisible() || !control.isEnabled())
        return false;
    const QWidget *box = QApplication::activeModalWidget();
    return !box || box == control.window();
}

// From the event loop, as a click comes: a box the click opens runs a loop
// of its own, and the screen reader's request must not wait until it closes.
template <typename Control> void klickSpaeter(Control *control)
{
    QTimer::singleShot(0, control, [control] {
        if (erreichbar(*control))
            emit control->clicked();
    });
}

void klicken(QWidget *control)
{
    if (auto *picture = qobject_cast<Picture *>(control))
        klickSpaeter(picture);
    else if (auto *label = qobject_cast<TextLabel *>(control))
        klickSpaeter(label);
}

bool klickbar(const QWidget &w)
{
    if (const auto *picture = qobject_cast<const Picture *>(&w))
        return picture->clickable();
    const auto *label = qobject_cast<const TextLabel *>(&w);
    return label && label->clickable();
}

// --- names ---------------------------------------------------------------------

/// A picture's name: its hint, or what it shows where it has none; empty for
/// one that only decorates.
QString bildName(const Picture &p)
{
    if (!p.toolTip().isEmpty())
        return p.toolTip();
    struct wort {
        const char *art;
        const char *name;
    };
    static constexpr std::array<wort, 3> woerter{{{"title", "Plokko!"}, {"ok", "OK"}, {"mascot_whole", "Mibo"}}};
    for (const wort &w : woerter)
        if (p.art() == QLatin1String(w.art))
            return QString::fromUtf8(w.name);
    return {};
}

/// What a bucket holds, as it is painted; locked once the game is over.
QString eimerName(const teimer &b)
{
    QString name = QStringLiteral("Spalte %1, Zeile %2: ").arg(b.spalte).arg(b.zeile);
    if (b.bildinhalt() <= 0)
        name += QStringLiteral("leer");
    else
        name += spielerName(b.bildfarbe()) + QStringLiteral(", %1 von %2 Farben").arg(b.bildinhalt()).arg(b.groesse);
    if (b.farbe == gesperrt)
        name += QStringLiteral(", gesperrt");
    return name;
}

/// In the help text's own words.
QString eimerHinweis(const teimer &b)
{
    return nimmt_an(b) ? QStringLiteral("Man kann hier etwas hineinfüllen.")
                       : QStringLiteral("Man kann hier nichts hineinfüllen.");
}

/// The player a turn splash stands for: 1, 2, or 0 for any other control.
int fleckSpieler(const QWidget &w)
{
    const TForm1 *form = formOf(w);
    return form && qobject_cast<const Picture *>(&w) ? form->playerOf(w) : 0;
}

// --- pointing ----------------------------------------------------------------

/// The topmost child at a point that the reader may see: children lie in
/// their stacking order, later ones above, and a covered splash or a picture
/// that only decorates must not hide the control above or below it.
QAccessibleInterface *obenAn(const QAccessibleInterface &parent, int x, int y)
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
class Steuer : public QAccessibleWidget {
public:
    explicit Steuer(QWidget *w) : QAccessibleWidget(w) {}

    QAccessible::Role role() const override
    {
        if (klickbar(*widget()))
            return QAccessible::Button;
        return qobject_cast<const Picture *>(widget()) ? QAccessible::Graphic : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (const auto *l = qobject_cast<const QLabel *>(widget()))
                return l->text();
            const auto &p = static_cast<const Picture &>(*widget());
            if (const int spieler = fleckSpieler(p))
                return bildName(p) + QLatin1Char(' ') + spielerName(spieler);
            return bildName(p);
        }
        if (t == QAccessible::Description)
            return {}; // the hint is the name already
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (zier())
            s.invisible = true;
        if (const int spieler = fleckSpieler(*widget()); spieler && formOf(*widget())->turnShown() != spieler)
            s.invisible = true;
        return s;
    }
    QRect rect() const override { return zier() ? QRect() : QAccessibleWidget::rect(); }
    QStringList actionNames() const override
    {
        return klickbar(*widget()) ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && klickbar(*widget()))
            klicken(widget());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool zier() const
    {
        const auto *p = qobject_cast<const Picture *>(widget());
        return p && !qobject_cast<const teimer *>(p) && bildName(*p).isEmpty();
    }
};

/// A bucket: a button named by column and row and what it holds, available
/// exactly where a click would be accepted, and pressed as it is clicked
/// whether or not the rules accept it.
class Eimer : public Steuer {
public:
    explicit Eimer(teimer *b) : Steuer(b) {}

    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        const auto &b = static_cast<const teimer &>(*widget());
        if (t == QAccessible::Name)
            return eimerName(b);
        if (t == QAccessible::Description)
            return eimerHinweis(b);
        return Steuer::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = Steuer::state();
        if (!nimmt_an(static_cast<const teimer &>(*widget())))
            s.disabled = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            klicken(widget());
    }
};

/// A counter: what it counts, for which player, and the number, also as a value.
class Zaehler : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit Zaehler(NumberLabel *n) : QAccessibleWidget(n, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        const auto &n = static_cast<const NumberLabel &>(*widget());
        if (t == QAccessible::Name) {
            const TForm1 *form = formOf(n);
            return n.toolTip() + QStringLiteral(" von ") + spielerName(form ? form->playerOf(n) : 0) +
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
        int voll = 1;
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z)
                voll += groesse_fuer(s, z);
        return voll;
    }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

/// The main window: pointing finds the control on top.
class Fenster : public QAccessibleWidget {
public:
    explicit Fenster(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}

    QAccessibleInterface *childAt(int x, int y) const override { return obenAn(*this, x, y); }
};

/// A box: a dialog named by its heading and described by its text, which a
/// reader speaks as the box opens; the winner box tells the move that won.
class Box : public QAccessibleWidget {
public:
    explicit Box(GameDialog *d) : QAccessibleWidget(d, QAccessible::Dialog) {}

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
    QAccessibleInterface *childAt(int x, int y) const override { return obenAn(*this, x, y); }
};

QAccessibleInterface *fabrik(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    QAccessibleInterface *iface = nullptr;
    if (auto *b = qobject_cast<teimer *>(w))
        iface = new Eimer(b);
    else if (auto *n = qobject_cast<NumberLabel *>(w))
        iface = new Zaehler(n);
    else if (qobject_cast<TForm1 *>(w))
        iface = new Fenster(w);
    else if (auto *d = qobject_cast<GameDialog *>(w))
        iface = new Box(d);
    else if (qobject_cast<Picture *>(w) || qobject_cast<TextLabel *>(w))
        iface = new Steuer(w);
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

} // namespace

void installAccessibility(GameWindows &windows)
{
    static const bool installed = (QAccessible::installFactory(fabrik), true);
    Q_UNUSED(installed);
    gameAnnouncer = new MoveAnnouncer(windows.form1, windows.form2);
    prepareAnnouncements(windows.form1);
    for (QWidget *window : std::initializer_list<QWidget *>{&windows.form1, &windows.form2, &windows.form3,
                                                            &windows.form4, &windows.form5}) {
        describeAnew(*window);
        for (QWidget *control : window->findChildren<QWidget *>())
            describeAnew(*control);
    }
}
