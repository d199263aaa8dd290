// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Test fixtures for the rules: 36 buckets wired into the board, a compact
// text form of a board, a recorder of the display operations, and the
// invariants every move must keep.
//
// A board is six lines, one per row (zeile), six tokens each: "." for an
// empty bucket, otherwise the fill followed by the owner: "a" player 1,
// "b" player 2, "x" locked ("0x" is an empty locked bucket).
#pragma once

#include <array>
#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rules.h"

/// 36 buckets of its own, with the text form.
struct Board {
    std::array<eimerzustand, felder * felder> cells{};

    Board()
    {
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z)
                at(s, z) = {s, z, groesse_fuer(s, z), 0, 0};
    }

    eimerzustand &at(int spalte, int zeile) { return cells[(spalte - 1) * felder + (zeile - 1)]; }
    const eimerzustand &at(int spalte, int zeile) const
    {
        return cells[(spalte - 1) * felder + (zeile - 1)];
    }

    /// Loads a board in text form; returns false on a malformed text.
    bool load(const std::string &text)
    {
        std::istringstream in(text);
        for (int z = 1; z <= felder; ++z)
            for (int s = 1; s <= felder; ++s) {
                std::string tok;
                if (!(in >> tok))
                    return false;
                eimerzustand &b = at(s, z);
                if (tok == ".") {
                    b.inhalt = b.farbe = 0;
                    continue;
                }
                std::size_t digits = 0;
                while (digits < tok.size() && std::isdigit(static_cast<unsigned char>(tok[digits])))
                    ++digits;
                if (digits == 0 || tok.size() - digits > 1)
                    return false;
                b.inhalt = std::stoi(tok.substr(0, digits));
                const char owner = digits < tok.size() ? tok[digits] : ' ';
                switch (owner) {
                case ' ': b.farbe = 0; break;
                case 'a': b.farbe = 1; break;
                case 'b': b.farbe = 2; break;
                case 'x': b.farbe = gesperrt; break;
                default: return false;
                }
            }
        std::string rest;
        return !(in >> rest);
    }

    std::string dump() const
    {
        std::string out;
        for (int z = 1; z <= felder; ++z) {
            for (int s = 1; s <= felder; ++s) {
                const eimerzustand &b = at(s, z);
                std::string tok;
                if (b.inhalt == 0 && b.farbe == 0)
                    tok = ".";
                else
                    tok = std::to_string(b.inhalt) + ownerLetter(b.farbe);
                tok.resize(4, ' ');
                out += tok;
            }
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out += '\n';
        }
        return out;
    }

    int total() const
    {
        int sum = 0;
        for (const auto &b : cells)
            sum += b.inhalt;
        return sum;
    }

    static std::string ownerLetter(int farbe)
    {
        switch (farbe) {
        case 0: return "";
        case 1: return "a";
        case 2: return "b";
        case gesperrt: return "x";
        default: {
            // Appended, not "?" + ...: that draws a false -Wrestrict from GCC 12 at -O3.
            std::string unknown(1, '?');
            unknown += std::to_string(farbe);
            return unknown;
        }
        }
    }
};

/// A board that the rules play on: it wires its buckets into eimer.
struct TestBoard : Board {
    TestBoard()
    {
        for (auto &b : cells)
            eimer[b.spalte][b.zeile] = &b;
    }
    ~TestBoard() { eimer = {}; }
    TestBoard(const TestBoard &) = delete;
    TestBoard &operator=(const TestBoard &) = delete;
};

/// Normalises a board text (any spacing) to dump()'s form, for comparisons.
inline std::string normalised(const std::string &text)
{
    Board scratch;
    if (!scratch.load(text))
        return "<malformed board>\n" + text;
    return scratch.dump();
}

/// Keeps every display call in order, as short strings ("zeichnen 1 2").
class Recorder final : public anzeigeoperationen {
public:
    std::vector<std::string> calls;
    zaehlung shown{};
    std::function<void()> onWinner; ///< runs inside the winner announcement

