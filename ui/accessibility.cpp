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

#include "Unit1.h"
#include "Unit2.h"
#include "dialog.h"
#include "rules.h"

namespace {

QString spielerName(int p)
{
    return QStringLiteral("Spieler %1").arg(p);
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

/// The game's clickable pictures and labels are the ones with the hand cursor.
bool klickbar(const QWidget &w)
{
    return w.testAttribute(Qt::WA_SetCursor) && w.cursor().shape() == Qt::PointingHandCursor;
}

// --- names ---------------------------------------------------------------------

/// A picture's name: its hint, or what it shows where it has none.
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

TForm1 *formOf(const QWidget &w)
{
    return qobject_cast<TForm1 *>(w.parentWidget());
}

/// Which player's splash this is: 1, 2, or 0 for none.
int fleckSpieler(const QWidget &w)
{
    const TForm1 *form = formOf(w);
    if (!form)
        return 0;
    return &w == form->fl1 ? 1 : &w == form->fl2 ? 2 : 0;
}

/// The player whose splash lies in front, the one the player sees.
int amZug(const TForm1 &form)
{
    const QObjectList &stapel = form.children();
    return stapel.indexOf(form.fl1) > stapel.indexOf(form.fl2) ? 1 : 2;
}

int zaehlerSpieler(const NumberLabel &n)
{
    return n.colour() == ausBgr(farben[1]) ? 1 : 2;
}

// --- the interfaces ------------------------------------------------------------

/// A picture or a label: a push button where a click acts, named by its
/// hint or by what it shows; otherwise a picture or a text that only shows.
/// Buttons get their hand cursor after they are made, so it is asked each time.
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
        if (const int spieler = fleckSpieler(*widget()); spieler && amZug(*formOf(*widget())) != spieler)
            s.invisible = true;
        return s;
    }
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
        if (t == QAccessible::Name)
            return n.toolTip() + QStringLiteral(" von ") + spielerName(zaehlerSpieler(n)) + QStringLiteral(": ") +
                   n.text();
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
        const auto &n = static_cast<const NumberLabel &>(*widget());
        const TForm1 *form = formOf(n);
        if (form && (&n == form->felder1 || &n == form->felder2))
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

/// A box: a dialog named by its heading; the winner box by who has won.
class Box : public QAccessibleWidget {
public:
    explicit Box(GameDialog *d) : QAccessibleWidget(d, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (const auto *winner = qobject_cast<const TForm2 *>(widget()))
                return winner->Label1->text() + QLatin1Char(' ') + winner->Label2->text();
            if (const auto *heading = widget()->findChild<const TextLabel *>(QString(), Qt::FindDirectChildrenOnly))
                return heading->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// --- what the last move changed ----------------------------------------------

/// What a screen reader was last told, or has read since it started.
struct Gesagt {
    QPointer<TForm1> form;
    struct eimerstand {
        std::int32_t inhalt, farbe;
        bool gesperrt, offen;
        friend bool operator==(const eimerstand &, const eimerstand &) = default;
    };
    tabelle<eimerstand> eimer{};
    std::array<QString, 4> zaehler;
    int amZug = 0;
};
Gesagt gesagt;

Gesagt::eimerstand stand(const teimer &b)
{
    return {b.bildinhalt(), b.bildfarbe(), b.farbe == gesperrt, nimmt_an(b)};
}

std::array<NumberLabel *, 4> zaehlerVon(const TForm1 &form)
{
    return {form.felder1, form.felder2, form.einh1, form.einh2};
}

void merken(TForm1 &form)
{
    // Not while the window is still being built.
    const auto *letzter = static_cast<const teimer *>(eimer[felder][felder]);
    if (!letzter || letzter->parentWidget() != &form)
        return;
    gesagt.form = &form;
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z)
            gesagt.eimer[s][z] = stand(form.bucket(s, z));
    const auto zaehler = zaehlerVon(form);
    for (std::size_t i = 0; i < zaehler.size(); ++i)
        gesagt.zaehler[i] = zaehler[i]->text();
    gesagt.amZug = amZug(form);
}

void ansagen(QObject *object, QAccessible::Event type)
{
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

void verfuegbarAnsagen(QObject *object)
{
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(object, changed);
    QAccessible::updateAccessibility(&event);
}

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
        iface = new QAccessibleWidget(w, QAccessible::Window);
    else if (auto *d = qobject_cast<GameDialog *>(w))
        iface = new Box(d);
    else if (qobject_cast<Picture *>(w) || qobject_cast<TextLabel *>(w))
        iface = new Steuer(w);
    // A reader that starts mid-game has read the board as it is now.
    if (iface && !gesagt.form)
        if (TForm1 *form = qobject_cast<TForm1 *>(w) ? static_cast<TForm1 *>(w) : formOf(*w))
            merken(*form);
    return iface;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(fabrik);
    }
}

void describeAnew(QWidget &window)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&window))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void announceMove(TForm1 &form)
{
    if (!QAccessible::isActive())
        return;
    if (gesagt.form != &form) {
        merken(form);
        return;
    }
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            teimer &b = form.bucket(s, z);
            const Gesagt::eimerstand jetzt = stand(b);
            Gesagt::eimerstand &vorher = gesagt.eimer[s][z];
            if (jetzt == vorher)
                continue;
            if (jetzt.inhalt != vorher.inhalt || jetzt.farbe != vorher.farbe || jetzt.gesperrt != vorher.gesperrt)
                ansagen(&b, QAccessible::NameChanged);
            if (jetzt.offen != vorher.offen) {
                ansagen(&b, QAccessible::DescriptionChanged);
                verfuegbarAnsagen(&b);
            }
            vorher = jetzt;
        }
    const auto zaehler = zaehlerVon(form);
    for (std::size_t i = 0; i < zaehler.size(); ++i)
        if (zaehler[i]->text() != gesagt.zaehler[i]) {
            gesagt.zaehler[i] = zaehler[i]->text();
            ansagen(zaehler[i], QAccessible::NameChanged);
            QAccessibleValueChangeEvent event(zaehler[i], zaehler[i]->text().toInt());
            QAccessible::updateAccessibility(&event);
        }
    if (const int jetzt = amZug(form); jetzt != gesagt.amZug) {
        gesagt.amZug = jetzt;
        // The splash now in front shows; the other is covered.
        ansagen(jetzt == 1 ? form.fl2 : form.fl1, QAccessible::ObjectHide);
        ansagen(jetzt == 1 ? form.fl1 : form.fl2, QAccessible::ObjectShow);
    }
}
