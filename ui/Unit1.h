// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: a round black face with the board, the counters, the turn
// splash, four command buttons and the mascot.
//
// The window carries out all five of the rules' display operations; for the
// fifth, the winner announcement, it opens the winner box and waits until it
// is closed. Every component is a
// child created in a fixed order, because a later child lies above an
// earlier one and some of them overlap (a bucket over the mascot, the two
// splashes over each other).
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "controls.h"
#include "rules.h"

/// A bucket of the board: a picture control that carries the bucket's state.
/// It shows what zeichnen last drew, not the live state, so a locked board
/// keeps its final colours.
class teimer : public Picture, public eimerzustand {
    Q_OBJECT
public:
    explicit teimer(QWidget *parent);

    /// Draws the current fill and owner into the picture.
    void malen();
    std::int32_t bildinhalt() const { return gemalt_inhalt; }
    std::int32_t bildfarbe() const { return gemalt_farbe; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int32_t gemalt_inhalt = 0;
    std::int32_t gemalt_farbe = 0;
};

/// The window's black face and drag handle: a disc painted at the screen's
/// own resolution on a transparent window, so its rim is smooth on any
/// compositing desktop and at any scale. The window's mask cuts the same
/// circle where nothing composites.
class Face : public Picture {
    Q_OBJECT
public:
    using Picture::Picture;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TForm1 : public QWidget, public anzeigeoperationen {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Components, in the order they are created (later ones lie above).
    Face *im2;
    Picture *Image1;
    Picture *Image2;
    Picture *fl1;
    Picture *fl2;
    Picture *Image3;
    NumberLabel *felder1;
    NumberLabel *einh1;
    NumberLabel *felder2;
    NumberLabel *einh2;
    Picture *mibo;
    Picture *mibo1;
    Picture *mibo2;
    Picture *mibo3;
    Picture *Image5;
    Picture *Image4;
    Picture *Image6;
    QTimer *Timer1;

    teimer &bucket(int spalte, int zeile) const;

    // What the window shows, for those who cannot see it.
    /// Whose turn the splash in front shows: 1 or 2; 0 before the first game.
    int turnShown() const { return shownTurn; }
    /// The player a turn splash or a counter stands for: 1 or 2; 0 for any other control.
    int playerOf(const QWidget &control) const;
    /// Whether a counter counts buckets (rather than units of paint).
    bool countsBuckets(const QWidget &counter) const { return &counter == felder1 || &counter == felder2; }

    void zeichnen(int spalte, int zeile) override;
    void anzeige(int anzahl1, int anzahl2, int menge1, int menge2) override;
    void fleck(int p) override;
    void aktivieren() override;
    void gewinnermeldung() override;

    void Timer1Timer();
    void Image1Click();
    void Image2Click();
    void Image4Click();
    void Image6Click();

    void setVisible(bool visible) override;

signals:
    /// A new game or an accepted click is on screen whole: after its chain
    /// reaction, and at the end of a game before the winner box opens. Once
    /// per move; `poured` is the bucket clicked, null for a new game.
    void moveShown(const teimer *poured);
    /// The rules refused a click on `bucket`; nothing changed.
    void clickRefused(const teimer &bucket);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormMouseDown(QMouseEvent *event);
    void FormMouseMove(QMouseEvent *event);
    void im2MouseUp(QMouseEvent *event);
    void bucketClicked(teimer &bucket);

    bool activated = false;
    int shownTurn = 0;
    teimer *poured = nullptr;  // the bucket whose click the rules are playing
    bool endShown = false;     // the last move was shown before the winner box
    Qt::MouseButton dragButton = Qt::NoButton;
};

// Mascot animation: the current phase 1..4 (0 before the first tick) and the
// clock reading at which it began.
extern std::int32_t phase;
extern std::int64_t zeit;

// Dragging the window by its face: in progress, and where the press was.
extern bool ziehen;
extern std::int32_t startx;
extern std::int32_t starty;