    void zeichnen(int spalte, int zeile) override
    {
        calls.push_back("zeichnen " + std::to_string(spalte) + " " + std::to_string(zeile));
    }
    void anzeige(int a1, int a2, int m1, int m2) override
    {
        shown = {a1, a2, m1, m2};
        calls.push_back("anzeige " + std::to_string(a1) + " " + std::to_string(a2) + " "
                        + std::to_string(m1) + " " + std::to_string(m2));
    }
    void fleck(int p) override { calls.push_back("fleck " + std::to_string(p)); }
    void aktivieren() override { calls.push_back("aktivieren"); }
    void gewinnermeldung() override
    {
        calls.push_back("gewinner " + std::to_string(gewinner));
        if (onWinner)
            onWinner();
    }

    Recorder() { anzeige_setzen(this); }
    ~Recorder() override { anzeige_setzen(nullptr); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
};

/// The whole game state, for before/after comparisons.
struct Snapshot {
    std::array<std::array<std::int32_t, 2>, felder * felder> cells{};
    std::int32_t spieler = 0, zuege = 0, gewinner = 0;

    static Snapshot take()
    {
        Snapshot s;
        for (int sp = 1; sp <= felder; ++sp)
            for (int z = 1; z <= felder; ++z)
                s.cells[(sp - 1) * felder + (z - 1)] = {eimer[sp][z]->inhalt, eimer[sp][z]->farbe};
        s.spieler = ::spieler;
        s.zuege = ::zuege;
        s.gewinner = ::gewinner;
        return s;
    }
    bool over() const { return cells[0][1] == gesperrt; }
    int owned(int farbe) const
    {
        int n = 0;
        for (const auto &c : cells)
            n += c[0] > 0 && c[1] == farbe;
        return n;
    }
    int total() const
    {
        int sum = 0;
        for (const auto &c : cells)
            sum += c[0];
        return sum;
    }
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

/// Checks what one click did, given the state before it, the state after it
/// and the counts it showed. Returns an empty string when all is well.
inline std::string checkMove(const Snapshot &before, const Snapshot &after, const zaehlung &shown)
{
    std::ostringstream err;
    if (before.over()) {
        if (!(after == before))
            err << "a click on a finished board changed it; ";
        return err.str();
    }
    if (after.zuege == before.zuege) {
        if (!(after == before))
            err << "a refused click changed the game; ";
        return err.str();
    }
    if (after.zuege != before.zuege + 1)
        err << "zuege went from " << before.zuege << " to " << after.zuege << "; ";
    const int mover = before.spieler, opponent = 3 - mover;
    if (after.total() > before.total() + 1)
        err << "the board grew from " << before.total() << " to " << after.total() << " units; ";

    if (after.over()) {
        for (const auto &c : after.cells)
            if (c[1] != gesperrt)
                err << "a bucket of a finished game is not locked; ";
        if (after.gewinner != mover)
            err << "gewinner " << after.gewinner << " but player " << mover << " moved; ";
        if (after.spieler != mover)
            err << "the turn passed at the end of the game; ";
        const int opponentShown = opponent == 1 ? shown.anzahl1 : shown.anzahl2;
        if (opponentShown != 0)
            err << "the game ended while the loser still had buckets; ";
        return err.str();
    }

    for (std::size_t i = 0; i < after.cells.size(); ++i) {
        const auto [inhalt, farbe] = after.cells[i];
        const int s = static_cast<int>(i) / felder + 1, z = static_cast<int>(i) % felder + 1;
        if ((inhalt == 0) != (farbe == 0) || farbe < 0 || farbe > 2)
            err << "bucket " << s << "," << z << " holds " << inhalt << " of owner " << farbe << "; ";
        if (inhalt > groesse_fuer(s, z))
            err << "bucket " << s << "," << z << " is over capacity with " << inhalt << "; ";
    }
    if (!(shown == zaehlen()))
        err << "anzeige showed other counts than the board holds; ";
    if (after.owned(opponent) > before.owned(opponent))
        err << "the opponent gained a bucket; ";
    if (after.spieler != opponent)
        err << "the turn did not pass; ";
    return err.str();
}
