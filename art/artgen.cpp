// Build-time helper: renders one SVG to a PNG at an integer or fractional
// scale, so the game ships ready-made bitmaps and never parses SVG itself.
//
//   artgen <in.svg> <out.png> <scale>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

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
        err << "usage: artgen <in.svg> <out.png> <scale>\n";
        return 2;
    }

    bool ok = false;
    const double scale = args.at(3).toDouble(&ok);
    if (!ok || scale <= 0.0) {
        err << "artgen: bad scale '" << args.at(3) << "'\n";
        return 2;
    }

    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        err << "artgen: cannot read " << args.at(1) << '\n';
        return 1;
    }

    const QSize base = svg.defaultSize();
    const QSize size(int(std::lround(base.width() * scale)),
                     int(std::lround(base.height() * scale)));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    if (!image.convertToFormat(QImage::Format_ARGB32).save(args.at(2), "PNG")) {
        err << "artgen: cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
