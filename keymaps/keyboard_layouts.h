// The 101-key and 122-key layouts and the key-face bitmap, generated from one source: the
// keys' places on the picture here, the codes of each state from the emulator's built-in
// translation tables, and the assignable flags from the editor's PC-key table. The build
// writes the layouts and the bitmap into the map programs' resource file.
#pragma once

#include "keymaps/key_map_file.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kLayoutStates = 3;

struct LayoutKey {
    std::string strName;
    KeyRect rect;         // on the picture; (0,0,0,0) for a key the tables hold but no picture shows
    std::uint32_t nCode;  // the translation tables' index
    KeyFace faces[kLayoutStates];
};

struct FaceBitmapSize {
    int nWidth;
    int nHeight;
};

// The size of the key-face bitmap; its bottom-right 22 x 22 pixels are the background tile.
FaceBitmapSize KeyFaceBitmapSize();

// The keys of a layout (keyboard type 1 or 3), in file order.
std::vector<LayoutKey> LayoutKeys(std::int32_t keyboardType);

// The layout as a keyboard-map file: the default map of the 101-key type, or the 122-key
// layout with its alternative-face table.
std::string LayoutText(std::int32_t keyboardType);

// What a face shows: the function name or the key's own label.
std::string FaceLabel(const LayoutKey& key, std::uint32_t state);
