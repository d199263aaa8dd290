// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scrollstyle.h"

#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include "boxcolours.h"

namespace {

// Below the boxes' two greys, two quiet shades.
const QColor line(80, 80, 80);
const QColor handleFill(72, 72, 72);
const QColor handleActive(104, 104, 104);

void outline(QPainter &p, const QRect &r, const QColor &c)
{
    // A rectangle with width 0 but height 10 would still get its two side strips, as those are
    // always 1 wide, so empty ones stop here.
    if (r.isEmpty())
        return;
    p.fillRect(r.x(), r.y(), r.width(), 1, c);
    // bottom() is y + height - 1, so for y 0 and height 16 the strip fills row 15 and stays inside
    // the rectangle.
    p.fillRect(r.x(), r.bottom(), r.width(), 1, c);
    p.fillRect(r.x(), r.y(), 1, r.height(), c);
    p.fillRect(r.right(), r.y(), 1, r.height(), c);
}

/// A filled triangle in the middle of `r`, pointing towards `to`.
void arrow(QPainter &p, const QRect &r, Qt::ArrowType to, const QColor &c)
{
    const QPointF m = QRectF(r).center();
    // In a 16 by 16 button at the origin the centre is (8, 8) and half is 4, so an up arrow has
    // its tip at (8, 6) and its base from (4, 10) to (12, 10).
    const qreal half = qMin(r.width(), r.height()) * 0.25; // half the base
    const qreal h = half;                                  // tip to base
    QPolygonF t;
    switch (to) {
    case Qt::UpArrow: t << QPointF(m.x(), m.y() - h / 2) << QPointF(m.x() + half, m.y() + h / 2) << QPointF(m.x() - half, m.y() + h / 2); break;
    case Qt::DownArrow: t << QPointF(m.x(), m.y() + h / 2) << QPointF(m.x() + half, m.y() - h / 2) << QPointF(m.x() - half, m.y() - h / 2); break;
    case Qt::LeftArrow: t << QPointF(m.x() - h / 2, m.y()) << QPointF(m.x() + h / 2, m.y() - half) << QPointF(m.x() + h / 2, m.y() + half); break;
    default: t << QPointF(m.x() + h / 2, m.y()) << QPointF(m.x() - h / 2, m.y() - half) << QPointF(m.x() - h / 2, m.y() + half); break;
    }
    // Saved and restored so that smoothing does not blur the one-pixel strips drawn after the
    // arrow.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
    p.restore();
}

} // namespace

// Fusion lays the bar out (arrow buttons at both ends) on every desktop;
// the drawing is all ours.
BoxScrollStyle::BoxScrollStyle(qreal scale, QObject *parent)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), factor(scale)
{
    // The base constructor that takes a style has no parent argument, so the parent is set here;
    // the Fusion style itself belongs to the proxy.
    setParent(parent);
}

int BoxScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
        // Fusion asks the proxy for these sizes when it lays the bar out, so drawing and mouse
        // hits agree. At factor 1.5 both are 24.
        return qRound(extent * factor);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void BoxScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // The cast gives null for a missing or foreign option, and then the base style draws.
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool enabled = bar->state.testFlag(State_Enabled);
    const bool vertical = bar->orientation == Qt::Vertical;
    const auto rect = [&](SubControl sc) { return subControlRect(control, option, sc, widget); };
    const auto active = [&](SubControl sc) {
        return bar->activeSubControls.testFlag(sc) && bar->state.testFlag(State_Sunken);
    };
    QPainter &p = *painter;
    p.save();

    p.fillRect(bar->rect, Qt::black);
    const QRect groove = rect(SC_ScrollBarGroove);
    outline(p, bar->rect, line);

    // A bar with nothing to scroll shows its groove and buttons but no handle.
    if (enabled && bar->maximum > bar->minimum) {
        // Cut to the groove so the handle cannot paint over the buttons.
        const QRect handle = rect(SC_ScrollBarSlider) & groove;
        // The handle lights up on hover as well as when held; a button needs the press.
        const bool hot = bar->activeSubControls.testFlag(SC_ScrollBarSlider)
            && bar->state.testAnyFlags(State_MouseOver | State_Sunken);
        p.fillRect(handle, hot ? handleActive : handleFill);
        outline(p, handle, hot ? boxBorderGrey : boxTextGrey);
    }

    const struct {
        SubControl sc;
        Qt::ArrowType to;
    } buttons[] = {{SC_ScrollBarSubLine, vertical ? Qt::UpArrow : Qt::LeftArrow},
                   {SC_ScrollBarAddLine, vertical ? Qt::DownArrow : Qt::RightArrow}};
    for (const auto &b : buttons) {
        const QRect r = rect(b.sc);
        const bool pressed = enabled && active(b.sc);
        p.fillRect(r, pressed ? handleFill : QColor(Qt::black));
        outline(p, r, line);
        // Disabled wins over pressed, so the arrow then fades to the outline's grey.
        arrow(p, r, b.to, !enabled ? line : pressed ? boxBorderGrey : boxTextGrey);
    }
    p.restore();
}

void darkScrollBar(QScrollBar &bar, qreal factor)
{
    // setStyle() does not take ownership, so the bar is passed as parent and deletes the style
    // with itself.
    bar.setStyle(new BoxScrollStyle(factor, &bar));
}
