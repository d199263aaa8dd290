#include "artwork.h"

#include <cmath>

QPixmap artPixmap(const QString &name, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return QPixmap(QStringLiteral(":/art/%1.png").arg(name));

    QPixmap big(QStringLiteral(":/art/%1@2x.png").arg(name));
    if (big.isNull() || qFuzzyCompare(devicePixelRatio, 2.0)) {
        big.setDevicePixelRatio(2.0);
        return big;
    }

    // Odd ratios (1.25, 1.5, 3 ...): resample the 2x picture so it still maps
    // onto exactly the designed logical size.
    const QSize logical = big.size() / 2;
    const QSize device(int(std::lround(logical.width() * devicePixelRatio)),
                       int(std::lround(logical.height() * devicePixelRatio)));
    QPixmap scaled = big.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

QIcon artIcon()
{
    return QIcon(QStringLiteral(":/art/icon.png"));
}
