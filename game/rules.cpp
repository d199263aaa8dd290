// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The move: one unit in, then the chain reaction wave by wave.
//
// A wave works on an 8 x 8 copy of the board whose outer ring soaks up the
// units that flow off the edge, so overflowing needs no bounds checks. Who
// overflows is decided from the buckets themselves, which the scan leaves
// untouched; the copy only collects the result.
#include "rules.h"

tabelle<eimerzustand *> eimer{};
std::int32_t spieler = 0;
std::int32_t zuege = 0;
std::int32_t gewinner = 0;
tabelle<std::int32_t> altinhalt{};
tabelle<std::int32_t> altfarbe{};

namespace {

class NullDisplay final : public anzeigeoperationen {
public:
    void zeichnen(int, int) override {}
    void anzeige(int, int, int, int) override {}
    void fleck(int) override {}
    void aktivieren() override {}
    void gewinnermeldung() override {}
};

NullDisplay nullDisplay;
anzeigeoperationen *display = &nullDisplay;

using PaddedTable = std::array<std::array<std::int32_t, felder + 2>, felder + 2>;

// The first two moves can never end a game, although player 2 owns nothing
// after the first one.
bool gameGoesOn(const zaehlung &z)
{
    return (z.anzahl1 != 0 && z.anzahl2 != 0) || zuege <= 2;
}

} // namespace

void anzeige_setzen(anzeigeoperationen *ziel)
{
    display = ziel ? ziel : &nullDisplay;
}

void neuesspiel()
{
    zuege = 0;
    display->anzeige(0, 0, 0, 0);
    for (auto &spalte : altinhalt)
        spalte.fill(ungezeichnet);
    for (auto &spalte : altfarbe)
        spalte.fill(ungezeichnet);
    spieler = 1;
    display->fleck(1);
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            eimer[s][z]->inhalt = 0;
            eimer[s][z]->farbe = 0;
            display->zeichnen(s, z);
        }
    display->aktivieren();
}

zaehlung zaehlen()
{
    zaehlung z;
    for (int s = 1; s <= felder; ++s)
        for (int zl = 1; zl <= felder; ++zl) {
            const eimerzustand &b = *eimer[s][zl];
            if (b.inhalt <= 0)
                continue;
            if (b.farbe == 1) {
                ++z.anzahl1;
                z.menge1 += b.inhalt;
            } else if (b.farbe == 2) {
                ++z.anzahl2;
                z.menge2 += b.inhalt;
            }
        }
    return z;
}

bool welle()
{
    PaddedTable menge{};
    PaddedTable besitz{};
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            menge[s][z] = eimer[s][z]->inhalt;
            besitz[s][z] = eimer[s][z]->farbe;
        }

    bool ueberlauf = false;
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            if (eimer[s][z]->inhalt <= eimer[s][z]->groesse)
                continue;
            ueberlauf = true;
            // Left, right, above, below: the order decides the colour a
            // bucket ends with when two overflowing neighbours reach it.
            const std::array<std::array<int, 2>, 4> nachbarn{{{s - 1, z}, {s + 1, z}, {s, z - 1}, {s, z + 1}}};
            for (const auto [ns, nz] : nachbarn) {
                besitz[ns][nz] = besitz[s][z];
                ++menge[ns][nz];
            }
            menge[s][z] = 0;
            besitz[s][z] = 0;
        }

    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            eimer[s][z]->inhalt = menge[s][z];
            eimer[s][z]->farbe = besitz[s][z];
            display->zeichnen(s, z);
        }
    return ueberlauf;
}

bool nimmt_an(const eimerzustand &b)
{
    return b.farbe != 3 - spieler && b.farbe != gesperrt;
}

void klick(eimerzustand &b)
{
    if (!nimmt_an(b))
        return;

    ++zuege;
    ++b.inhalt;
    b.farbe = spieler;

    if (b.inhalt <= b.groesse) {
        display->zeichnen(b.spalte, b.zeile);
    } else {
        // Ends on the first quiet wave, or as soon as one player owns nothing.
        while (welle() && gameGoesOn(zaehlen())) {
        }
    }

    const zaehlung z = zaehlen();
    display->anzeige(z.anzahl1, z.anzahl2, z.menge1, z.menge2);

    if (gameGoesOn(z)) {
        spieler = 3 - spieler;
        display->fleck(spieler);
    } else {
        for (int s = 1; s <= felder; ++s)
            for (int zl = 1; zl <= felder; ++zl)
                eimer[s][zl]->farbe = gesperrt;
        gewinner = z.anzahl1 != 0 ? 1 : 2;
        display->gewinnermeldung();
    }
    display->aktivieren();
}

bool neu_zu_zeichnen(int spalte, int zeile)
{
    const eimerzustand &b = *eimer[spalte][zeile];
    if (b.inhalt == altinhalt[spalte][zeile] && b.farbe == altfarbe[spalte][zeile])
        return false;
    altinhalt[spalte][zeile] = b.inhalt;
    altfarbe[spalte][zeile] = b.farbe;
    return true;
}
