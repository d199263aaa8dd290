// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The board: every bucket takes a single click and shows the colour of the
// player who poured. Cell centres lie at 96 + 41 * (column - 1) in the
// window's own pixels.
#include "checks.h"
#include "input.h"
#include "report.h"

#include <algorithm>

namespace e2e {

void checkStartEmpty(Play &p)
{
    check("the buckets start empty", awaitScreen(p.game, colours(p.w, {
                                                                          {96, 96, "corner bucket 1,1", emptyBucket},
                                                                          {178, 178, "inner bucket 3,3", emptyBucket},
                                                                          {301, 301, "corner bucket 6,6", emptyBucket},
                                                                      })));
}

/// Player 1 moves first: a click pours crimson into the bucket.
void checkFirstMove(Play &p)
{
    if (input(moveTo(p.w.at(178, 178)) + shortPause + QStringList{"click", "1"} + shortPause + moveTo(park), park))
        check("a click fills bucket 3,3 with crimson",
              awaitScreen(p.game, colours(p.w, {
                                                   {178, 178, "bucket 3,3", crimson},
                                                   {96, 96, "untouched bucket 1,1", emptyBucket},
                                               })));
}

/// A bucket far from the window's origin takes its click as well: where a
/// mask is left in the wrong pixels at a scale above 1, that corner is dead.
void checkFarBucket(Play &p)
{
    if (input(moveTo(p.w.at(301, 301)) + shortPause + QStringList{"click", "1"} + shortPause + moveTo(park), park))
        check("a click fills bucket 6,6, at the lower right, with player 2's blue",
              awaitScreen(p.game, colours(p.w, {{301, 301, "bucket 6,6", blue}})));
}

/// A single click on each empty bucket, the players taking turns: no bucket
/// overflows and every click is legal, so all 36 end up showing the colour of
/// the player who clicked them. The buckets already filled, one move each,
/// say whose turn it is.
void checkEveryBucket(Play &p)
{
    const Window &w = p.w;
    struct Cell {
        int spalte, zeile;
        QRgb colour;
        QPoint at() const { return {96 + 41 * (spalte - 1), 96 + 41 * (zeile - 1)}; }
    };
    std::vector<Cell> cells;
    const QStringList unknown = awaitScreen(p.game, [&](const QImage &img) {
        cells.clear();
        QStringList wrong;
        for (int s = 1; s <= 6; ++s)
            for (int z = 1; z <= 6; ++z) {
                Cell c{s, z, 0};
                c.colour = pixelAt(img, w.at(c.at().x(), c.at().y()));
                if (c.colour != emptyBucket && c.colour != crimson && c.colour != blue)
                    wrong << QString("bucket %1,%2 is %3").arg(s).arg(z).arg(str(c.colour));
                cells.push_back(c);
            }
        return wrong;
    });
    check("every bucket shows empty or one player's colour", unknown);
    if (!unknown.isEmpty())
        return;
    const auto moves = std::count_if(cells.begin(), cells.end(), [](const Cell &c) { return c.colour != emptyBucket; });
    bool player2 = moves % 2 != 0;
    QStringList steps;
    for (Cell &c : cells)
        if (c.colour == emptyBucket) {
            c.colour = player2 ? blue : crimson;
            player2 = !player2;
            steps += moveTo(w.at(c.at().x(), c.at().y())) + clickNow + QStringList{"sleep", "0.02"};
        }
    if (!input(steps + shortPause + moveTo(park), park))
        return;
    check(QString("%1 more single clicks, one on each empty bucket, fill all 36").arg(36 - moves),
          awaitScreen(p.game, [&](const QImage &img) {
              QStringList wrong;
              for (const Cell &c : cells)
                  if (const QRgb got = pixelAt(img, w.at(c.at().x(), c.at().y())); got != c.colour)
                      wrong << QString("bucket %1,%2 is %3, expected %4").arg(c.spalte).arg(c.zeile).arg(str(got),
                                                                                                      str(c.colour));
              if (!wrong.isEmpty())
                  wrong.prepend(QString("%1 of 36 buckets are as clicked").arg(36 - wrong.size()));
              return wrong.isEmpty() ? wrong : QStringList{wrong.join("; ")};
          }));
}

} // namespace e2e
