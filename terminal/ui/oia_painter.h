// Paints the OIA line from its model: plain characters in the OIA font, the OIA symbols
// (codes 0x80 to 0x8F) as vector shapes that fill their cell.
#pragma once

#include "terminal/font_fit.h"
#include "terminal/oia.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <array>

struct OiaColours {
    QColor foreground;
    QColor background;
};

// The OIA colours of the built-in colour scheme.
OiaColours CurrentOiaColours();

void PaintOiaSymbol(QPainter& p, const QRect& cell, std::uint8_t code);

void PaintOiaCells(QPainter& p, QPoint origin, const std::array<std::uint8_t, kOiaColumns>& cells,
                   const QFont& font, CellSize cell, const OiaColours& colours);
