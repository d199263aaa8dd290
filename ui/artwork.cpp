// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "artwork.h"

#include <QResource>

#include <cmath>
#include <cstring>

namespace {

// Width and height as two 32-bit integers, then premultiplied ARGB rows.
QPixmap loadRaw(const QString &path)
{
    const QResource res(path);
    const qint64 size = res.size();
    quint32 header[2] = {};
    if (!res.isValid() || res.compressionAlgorithm() != QResource::NoCompression || size < qint64(sizeof header))
        return {};
    const uchar *data = res.data();
    std::memcpy(header, data, sizeof header);
    const qint64 bytes = qint64(header[0]) * header[1] * 4;
    if (header[0] == 0 || header[1] == 0 || header[0] > 4096 || header[1] > 4096
        || size != qint64(sizeof header) + bytes)
        return {};
    QImage image{int(header[0]), int(header[1]), QImage::Format_ARGB32_Premultiplied};
    std::memcpy(image.bits(), data + sizeof header, size_t(bytes)); // rows of ARGB32 are never padded
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

} // namespace

QPixmap artPixmap(const QString &name, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return loadRaw(QStringLiteral(":/art/%1.raw").arg(name));

    QPixmap big = loadRaw(QStringLiteral(":/art/%1@2x.raw").arg(name));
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
    return QIcon(loadRaw(QStringLiteral(":/art/icon.raw")));
}
