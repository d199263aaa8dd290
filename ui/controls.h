// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two kinds of control every window of the game is built from: a picture
// and a text label, both clickable the same way.
//
// A click is a left press and a release over the same control. The second
// press of a double click (at the same spot within the system's double-click
// time) is never a click, wherever its first half landed: a double click on a
// bucket that ends the game must not also press the winner box's OK that
// opened under it. Nor is a press at the same spot within that time after
// the click before it was done with: once the box it closed has gone, or the
// move it played is shown. A tap on a touch screen, which Qt
// hands on as a left press and release, is a click by the same measure of
// time and place.
#pragma once

#include <QLabel>
#include <QMetaMethod>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>

/// A colour of the rules (0x00BBGGRR) as Qt's.
QColor fromBgr(std::uint32_t bgr);

/// The game's lettering: Arial bold, `pixelSize` pixels high.
QFont lettering(int pixelSize);

class ClickDetector {
public:
    ClickDetector();
    void press(const QMouseEvent &e);
    /// Calls `click` if this release completes a click on `control`.
    void release(const QMouseEvent &e, const QWidget &control, const std::function<void()> &click);
    /// The second press of a double click: with the left button it starts no
    /// click. A finger's tap that Qt calls one is judged as a press.
    void doubleClick(const QMouseEvent &e);

private:
    bool armed = false;
};

/// Whether a left click on `control` by the mouse, or the second half of a
/// double click on it, has just ended, within the double-click time: a
/// click asked for in another way now is the same click.
bool clickedJustNow(const QWidget &control);

/// Clicks `control` other than with the mouse, through `click`: a left press
/// at its centre within the double-click time after it has been done with
/// is the second of a double click, as after a click with the mouse.
void clickWithoutMouse(QWidget &control, const std::function<void()> &click);

/// Shows a picture of the artwork from its top-left corner, unscaled, or
/// stretched over the whole control. Rendered for the screen's pixel ratio
/// when painted, so it stays crisp on any screen.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget *parent, const QString &artName = {}, bool stretch = false);

    void setArt(const QString &artName);
    QString art() const { return name; }
    bool stretch() const { return stretched; }
    /// Whether a click on it acts: something listens to its clicks.
    bool clickable() const { return isSignalConnected(QMetaMethod::fromSignal(&Picture::clicked)); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override { clicks.press(*e); }
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override { clicks.doubleClick(*e); }

private:
    QString name;
    bool stretched;
    QPixmap pixmap;
    ClickDetector clicks;
};

/// A whole number in the game's counter face (bold Arial, 16 pixels) in one
/// colour on black, sized to its text. The digits are pictures rendered when
/// the game is built: the main window then needs no font at all, and the
/// program's start-up skips loading the system's font configuration.
class NumberLabel : public QWidget {
    Q_OBJECT
public:
    NumberLabel(QWidget *parent, const QColor &colour);

    void setNumber(int value);
    QString text() const { return digits; }
    QColor colour() const { return ink; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString digits;
    QColor ink;
    QPixmap tinted; // the digit strip in our colour, for the pixel ratio last painted at
};

/// Bold Arial in one colour, sized to its text, with no background of its
/// own: whatever is behind it shows between the letters. The size is worked
/// out when the label is first shown, before it is painted, so that building
/// a window that stays hidden loads no font.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(QWidget *parent, const QString &text, int pixelSize, const QColor &colour);

    /// Replaces the text and, once the label has been shown, fits the size to it.
    void setTextAndFit(const QString &text);
    void setColour(const QColor &colour);
    QColor colour() const { return palette().color(QPalette::WindowText); }
    /// Whether a click on it acts: something listens to its clicks.
    bool clickable() const { return isSignalConnected(QMetaMethod::fromSignal(&TextLabel::clicked)); }

signals:
    void clicked();

protected:
    void showEvent(QShowEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override { clicks.press(*e); }
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override { clicks.doubleClick(*e); }

private:
    ClickDetector clicks;
    bool fitted = false;
};
