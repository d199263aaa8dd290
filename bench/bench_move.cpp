// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One move through the real main window on the offscreen platform: from the
// bucket's click to the end of the last repaint it causes, for a quiet move
// and for the longest chain reaction the random games find, each also as a
// multiple of one bare repaint of the whole window.
//   usage: bench_move [repeats]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Unit1.h"
#include "chain_search.h"

namespace {

/// Notes when the last paint ended, whichever widget it was for: the buckets
/// repaint inside the click, the counters and the turn splash afterwards.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;
    QElapsedTimer clock;
    qint64 lastPaintEndNs = 0;
    int paints = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::Paint || type == QEvent::UpdateRequest) {
            lastPaintEndNs = clock.nsecsElapsed();
            ++paints;
        }
        return result;
    }
};

TimingApplication *timing = nullptr;

/// Runs the event loop until nothing has been painted for a while.
void settle()
{
    constexpr qint64 quietNs = 30'000'000;
    qint64 seen = -1;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.nsecsElapsed() < quietNs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timing->lastPaintEndNs != seen) {
            seen = timing->lastPaintEndNs;
            quiet.restart();
        }
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Microseconds from the click on [spalte, zeile] to the end of the last
/// repaint, after `prepare` set up the position; nothing if the click was no move.
std::vector<double> timeClicks(TForm1 &form, int spalte, int zeile, int repeats,
                               const std::function<void()> &prepare, int &paints)
{
    std::vector<double> micros;
    teimer &b = form.bucket(spalte, zeile);
    const QPoint centre(b.width() / 2, b.height() / 2);
    for (int i = 0; i < repeats; ++i) {
        prepare();
        settle();
        const std::int32_t before = zuege;
        timing->paints = 0;
        const qint64 start = timing->clock.nsecsElapsed();
        QTest::mouseClick(&b, Qt::LeftButton, {}, centre);
        settle();
        if (zuege != before + 1) {
            std::fprintf(stderr, "bench_move: the click on %d,%d was not played\n", spalte, zeile);
            std::exit(1);
        }
        micros.push_back(static_cast<double>(timing->lastPaintEndNs - start) / 1e3);
        paints = timing->paints;
    }
    return micros;
}

/// Draws the position the rules hold now, as the window would after a move.
void showPosition(TForm1 &form)
{
    for (auto &spalte : altinhalt)
        spalte.fill(ungezeichnet);
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z)
            form.zeichnen(s, z);
    const zaehlung n = zaehlen();
    form.anzeige(n.anzahl1, n.anzahl2, n.menge1, n.menge2);
    form.fleck(spieler);
    form.aktivieren();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;

    // Found on buckets of its own before the window wires its buckets in.
    bench::Reaction longest;
    {
        TestBoard board;
        bench::Counter counter;
        anzeige_setzen(&counter);
        std::int64_t moves = 0;
        longest = bench::longestReaction(board, counter, 20000, moves);
        anzeige_setzen(nullptr);
    }

    TimingApplication app(argc, argv);
    timing = &app;
    app.clock.start();
    // No winner box: a reaction that ends the game must not wait for a reader.
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "bench_move: the window was never exposed\n");
        return 1;
    }
    form.Timer1->stop(); // the mascot would paint in between
    settle();

    // repaint() on the window itself paints nothing here: the face, an opaque
    // child, covers all of it, and Qt skips what opaque children hide. So the
    // window's full repaint is the face's, which repaints everything on it.
    std::vector<double> bare;
    int barePaints = 0;
    for (int i = 0; i < repeats; ++i) {
        app.paints = 0;
        const qint64 start = app.clock.nsecsElapsed();
        form.im2->repaint();
        bare.push_back(static_cast<double>(app.clock.nsecsElapsed() - start) / 1e3);
        barePaints = app.paints;
    }
    const double repaint = median(bare);

    int quietPaints = 0, longPaints = 0;
    const double quiet = median(timeClicks(form, 3, 3, repeats, [] { neuesspiel(); }, quietPaints));
    const double reaction = median(timeClicks(
        form, longest.spalte, longest.zeile, repeats,
        [&] {
            longest.restore();
            showPosition(form);
        },
        longPaints));

    std::printf("bench_move: through the main window, QT_QPA_PLATFORM=%s, medians of %d\n",
                qgetenv("QT_QPA_PLATFORM").constData(), repeats);
    std::printf("  bare repaint of the window  %9.1f us                     (%d paint events handled)\n", repaint,
                barePaints);
    std::printf("  quiet move                  %9.1f us  %7.1f x repaint  (%d paint events handled)\n", quiet,
                quiet / repaint, quietPaints);
    std::printf("  longest reaction, %2d waves  %9.1f us  %7.1f x repaint  (%d paint events handled)\n", longest.waves,
                reaction, reaction / repaint, longPaints);
    return 0;
}
