// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How a screen reader names a player, in one place so that a bucket, a
// counter, a splash and a move's sentence all say it alike.
#pragma once

#include <QString>

/// "Spieler 1" or "Spieler 2", as the winner box writes it.
inline QString playerName(int player)
{
    return QStringLiteral("Spieler %1").arg(player);
}
