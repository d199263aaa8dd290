// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A scroll bar in the boxes' colours: black groove, dark grey handle, grey
// arrows, nothing brighter than the boxes' light grey border. Drawn here in
// full, so it looks the same whatever style the desktop uses.
#pragma once

#include <QProxyStyle>

class QScrollBar;

/// Draws scroll bars dark, sized in 96-dpi pixels times `factor`.
class BoxScrollStyle : public QProxyStyle {
    Q_OBJECT
public:
    /// Width of the bar and height of its arrow buttons, in 96-dpi pixels.
    static constexpr int extent = 16;

    BoxScrollStyle(qreal scale, QObject *parent);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    qreal factor;
};

/// Gives `bar` the boxes' dark look; the style belongs to the bar.
void darkScrollBar(QScrollBar &bar, qreal factor);
