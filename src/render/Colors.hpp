#pragma once

#include "render/Effects.hpp"

#include <cstdint>

namespace gridmere::render {

// The light appearance as every painter in render/ resolves it, so Gridmere's panels, the
// menus and the desktop agree on what a colour means. Colours are 0xRRGGBB.
namespace colors {

// System colours (NSColor).
inline constexpr std::uint32_t accent = 0x007aff;   // controlAccentColor: the system blue
inline constexpr std::uint32_t onAccent = 0xffffff; // text on an accent-coloured selection
inline constexpr std::uint32_t label = 0x000000;
inline constexpr double labelAlpha = 0.85;     // labelColor
inline constexpr double secondaryAlpha = 0.5;  // secondaryLabelColor
inline constexpr double disabledAlpha = 0.25;  // disabledControlTextColor
inline constexpr double separatorAlpha = 0.11; // separatorColor

// The menu bar's text and glyphs.
inline constexpr std::uint32_t menuBarText = 0x1d1d1f;

// The colours a person reads the title-bar buttons by.
inline constexpr std::uint32_t closeButton = 0xff5f57;
inline constexpr std::uint32_t minimizeButton = 0xfebc2e;
inline constexpr std::uint32_t zoomButton = 0x28c840;
// A disabled button is drawn grey, without its glyph.
inline constexpr std::uint32_t disabledButton = 0xd4d4d2;

inline constexpr std::uint32_t noDisplay = 0x141414; // the desktop shot between displays

} // namespace colors

// The materials of the light appearance.
namespace materials {
inline constexpr MaterialLook popover{30, 1.5, 0.97, 0.72, 0.94};
inline constexpr MaterialLook menu{30, 1, 0xf6 / 255.0, 0.86, 0.86};
} // namespace materials

} // namespace gridmere::render
