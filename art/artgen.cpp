// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build-time helper: renders one picture (SVG, or an existing bitmap) at an
// integer or fractional scale, so the game ships ready-made bitmaps and never
// parses SVG itself.
//
//   artgen <in.svg|in.png> <out.png|out.raw> <scale|SIZEpx>
//   artgen <in.svg> <out.ico> <SIZE,SIZE,...px>
//
// A size such as "48px" sets the longer side in pixels; the launcher icons are
// rendered that way, each from the vector source at its own size, and so is
// each size in a Windows icon.
//
// A .raw file is what the game loads: width and height as two 32-bit
// integers, then the premultiplied ARGB pixels row by row, ready to copy into
// an image with no decoding at start-up.
//
// A .ico file holds each size as a PNG, as Windows reads icons since Vista.

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

static QtMessageHandler defaultHandler = nullptr;

// Build machines often run without XDG_RUNTIME_DIR; Qt's complaint about it
// would be printed once per picture and bury real problems in the build log.
static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    defaultHandler(type, context, msg);
}

namespace {

/// The picture at `scale`, or with its longer side `scale` pixels long where
/// `inPixels`; a null image where the source cannot be read.
QImage render(const QString &source, double scale, bool inPixels)
{
    const auto scaleFor = [&](QSize base) { return inPixels ? scale / std::max(base.width(), base.height()) : scale; };
    if (!source.endsWith(QLatin1String(".svg"))) {
        const QImage bitmap(source);
        if (bitmap.isNull())
            return {};
        return bitmap.scaled(bitmap.size() * scaleFor(bitmap.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QSvgRenderer svg(source);
    if (!svg.isValid())
        return {};
    const QSize base = svg.defaultSize();
    const double by = scaleFor(base);
    QImage image(QSize(int(std::lround(base.width() * by)), int(std::lround(base.height() * by))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}

bool writeRaw(const QImage &image, const QString &path)
{
    QFile out(path);
    const quint32 header[2] = {quint32(image.width()), quint32(image.height())};
    bool written = out.open(QIODevice::WriteOnly)
        && out.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4)
            == image.width() * 4;
    return written;
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

/// An icon file: its directory (a header, then one entry per picture), then
/// the pictures, little-endian throughout. A side of 256 is written as 0.
bool writeIco(const std::vector<QImage> &images, const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QDataStream ico(&out);
    ico.setByteOrder(QDataStream::LittleEndian);
    ico << quint16(0) << quint16(1) << quint16(images.size()); // reserved, type 1: icon, count
    std::vector<QByteArray> pngs;
    for (const QImage &image : images)
        pngs.push_back(png(image));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico << quint8(images[i].width() & 0xFF) << quint8(images[i].height() & 0xFF)
            << quint8(0) << quint8(0)     // no palette, reserved
            << quint16(1) << quint16(32)  // one plane, 32 bits a pixel
            << quint32(pngs[i].size()) << offset;
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &bytes : pngs)
        ico.writeRawData(bytes.constData(), int(bytes.size()));
    return ico.status() == QDataStream::Ok && out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    defaultHandler = qInstallMessageHandler(messageHandler);
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: artgen <in.svg|in.png> <out.png|out.raw> <scale|SIZEpx>\n"
               "       artgen <in.svg> <out.ico> <SIZE,SIZE,...px>\n";
        return 2;
    }
    const QString &source = args.at(1);
    const QString &target = args.at(2);
    const bool ico = target.endsWith(QLatin1String(".ico"));

    QString scaleArg = args.at(3);
    const bool inPixels = scaleArg.endsWith(QLatin1String("px"));
    if (inPixels)
        scaleArg.chop(2);
    std::vector<double> scales;
    for (const QString &one : scaleArg.split(QLatin1Char(','))) {
        bool ok = false;
        const double scale = one.toDouble(&ok);
        // An icon's sides are whole pixels up to 256, a byte's worth.
        if (!ok || scale <= 0.0 || (ico && (!inPixels || scale != std::floor(scale) || scale > 256))) {
            err << "artgen: bad scale '" << args.at(3) << "'\n";
            return 2;
        }
        scales.push_back(scale);
    }
    if (scales.size() > 1 && !ico) {
        err << "artgen: only an icon takes more than one size\n";
        return 2;
    }

    std::vector<QImage> images;
    for (const double scale : scales) {
        images.push_back(render(source, scale, inPixels));
        if (images.back().isNull()) {
            err << "artgen: cannot read " << source << '\n';
            return 1;
        }
    }

    bool written = false;
    if (ico)
        written = writeIco(images, target);
    else if (target.endsWith(QLatin1String(".raw")))
        written = writeRaw(images.front(), target);
    else
        written = images.front().convertToFormat(QImage::Format_ARGB32).save(target, "PNG");
    if (!written) {
        err << "artgen: cannot write " << target << '\n';
        return 1;
    }
    return 0;
}
