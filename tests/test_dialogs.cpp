// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The four boxes on the offscreen platform: their layout, the frame, the
// answers they give, keys they must ignore, where they appear, the help
// text, and that a box open in a nested loop never keeps the game from
// ending. Boxes are answered from zero-time timers inside their real modal
// loop; a watchdog closes any box that is left open, so no test can hang.
//
// Run with a font resolution of 144 dpi (see CMakeLists.txt) the layout
// tests check the scaled layout; PLOKKO_EXPECT_SCALE says what to expect.
#include <QtTest>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>

#include <map>
#include <memory>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "paintcounter.h"
#include "scrollstyle.h"
#include "rules.h"

char *toString(const DialogResult &r)
{
    switch (r) {
    case DialogResult::Cancel: return qstrdup("Cancel");
    case DialogResult::Ok: return qstrdup("Ok");
    case DialogResult::Yes: return qstrdup("Yes");
    case DialogResult::No: return qstrdup("No");
    }
    return qstrdup("?");
}

namespace {

const QColor grey(128, 128, 128);
const QColor crimson = fromBgr(farben[1]);
const QColor blue = fromBgr(farben[2]);
const QColor maroon(128, 0, 0);
const QColor green(0, 128, 0);
const QColor frameGrey(170, 170, 170);

/// A box as it is laid out once it has been shown: labels fit their text
/// One row per box, by the number of its window.
void everyBox()
{
    QTest::addColumn<int>("form");
    QTest::newRow("winner") << 2;
    QTest::newRow("info") << 3;
    QTest::newRow("confirm") << 4;
    QTest::newRow("help") << 5;
}

/// and the help text exists from the first showing on.
std::unique_ptr<GameDialog> makeDialog(int form, QWidget *owner = nullptr)
{
    std::unique_ptr<GameDialog> d;
    switch (form) {
    case 2: d = std::make_unique<TForm2>(); break;
    case 3: d = std::make_unique<TForm3>(); break;
    case 4: d = std::make_unique<TForm4>(); break;
    case 5: d = std::make_unique<TForm5>(); break;
    }
    if (d) {
        d->setOwner(owner);
        d->show();
        d->hide();
    }
    return d;
}

/// The named components of a box.
std::map<QString, QWidget *> partsOf(GameDialog &d)
{
    if (auto *f = qobject_cast<TForm2 *>(&d))
        return {{"Image1", f->Image1}, {"Label1", f->Label1}, {"Label2", f->Label2}, {"Image2", f->Image2}};
    if (auto *f = qobject_cast<TForm3 *>(&d))
        return {{"Label1", f->Label1}, {"Label2", f->Label2}, {"Label3", f->Label3}, {"Label4", f->Label4},
                {"Label5", f->Label5}, {"Image2", f->Image2}, {"Image1", f->Image1}};
    if (auto *f = qobject_cast<TForm4 *>(&d))
        return {{"Label1", f->Label1}, {"Label2", f->Label2}, {"Label3", f->Label3}};
    if (auto *f = qobject_cast<TForm5 *>(&d))
        return {{"Label1", f->Label1}, {"Memo1", f->Memo1}, {"Image1", f->Image1}};
    return {};
}

QWidget *part(GameDialog &d, const QString &name)
{
    const auto parts = partsOf(d);
    const auto it = parts.find(name);
    return it == parts.end() ? nullptr : it->second;
}

const QStringList helpLines = {
    QStringLiteral("Die zwei Spieler müssen abwechselnd die Farbeimer "),
    QStringLiteral("füllen, indem sie auf einen Eimer (graue Kreise) klicken."),
    QStringLiteral("Man kann nur in einen leeren oder in einen eigenen "),
    QStringLiteral("etwas "),
    QStringLiteral("hineinfüllen."),
    QStringLiteral("Wenn ein Eimer voll ist (die großen nach dreimaligem "),
    QStringLiteral("Füllen, die mittleren nach zweimal, die kleinen nach "),
    QStringLiteral("einmal) und man noch etwas hineinfüllt, läuft er über."),
    QStringLiteral("Das heißt, er selber wird leer, während die Nachbareimer "),
    QStringLiteral("(links, rechts, oben, unten) um 1 angefüllt werden."),
    QStringLiteral("Die Nachbareimer nehmen dann die Farbe des "),
    QStringLiteral("übergelaufenen Eimers an."),
    QStringLiteral("So kann man also Eimer erobern."),
    QStringLiteral("Leicht kann eine Kettenreaktion entstehen."),
    QStringLiteral("Wenn ein Spieler es geschafft hat, dass vom anderen "),
    QStringLiteral("keine Eimer mehr existieren, hat er gewonnen."),
};

/// Shows the box modally and runs `whileOpen` from inside its loop. A box
/// still open after five seconds is closed and the test fails.
DialogResult runModal(GameDialog &d, const std::function<void()> &whileOpen)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &d, [&d] {
        d.close();
        QFAIL("the box was still open after 5 s");
    });
    watchdog.start(5000);
    QTimer::singleShot(0, &d, whileOpen);
    return d.ShowModal();
}

