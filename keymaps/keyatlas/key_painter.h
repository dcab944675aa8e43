// Carries out the keyboard model's drawing steps with the resource file's key-face bitmap,
// the background tile cut from it and the three animated patterns.
#pragma once

#include "keymaps/map_key.h"

#include <QBrush>
#include <QImage>

#include <array>
#include <vector>

class QPainter;

class CKeyPainter {
public:
    // Bitmaps 192 (faces), 135, 176 and 177 (patterns) of the loaded resource file.
    bool Load();
    // Paints `steps` into an image of `bbox` and draws it there; `frame` picks the patterns.
    void Paint(QPainter& target, const KeyRect& bbox, const std::vector<DrawStep>& steps, int frame) const;

private:
    QBrush Brush(KeyPaint paint, int frame) const;

    QImage m_faces;
    QBrush m_background;
    std::array<std::array<QBrush, 8>, 3> m_patterns;
};
