#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Regenerates art/icon.png from art/icon.svg: rendered by our own artgen (so it
# matches the rest of the artwork), then cut down to 16 colours for the
# window icon.
#   usage: art/make-icon.sh <path to built artgen>
set -e
here=$(dirname "$0")
tmp=$(mktemp --suffix=.png)
trap 'rm -f "$tmp"' EXIT
QT_QPA_PLATFORM=offscreen "$1" "$here/icon.svg" "$tmp" 1
convert "$tmp" -background black -alpha remove -colors 16 "PNG8:$here/icon.png"
