// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build-time helper: renders one picture (SVG, or an existing bitmap) at an
// integer or fractional scale, so the game ships ready-made bitmaps and never
// parses SVG itself.
//
//   artgen <in.svg|in.png> <out.png|out.raw> <scale|SIZEpx>
//
// A size such as "48px" sets the longer side in pixels; the launcher icons are
// rendered that way, each from the vector source at its own size.
//
// A .raw file is what the game loads: width and height as two 32-bit
// integers, then the premultiplied ARGB pixels row by row, ready to copy into
// an image with no decoding at start-up.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <cmath>

static QtMessageHandler defaultHandler = nullptr;

// Build machines often run without XDG_RUNTIME_DIR; Qt's complaint about it
// would be printed once per picture and bury real problems in the build log.
static void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    defaultHandler(type, context, msg);
}

int main(int argc, char *argv[])
{
    defaultHandler = qInstallMessageHandler(messageHandler);
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: artgen <in.svg|in.png> <out.png|out.raw> <scale|SIZEpx>\n";
        return 2;
    }

    QString scaleArg = args.at(3);
    const bool inPixels = scaleArg.endsWith(QLatin1String("px"));
    if (inPixels)
        scaleArg.chop(2);
    bool ok = false;
    const double scaleOrSize = scaleArg.toDouble(&ok);
    if (!ok || scaleOrSize <= 0.0) {
        err << "artgen: bad scale '" << args.at(3) << "'\n";
        return 2;
    }
    const auto scaleFor = [&](QSize base) {
        return inPixels ? scaleOrSize / std::max(base.width(), base.height()) : scaleOrSize;
    };

    QImage image;
    if (args.at(1).endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(args.at(1));
        if (!svg.isValid()) {
            err << "artgen: cannot read " << args.at(1) << '\n';
            return 1;
        }
        const QSize base = svg.defaultSize();
        const double scale = scaleFor(base);
        image = QImage(QSize(int(std::lround(base.width() * scale)), int(std::lround(base.height() * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    } else {
        const QImage source(args.at(1));
        if (source.isNull()) {
            err << "artgen: cannot read " << args.at(1) << '\n';
            return 1;
        }
        image = source.scaled(source.size() * scaleFor(source.size()), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    bool written = false;
    if (args.at(2).endsWith(QLatin1String(".raw"))) {
        QFile out(args.at(2));
        const quint32 header[2] = {quint32(image.width()), quint32(image.height())};
        written = out.open(QIODevice::WriteOnly)
                  && out.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
        for (int y = 0; written && y < image.height(); ++y)
            written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4)
                      == image.width() * 4;
    } else {
        written = image.convertToFormat(QImage::Format_ARGB32).save(args.at(2), "PNG");
    }
    if (!written) {
        err << "artgen: cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
