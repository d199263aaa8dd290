// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's pictures. They are drawn as SVG but rendered to raw bitmaps when
// the game is built (once at 1x, once at 2x) and compiled in as uncompressed
// resources: start-up decodes nothing and needs no SVG module, and on a dpr 2
// screen the @2x copies keep every edge crisp instead of being blown up from 1x.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// ":/art/<name>.raw" or its @2x twin, chosen for the given device pixel ratio.
// The logical size is always the picture's designed size.
QPixmap artPixmap(const QString &name, qreal devicePixelRatio);

// The window icon.
QIcon artIcon();
