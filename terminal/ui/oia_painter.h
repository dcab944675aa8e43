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

// A Windows colour word 0x00BBGGRR.
QColor FromColorRef(std::uint32_t ref);

// The OIA colours of the live colour scheme, and the view's background colour.
OiaColours CurrentOiaColours();
QColor ViewBackground();

void PaintOiaSymbol(QPainter& p, const QRect& cell, std::uint8_t code);

void PaintOiaCells(QPainter& p, QPoint origin, const std::array<std::uint8_t, kOiaColumns>& cells,
                   const QFont& font, CellSize cell, const OiaColours& colours);
