#include "controls.h"

#include <QMouseEvent>
#include <QPainter>

#include "artwork.h"

QColor ausBgr(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void ClickDetector::press(const QMouseEvent &e)
{
    if (e.button() == Qt::LeftButton)
        armed = true;
}

bool ClickDetector::release(const QMouseEvent &e, const QWidget &control)
{
    if (e.button() != Qt::LeftButton)
        return false;
    const bool click = armed && control.rect().contains(e.position().toPoint());
    armed = false;
    return click;
}

Picture::Picture(QWidget *parent, const QString &artName, bool stretch)
    : QWidget(parent), name(artName), stretched(stretch)
{
}

void Picture::setArt(const QString &artName)
{
    if (artName == name)
        return;
    name = artName;
    pixmap = {};
    update();
}

void Picture::paintEvent(QPaintEvent *)
{
    if (name.isEmpty())
        return;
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

void Picture::mouseReleaseEvent(QMouseEvent *e)
{
    if (clicks.release(*e, *this))
        emit clicked();
}

TextLabel::TextLabel(QWidget *parent, const QString &text, int pixelSize, const QColor &colour)
    : QLabel(parent)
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

void TextLabel::setColour(const QColor &colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

void TextLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (clicks.release(*e, *this))
        emit clicked();
}