/// Runs the application's main loop until something ends it and returns its
/// status; -1 if a watchdog had to end it after five seconds.
int runApplication()
{
    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [&stuck] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(5000);
    const int status = QCoreApplication::exec();
    return stuck ? -1 : status;
}


} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        gewinner = 0;
    }

    void scaling()
    {
        const double expected = qEnvironmentVariableIsSet("PLOKKO_EXPECT_SCALE")
            ? qEnvironmentVariable("PLOKKO_EXPECT_SCALE").toDouble()
            : 1.0;
        TForm4 d;
        QCOMPARE(d.scale(), expected);
        QCOMPARE(d.scale(), d.logicalDpiY() / 96.0);
    }

    void frame_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QSize>("size");
        QTest::newRow("winner") << 2 << QSize(163, 114);
        QTest::newRow("info") << 3 << QSize(298, 172);
        QTest::newRow("confirm") << 4 << QSize(154, 78);
        QTest::newRow("help") << 5 << QSize(408, 275);
    }

    // Size, window kind, and the thin light grey border around black.
    void frame()
    {
        QFETCH(int, form);
        QFETCH(QSize, size);
        const auto d = makeDialog(form);
        QCOMPARE(d->size(), QSize(d->px(size.width()), d->px(size.height())));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY(d->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);

        const QImage img = d->grab().toImage();
        const int w = img.width(), h = img.height();
        QCOMPARE(QSize(w, h), d->size());
        for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2),
                               QPoint(0, h - 1), QPoint(w / 2, h - 1), QPoint(w - 1, h - 1)})
            QVERIFY2(img.pixelColor(p) == frameGrey, qPrintable(QStringLiteral("border at %1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint p : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h / 2), QPoint(w - 2, h / 2), QPoint(1, h - 2),
                               QPoint(w - 2, h - 2)})
            QVERIFY2(img.pixelColor(p) == QColor(Qt::black), qPrintable(QStringLiteral("inside at %1,%2").arg(p.x()).arg(p.y())));
    }

    void frameInDevicePixels_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<int>("line"); // device pixels on every side
        for (const auto &[name, form] : {std::pair{"winner", 2}, {"info", 3}, {"confirm", 4}, {"help", 5}})
            for (const auto &[dpr, line] : {std::pair{1.0, 1}, {1.25, 1}, {1.5, 2}, {2.0, 2}})
                QTest::addRow("%s at %g", name, dpr) << form << dpr << line;
    }

    // At any scale the border is one even line of device pixels, the same
    // width on all four sides, with black right inside it.
    void frameInDevicePixels()
    {
        QFETCH(int, form);
        QFETCH(double, dpr);
        QFETCH(int, line);
        const auto d = makeDialog(form);
        QImage img(qRound(d->width() * dpr), qRound(d->height() * dpr), QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::red);
        d->render(&img, {}, {}, QWidget::DrawWindowBackground);
        const int w = img.width(), h = img.height();
        // How far the border reaches in from (x, y) stepping by (dx, dy).
        const auto depth = [&](int x, int y, int dx, int dy) {
            int n = 0;
            while (img.valid(x, y) && img.pixelColor(x, y) == frameGrey)
                x += dx, y += dy, ++n;
            return img.valid(x, y) && img.pixelColor(x, y) == QColor(Qt::black) ? n : -1;
        };
        for (const int x : {w / 4, w / 2, 3 * w / 4}) {
            QCOMPARE(depth(x, 0, 0, 1), line);
            QCOMPARE(depth(x, h - 1, 0, -1), line);
        }
        for (const int y : {h / 4, h / 2, 3 * h / 4}) {
            QCOMPARE(depth(0, y, 1, 0), line);
            QCOMPARE(depth(w - 1, y, -1, 0), line);
        }
    }

    void components_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // width -1: a label sized to its text
        QTest::addColumn<QString>("text");   // for pictures, the artwork
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("hand");
        QTest::addColumn<bool>("special"); // underlined label, stretched picture

        const auto label = [](const char *row, int form, const char *name, int x, int y, const QString &text, int size,
                              const QColor &colour, bool hand = false, bool underline = false) {
            QTest::newRow(row) << form << QString::fromLatin1(name) << QRect(x, y, -1, -1) << text << size << colour
                               << hand << underline;
        };
        const auto picture = [](const char *row, int form, const char *name, QRect geometry, const char *art,
                                bool hand, bool stretch = false) {
            QTest::newRow(row) << form << QString::fromLatin1(name) << geometry << QString::fromLatin1(art) << 0
                               << QColor() << hand << stretch;
        };

        picture("winner Image1", 2, "Image1", {1, 2, 161, 33}, "title", false, true);
        label("winner Label1", 2, "Label1", 48, 44, QStringLiteral("Spieler 0"), 16, maroon);
        label("winner Label2", 2, "Label2", 24, 60, QStringLiteral("hat gewonnen!"), 16, green);
        picture("winner Image2", 2, "Image2", {64, 88, 40, 24}, "ok", true);

        label("info Label1", 3, "Label1", 5, 8, QStringLiteral("Info"), 20, grey, false, true);
        label("info Label2", 3, "Label2", 5, 40, QStringLiteral("Plokko!  V1.2"), 16, grey);
        label("info Label3", 3, "Label3", 5, 64, QStringLiteral("Ein Spiel für zwei Spieler"), 16, grey);
        label("info Label4", 3, "Label4", 5, 88, QStringLiteral("Idee, Programm und Grafik:"), 16, grey);
        label("info Label5", 3, "Label5", 5, 112, QStringLiteral("das Plokko-Team"), 16, grey);
        picture("info Image2", 3, "Image2", {248, 8, 41, 77}, "mascot_whole", false);
        picture("info Image1", 3, "Image1", {136, 144, 40, 24}, "ok", true);

        label("confirm Label1", 4, "Label1", 44, 8, QStringLiteral("Wirklich?"), 16, grey);
        label("confirm Label2", 4, "Label2", 32, 40, QStringLiteral("Ja"), 16, grey, true);
        label("confirm Label3", 4, "Label3", 88, 40, QStringLiteral("Nein"), 16, grey, true);

        label("help Label1", 5, "Label1", 8, 8, QStringLiteral("So funktioniert das Spiel"), 16, grey);
        QTest::newRow("help Memo1") << 5 << QStringLiteral("Memo1") << QRect(8, 32, 393, 201) << QString() << 13
                                    << grey << false << false;
        picture("help Image1", 5, "Image1", {184, 248, 40, 24}, "ok", true);
    }

    // Every component as laid out, scaled by the box's factor.
    void components()
    {
        QFETCH(int, form);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(QColor, colour);
        QFETCH(bool, hand);
        QFETCH(bool, special);

        const auto d = makeDialog(form);
        QWidget *w = part(*d, name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), d.get());
        QVERIFY(!w->isHidden());
        QCOMPARE(w->pos(), QPoint(d->px(geometry.x()), d->px(geometry.y())));
        if (geometry.width() >= 0)
            QCOMPARE(w->size(), QSize(d->px(geometry.width()), d->px(geometry.height())));
        QCOMPARE(w->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);

        if (auto *pic = qobject_cast<Picture *>(w)) {
            QCOMPARE(pic->art(), text);
            QCOMPARE(pic->stretch(), special);
            return;
        }
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QVERIFY(w->font().bold());
        QCOMPARE(w->font().pixelSize(), d->px(pixelSize));
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            QCOMPARE(memo->palette().color(QPalette::Text), colour);
            QCOMPARE(memo->palette().color(QPalette::Base), QColor(Qt::black));
            return;
        }
        auto *label = qobject_cast<TextLabel *>(w);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(label->font().underline(), special);
        QCOMPARE(label->colour(), colour);
        QVERIFY(!label->autoFillBackground());
    }

    void labelsStayInside_data() { everyBox(); }

    // No text runs over the border or under a picture or the memo.
    void labelsStayInside()
    {
        QFETCH(int, form);
        const auto d = makeDialog(form);
        const QRect inside = d->rect().adjusted(1, 1, -1, -1);
        const auto parts = partsOf(*d);
        for (const auto &[name, w] : parts) {
            if (!qobject_cast<TextLabel *>(w))
                continue;
            QVERIFY2(inside.contains(w->geometry()), qPrintable(name));
            for (const auto &[otherName, other] : parts)
                if (!qobject_cast<TextLabel *>(other))
                    QVERIFY2(!w->geometry().intersects(other->geometry()), qPrintable(name + " / " + otherName));
        }
    }

    void helpMemo()
    {
        TForm5 d;
        d.show();
        d.hide();
        QPlainTextEdit *memo = d.Memo1;
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->frameShape(), QFrame::NoFrame);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!(memo->focusPolicy() & Qt::TabFocus));
        QCOMPARE(memo->document()->blockCount(), int(helpLines.size()));
        for (int i = 0; i < helpLines.size(); ++i)
            QCOMPARE(memo->document()->findBlockByNumber(i).text(), helpLines[i]);
        QCOMPARE(memo->toPlainText(), helpLines.join(QLatin1Char('\n')));
    }

    void helpScrollBar_data()
    {
        QTest::addColumn<double>("factor"); // 0: the help box's own bar at the box's scale
        QTest::newRow("help box") << 0.0;
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 1.25") << 1.25;
        QTest::newRow("scale 1.5") << 1.5;
        QTest::newRow("scale 2") << 2.0;
    }

    // The help text's scroll bar is dark and quiet, nothing on it brighter
    // than the box's light grey border, yet plainly a scroll bar: a groove,
    // a handle that stands out from it, and an arrow on each button pointing
    // the way it scrolls.
    void helpScrollBar()
    {
        QFETCH(double, factor);
        TForm5 d;
        d.show();
        QScrollBar alone(Qt::Vertical);
        QScrollBar *bar = d.Memo1->verticalScrollBar();
        if (factor > 0) {
            darkScrollBar(alone, factor);
            alone.setRange(0, 100);
            alone.setPageStep(40);
            alone.resize(alone.sizeHint().width(), qRound(201 * factor));
            bar = &alone;
        } else {
            factor = d.scale();
            QVERIFY(bar->maximum() > 0);
        }
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
        QCOMPARE(bar->width(), qRound(16 * factor));

        const QImage img = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(img.size(), bar->size());
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                QVERIFY2(qMax(c.red(), qMax(c.green(), c.blue())) <= frameGrey.red(),
                         qPrintable(QStringLiteral("%1 at %2,%3 is brighter than the border").arg(c.name()).arg(x).arg(y)));
            }

        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const auto area = [&](QStyle::SubControl sc) {
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar);
        };
        const QRect up = area(QStyle::SC_ScrollBarSubLine), down = area(QStyle::SC_ScrollBarAddLine);
        const QRect handle = area(QStyle::SC_ScrollBarSlider);
        QVERIFY(up.top() == 0 && down.bottom() == bar->height() - 1);
        QVERIFY2(handle.top() > up.bottom() + 4 && handle.bottom() < down.top() - 4, "the handle fills the groove");

        // Handle and groove, each away from its outline.
        const QColor handleColour = img.pixelColor(handle.center());
        const QColor grooveColour = img.pixelColor(bar->width() / 2, (up.bottom() + handle.top()) / 2);
        QVERIFY2(handleColour != grooveColour,
                 qPrintable("handle and groove are both " + handleColour.name()));
        QVERIFY2(handleColour != QColor(Qt::black), "the handle is black");

        // An arrow: lettering-grey pixels on the button, more of them towards
        // the base than at the tip.
        for (const auto &[button, pointsUp] : {std::pair(up, true), std::pair(down, false)}) {
            const QRect inner = button.adjusted(2, 2, -2, -2);
            const QRgb fill = img.pixel(inner.topLeft());
            QList<int> widths; // ink per row, rows without ink left out
            int brightest = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y) {
                int ink = 0;
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (img.pixel(x, y) != fill) {
                        ++ink;
                        brightest = qMax(brightest, qGray(img.pixel(x, y)));
                    }
                if (ink)
                    widths << ink;
            }
            const QString which = pointsUp ? QStringLiteral("up") : QStringLiteral("down");
            QVERIFY2(widths.size() >= 3, qPrintable("no " + which + " arrow"));
            QVERIFY2(brightest >= grey.red(), qPrintable("the " + which + " arrow is too faint to see"));
            QVERIFY2(pointsUp ? widths.first() < widths.last() : widths.first() > widths.last(),
                     qPrintable("the " + which + " arrow points the wrong way"));
        }
    }

    // The reader finds the text where they left it; Tab never reaches it.
    void helpKeepsScrollPositionAndSkipsTab()
    {
        TForm5 d;
        d.show();
        d.hide();
        QScrollBar *bar = d.Memo1->verticalScrollBar();
        int left = -1;
        QCOMPARE(runModal(d,
                          [&] {
                              QVERIFY(bar->maximum() > 0);
                              bar->setValue(bar->maximum());
                              left = bar->value();
                              QTest::mouseClick(d.Image1, Qt::LeftButton);
                          }),
                 DialogResult::Ok);
        QVERIFY(left > 0);

        int found = -1;
        bool memoFocused = true;
        QCOMPARE(runModal(d,
                          [&] {
                              found = bar->value();
                              for (int i = 0; i < 3; ++i)
                                  QTest::keyClick(d.windowHandle(), Qt::Key_Tab);
                              memoFocused = d.Memo1->hasFocus();
                              QTest::mouseClick(d.Image1, Qt::LeftButton);
                          }),
                 DialogResult::Ok);
        QCOMPARE(found, left);
        QVERIFY(!memoFocused);
    }

    void answers_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("action"); // "click X", "drag X" (released elsewhere), "right X", "close"
        QTest::addColumn<bool>("closes");
        QTest::addColumn<DialogResult>("result");

        QTest::newRow("confirm Ja") << 4 << "click Label2" << true << DialogResult::Yes;
        QTest::newRow("confirm Nein") << 4 << "click Label3" << true << DialogResult::No;
        QTest::newRow("confirm close") << 4 << "close" << true << DialogResult::Cancel;
        QTest::newRow("confirm question") << 4 << "click Label1" << false << DialogResult::Cancel;
        QTest::newRow("confirm Ja released off") << 4 << "drag Label2" << false << DialogResult::Cancel;
        QTest::newRow("confirm Ja right button") << 4 << "right Label2" << false << DialogResult::Cancel;
        QTest::newRow("winner OK") << 2 << "click Image2" << true << DialogResult::Ok;
        QTest::newRow("winner title") << 2 << "click Image1" << false << DialogResult::Cancel;
        QTest::newRow("winner OK released off") << 2 << "drag Image2" << false << DialogResult::Cancel;
        QTest::newRow("winner close") << 2 << "close" << true << DialogResult::Cancel;
        QTest::newRow("info OK") << 3 << "click Image1" << true << DialogResult::Ok;
        QTest::newRow("info mascot") << 3 << "click Image2" << false << DialogResult::Cancel;
        QTest::newRow("info close") << 3 << "close" << true << DialogResult::Cancel;
        QTest::newRow("help OK") << 5 << "click Image1" << true << DialogResult::Ok;
        QTest::newRow("help close") << 5 << "close" << true << DialogResult::Cancel;
    }

    // What each way of closing a box hands back, through the real modal loop.
    void answers()
    {
        QFETCH(int, form);
        QFETCH(QString, action);
        QFETCH(bool, closes);
        QFETCH(DialogResult, result);

        const auto d = makeDialog(form);
        const QStringList words = action.split(QLatin1Char(' '));
        bool modalWhileOpen = false;
        bool openAfter = true;
        const DialogResult r = runModal(*d, [&] {
            modalWhileOpen = d->isVisible() && QApplication::activeModalWidget() == d.get();
            if (words[0] == QLatin1String("close")) {
                d->close();
            } else {
                QWidget *w = part(*d, words[1]);
                QVERIFY(w);
                if (words[0] == QLatin1String("click")) {
                    QTest::mouseClick(w, Qt::LeftButton);
                } else if (words[0] == QLatin1String("right")) {
                    QTest::mouseClick(w, Qt::RightButton);
                } else {
                    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 2));
                    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() + 3, w->height() + 3));
                }
            }
            openAfter = d->isVisible();
            if (openAfter)
                d->close();
        });
        QVERIFY(modalWhileOpen);
        QCOMPARE(openAfter, !closes);
        QCOMPARE(r, result);
        QVERIFY(d->isHidden());
    }

    void ignoresKeys_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("memoFocused");
        QTest::newRow("winner") << 2 << false;
        QTest::newRow("info") << 3 << false;
        QTest::newRow("confirm") << 4 << false;
        QTest::newRow("help") << 5 << false;
        QTest::newRow("help, memo clicked") << 5 << true;
    }

    // Escape, Enter and Return leave the box open; it still answers afterwards.
    void ignoresKeys()
    {
        QFETCH(int, form);
        QFETCH(bool, memoFocused);
        const auto d = makeDialog(form);
        QStringList closedBy;
        const DialogResult r = runModal(*d, [&] {
            QVERIFY(QTest::qWaitForWindowActive(d.get()));
            if (memoFocused) {
                auto *memo = qobject_cast<TForm5 *>(d.get())->Memo1;
                QTest::mouseClick(memo->viewport(), Qt::LeftButton);
                QVERIFY(memo->hasFocus());
            }
            for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Enter, Qt::Key_Return}) {
                QTest::keyClick(d->windowHandle(), key);
                if (!d->isVisible())
                    closedBy << QKeySequence(key).toString();
            }
            d->close();
        });
        QCOMPARE(closedBy, QStringList());
        QCOMPARE(r, DialogResult::Cancel);
    }

    // The winner's number and colour, read afresh on every showing.
    void winnerAnnouncement()
    {
        TForm2 d;
        QCOMPARE(d.Label1->text(), QStringLiteral("Spieler 0"));

        struct Seen {
            QString text;
            QColor colour1, colour2;
            bool fits = false;
        };
        const auto announce = [&d](int winner) {
            gewinner = winner;
            Seen seen;
            const DialogResult r = runModal(d, [&] {
                seen = {d.Label1->text(), d.Label1->colour(), d.Label2->colour(),
                        d.Label1->size() == d.Label1->sizeHint()};
                QTest::mouseClick(d.Image2, Qt::LeftButton);
            });
            if (r != DialogResult::Ok)
                seen.text = QStringLiteral("not answered by OK");
            return seen;
        };

        Seen s = announce(2);
        QCOMPARE(s.text, QStringLiteral("Spieler 2"));
        QCOMPARE(s.colour1, blue);
        QCOMPARE(s.colour2, blue);
        QVERIFY(s.fits);

        s = announce(1);
        QCOMPARE(s.text, QStringLiteral("Spieler 1"));
        QCOMPARE(s.colour1, crimson);
        QCOMPARE(s.colour2, crimson);

        // Not a winner the rules can produce: shown as it is, colours kept.
        s = announce(-7);
        QCOMPARE(s.text, QStringLiteral("Spieler -7"));
        QCOMPARE(s.colour1, crimson);
        s = announce(4);
        QCOMPARE(s.text, QStringLiteral("Spieler 4"));
        QCOMPARE(s.colour2, crimson);
    }

    void overlappingLabelsKeepTheirInk_data()
    {
        QTest::addColumn<int>("winner");
        QTest::newRow("player 1") << 1;
        QTest::newRow("player 2") << 2;
    }

    // The winner box's two lines overlap by a few rows. Labels paint no
    // background, so in those rows each keeps every pixel of its own
    // lettering where the other has none: the descender of the "p" in
    // "Spieler" shows through the line below.
    void overlappingLabelsKeepTheirInk()
    {
        QFETCH(int, winner);
        gewinner = winner;
        TForm2 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QImage box = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect overlap = d.Label1->geometry() & d.Label2->geometry();
        QVERIFY2(!overlap.isEmpty(), "the two lines no longer overlap; this test has nothing to look at");

        // Each label alone, drawn on black.
        const auto alone = [](TextLabel *label) {
            QImage img(label->size(), QImage::Format_RGB32);
            img.fill(Qt::black);
            label->render(&img, {}, {}, QWidget::DrawChildren);
            return img;
        };
        const QImage upper = alone(d.Label1), lower = alone(d.Label2);
        const QRgb black = qRgb(0, 0, 0);
        const QRgb ink = fromBgr(farben[std::size_t(winner)]).rgb();

        int upperInk = 0, winnerColoured = 0;
        QStringList lost;
        for (int y = overlap.top(); y <= overlap.bottom(); ++y)
            for (int x = overlap.left(); x <= overlap.right(); ++x) {
                const QRgb u = upper.pixel(QPoint(x, y) - d.Label1->pos());
                const QRgb l = lower.pixel(QPoint(x, y) - d.Label2->pos());
                const QRgb seen = box.pixel(x, y);
                if (u != black && l == black) {
                    ++upperInk;
                    winnerColoured += seen == ink;
                }
                if (((u != black && l == black) || (l != black && u == black)) && seen != (u != black ? u : l))
                    lost << QStringLiteral("%1,%2").arg(x).arg(y);
            }
        QVERIFY2(upperInk > 0, "no lettering of the upper line in the overlap: the descender is missing");
        QVERIFY2(winnerColoured > 0, "no pixel of the descender in the winner's colour");
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 pixels of lettering covered, at %2")
                                                .arg(lost.size()).arg(lost.mid(0, 8).join(QLatin1Char(' ')))));
    }

    void placement_data() { everyBox(); }

    // Centred on the screen the first time, in the same place every time
    // after.
    void placement()
    {
        QFETCH(int, form);
        const auto d = makeDialog(form);
        QList<QRect> shownAt;
        const auto closeWhereShown = [&] {
            shownAt << (d->isVisible() ? d->geometry() : QRect());
            d->close();
        };
        QCOMPARE(runModal(*d, closeWhereShown), DialogResult::Cancel);
        QVERIFY(d->isHidden());
        d->move(3, 3); // as if something had tried to move it
        QCOMPARE(runModal(*d, closeWhereShown), DialogResult::Cancel);
        QCOMPARE(shownAt.size(), 2);

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect first = shownAt[0];
        QCOMPARE(first.size(), d->size());
        QVERIFY2(qAbs(first.center().x() - screen.center().x()) <= 1 && qAbs(first.center().y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("centre %1,%2").arg(first.center().x()).arg(first.center().y())));
        QCOMPARE(shownAt[1], first);
    }

    void placementOnOwnersScreen_data() { everyBox(); }

    // With two screens the box opens centred on the one that shows the game,
    // even when no window is active (as with no window manager once a box
    // has closed), and stays there.
    void placementOnOwnersScreen()
    {
        QFETCH(int, form);
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("needs two screens (run by the dialogs_two_screens test)");
        QScreen *other = screens.at(1);
        QVERIFY(other != QGuiApplication::primaryScreen());

        QWidget game;
        game.resize(400, 400);
        game.setScreen(other);
        game.move(other->geometry().topLeft() + QPoint(50, 50));
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game));
        QCOMPARE(game.screen(), other);
        // No window active: another window takes activation, then goes.
        {
            QWidget passing;
            passing.show();
            passing.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&passing));
        }
        QCOMPARE(QApplication::activeWindow(), nullptr);

        const auto d = makeDialog(form, &game);
        QList<QPoint> centres;
        const auto closeWhereShown = [&] {
            centres << d->geometry().center();
            d->close();
        };
        runModal(*d, closeWhereShown);
        runModal(*d, closeWhereShown);
        const QPoint centre = other->geometry().center();
        QCOMPARE(centres.size(), 2);
        QVERIFY2((centres[0] - centre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, the game's screen has %3,%4")
                                .arg(centres[0].x()).arg(centres[0].y()).arg(centre.x()).arg(centre.y())));
        QCOMPARE(centres[1], centres[0]);
    }

    // While a box is open the window behind takes no input but stays alive.
    void mainWindowBlockedButAlive()
    {
        QWidget main;
        main.resize(200, 200);
        auto *button = new QPushButton(QStringLiteral("x"), &main);
        button->setGeometry(10, 10, 80, 30);
        int pressed = 0;
        connect(button, &QPushButton::clicked, &main, [&] { ++pressed; });
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &main, [&] { ++ticks; });
        PaintCounter painted;
        main.installEventFilter(&painted);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        QCOMPARE(pressed, 1); // reachable without a box

        TForm4 d;
        int paintsBefore = 0;
        int ticksWhileOpen = 0;
        int paintsWhileOpen = 0;
        const DialogResult r = runModal(d, [&] {
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            QTest::keyClick(main.windowHandle(), Qt::Key_Space);
            ticks = 0;
            paintsBefore = painted.paints;
            ticker.start(5);
            main.update();
            QTimer::singleShot(100, &d, [&] {
                ticksWhileOpen = ticks;
                paintsWhileOpen = painted.paints - paintsBefore;
                QTest::mouseClick(d.Label3, Qt::LeftButton);
            });
        });
        QCOMPARE(r, DialogResult::No);
        QCOMPARE(pressed, 1);
        QVERIFY(ticksWhileOpen > 0);
        QVERIFY(paintsWhileOpen > 0);
    }

    void endsWhileOpen_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("how");
        const QStringList ways = {"close main window", "quit", "exit", "hide main window", "delete main window"};
        for (const QString &how : ways)
            QTest::newRow(qPrintable("winner, " + how)) << 2 << how;
        for (int form : {3, 4, 5})
            QTest::newRow(qPrintable(QStringLiteral("form %1, close main window").arg(form)))
                << form << QStringLiteral("close main window");
        QTest::newRow("confirm, quit") << 4 << QStringLiteral("quit");
    }

    // A box opened from a click handler in the main loop, the game ending
    // while it is open: the box returns Cancel, the handler finishes, the
    // application's loop ends normally.
    void endsWhileOpen()
    {
        QFETCH(int, form);
        QFETCH(QString, how);
        auto main = std::make_unique<QWidget>();
        main->resize(100, 100);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        const auto d = makeDialog(form);

        bool handlerReturned = false;
        bool wasOpen = false;
        DialogResult r = DialogResult::Yes;
        QObject handler; // not the main window: one row deletes that while the handler runs
        QTimer::singleShot(0, &handler, [&] {
            r = d->ShowModal();
            handlerReturned = true;
            QCoreApplication::exit(0); // nothing else would end the loop after a hide
        });
        QTimer::singleShot(20, d.get(), [&] {
            wasOpen = d->isVisible();
            if (how == QLatin1String("close main window"))
                main->close();
            else if (how == QLatin1String("quit"))
                QCoreApplication::quit();
            else if (how == QLatin1String("exit"))
                QCoreApplication::exit(0);
            else if (how == QLatin1String("hide main window"))
                main->hide();
            else
                main.reset();
        });
        QCOMPARE(runApplication(), 0);
        QVERIFY(wasOpen);
        QVERIFY(handlerReturned);
        QCOMPARE(r, DialogResult::Cancel);
        QVERIFY(d->isHidden());

        // The application is usable afterwards: a new box waits again.
        QCOMPARE(runModal(*d, [&] { d->close(); }), DialogResult::Cancel);
    }

    void winnerBoxInsideClick_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << QStringLiteral("ok");
        QTest::newRow("box closed") << QStringLiteral("close box");
        QTest::newRow("main window closed") << QStringLiteral("close main window");
        QTest::newRow("quit") << QStringLiteral("quit");
    }

    // The real game: the winning click waits in the winner box; however the
    // box or the game ends, the click returns and the board stays locked.
    void winnerBoxInsideClick()
    {
        QFETCH(QString, how);
        TForm1 form1;
        TForm2 form2;
        Form2 = &form2;
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));

        // Player 1 takes a corner, player 2 the bucket below it; the corner
        // overflows on player 1's next click and player 2 owns nothing.
        QTest::mouseClick(&form1.bucket(1, 1), Qt::LeftButton);
        QTest::mouseClick(&form1.bucket(1, 2), Qt::LeftButton);
        QCOMPARE(form2.isVisible(), false);

        bool clickReturned = false;
        bool boardLocked = false;
        bool mainShownAfter = false;
        QString announced;
        QTimer::singleShot(0, &form1, [&] {
            QTest::mouseClick(&form1.bucket(1, 1), Qt::LeftButton);
            clickReturned = true;
            boardLocked = true;
            for (int s = 1; s <= felder; ++s)
                for (int z = 1; z <= felder; ++z)
                    boardLocked = boardLocked && eimer[s][z]->farbe == gesperrt;
            mainShownAfter = form1.isVisible();
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(30, &form2, [&] {
            if (form2.isVisible())
                announced = form2.Label1->text();
            if (how == QLatin1String("ok"))
                QTest::mouseClick(form2.Image2, Qt::LeftButton);
            else if (how == QLatin1String("close box"))
                form2.close();
            else if (how == QLatin1String("close main window"))
                form1.close();
            else
                QCoreApplication::quit();
        });
        const int status = runApplication();
        Form2 = nullptr;
        QCOMPARE(status, 0);
        QCOMPARE(announced, QStringLiteral("Spieler 1"));
        QVERIFY(clickReturned);
        QVERIFY(boardLocked);
        QVERIFY(form2.isHidden());
        if (how == QLatin1String("ok") || how == QLatin1String("close box"))
            QVERIFY(mainShownAfter);
    }

    // A desktop that hands the focus to the game while a box is open (sway
    // also raises the game over the box): the box takes the focus back, and
    // one click on its OK still closes it.
    void boxTakesTheFocusBack()
    {
        QWidget game(nullptr, Qt::Window);
        game.resize(200, 200);
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game));
        TForm3 box;
        box.setOwner(&game);
        QList<QWindow *> focus; // each window that got the focus, in turn
        connect(qApp, &QGuiApplication::focusWindowChanged, &box, [&focus](QWindow *w) { focus << w; });
        bool back = false;
        const DialogResult r = runModal(box, [&] {
            QWindow *boxWindow = box.windowHandle();
            if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == boxWindow; })) {
                box.close();
                return;
            }
            game.activateWindow(); // as the window system would, on a click
            back = QTest::qWaitFor([&] { return focus.contains(game.windowHandle()) && focus.last() == boxWindow; });
            QTest::mouseClick(box.Image1, Qt::LeftButton);
        });
        QVERIFY2(focus.contains(game.windowHandle()), "the game never had the focus: nothing was tested");
        QVERIFY2(back, "the box did not take the focus back from the game");
        QCOMPARE(r, DialogResult::Ok);
        QVERIFY(box.isHidden());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
