// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "artwork.h"

#include <QResource>

#include <cmath>
#include <cstring>

namespace {

// Width and height as two 32-bit integers, then premultiplied ARGB rows.
// A picture stored as it is gets painted straight from the program's image,
// never copied (QImage copies a read-only buffer only where something draws
// into it); a compressed one is unpacked into memory of its own.
QPixmap loadRaw(const QString &path)
{
    const QResource res(path);
    const QByteArray bytes = res.uncompressedData(); // the stored bytes themselves where uncompressed
    quint32 header[2] = {};
    if (!res.isValid() || bytes.size() < qsizetype(sizeof header))
        return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    std::memcpy(header, data, sizeof header);
    const qint64 size = qint64(header[0]) * header[1] * 4;
    if (header[0] == 0 || header[1] == 0 || header[0] > 4096 || header[1] > 4096
        || bytes.size() != qint64(sizeof header) + size
        || reinterpret_cast<quintptr>(data + sizeof header) % alignof(quint32) != 0)
        return {};
    QImage image(data + sizeof header, int(header[0]), int(header[1]), qsizetype(header[0]) * 4,
                 QImage::Format_ARGB32_Premultiplied);
    if (res.compressionAlgorithm() != QResource::NoCompression)
        image = image.copy(); // bytes dies with this call
    return QPixmap::fromImage(image, Qt::NoFormatConversion);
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
