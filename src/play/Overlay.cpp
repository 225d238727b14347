/*
 * Paints play's two overlays straight in window pixels with cairo. One is the help card, built
 * from the same control table, intro and shortcut list as the text help. The other is a
 * pill-shaped note near the bottom edge. Both save the cairo state, reset the transform and
 * restore the state afterwards, so they can be drawn over a picture whatever the caller's matrix.
 */
#include "play/Overlay.hpp"

#include "play/Controls.hpp"
#include "render/Effects.hpp"
#include "render/Paint.hpp"

#include <algorithm>

namespace gridmere::play {

using render::Align;
using render::TextStyle;

namespace {

// Colours as render::setSource and the text styles take them: the card fill, the key column, the
// main text and the dimmer intro lines.
constexpr std::uint32_t cardColor = 0x1c1c1e;
constexpr std::uint32_t keyColor = 0xffd60a;
constexpr std::uint32_t textColor = 0xf5f5f7;
constexpr std::uint32_t dimColor = 0xaeaeb2;

} // namespace

void drawHelp(cairo_t* cr, int width, int height) {
    const auto keys = controlKeys();
    const auto intro = controlsIntro();
    // The card is laid out 520 pixels wide, as tall as its lines need, and shrunk to fit a
    // small window.
    const double rowHeight = 24;
    const double introHeight = 18;
    const double cardWidth = 520;
    // With four intro lines the keys start at 56 + 4 × 18 = 128. The intro ends at 46 + 72 = 118,
    // which leaves a 10-point gap.
    const double keysTop = 56 + introHeight * static_cast<double>(intro.size());
    const auto shortcuts = gridmereShortcuts();
    const double cardHeight =
        keysTop + 14 + rowHeight * static_cast<double>(keys.size() + shortcuts.size());
    // The scale is never above 1 and keeps an 8-pixel margin on each side. For example, a
    // 400-pixel-wide window gives (400 − 16) / 520 ≈ 0.74. A window 16 pixels or smaller gives a
    // scale of zero or less, and nothing is drawn.
    const double k = std::min({1.0, (width - 16) / cardWidth, (height - 16) / cardHeight});
    if (k <= 0)
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // The offset is computed from the scaled size so the card is centred. The scale is applied
    // after it, so the card is then laid out in its own 520-wide units.
    cairo_translate(cr, (width - cardWidth * k) / 2, (height - cardHeight * k) / 2);
    cairo_scale(cr, k, k);

    const Rect card{0, 0, cardWidth, cardHeight};
    render::drawSoftShadow(cr, card, 24, {0, 8}, 0.5);
    render::roundedRect(cr, card, 14);
    render::setSource(cr, cardColor, 0.92);
    cairo_fill(cr);

    render::drawText(cr, "Gridmere play", {24, 14, cardWidth - 48, 30},
                     {19, true, textColor, 1, Align::left});
    double y = 46;
    for (const char* line : intro) {
        render::drawText(cr, line, {24, y, cardWidth - 48, introHeight},
                         {12.5, false, dimColor, 1, Align::left});
        y += introHeight;
    }

    y = keysTop;
    // Each row has its key in a 92-wide column at x 24 and its description from x 120. The
    // shortcut lines below continue the same rows and columns.
    for (const auto& key : keys) {
        render::drawText(cr, keyLabel(key), {24, y, 92, rowHeight},
                         {14, true, keyColor, 1, Align::left});
        render::drawText(cr, key.what, {120, y, cardWidth - 144, rowHeight},
                         {14, false, textColor, 1, Align::left});
        y += rowHeight;
    }
    for (const auto& line : shortcuts) {
        render::drawText(cr, line.keys, {24, y, 92, rowHeight},
                         {14, true, keyColor, 1, Align::left});
        render::drawText(cr, line.what, {120, y, cardWidth - 144, rowHeight},
                         {14, false, textColor, 1, Align::left});
        y += rowHeight;
    }
    cairo_restore(cr);
}

// An empty text draws nothing, not even the pill.
void drawNote(cairo_t* cr, int width, int height, const std::string& text) {
    if (text.empty())
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const TextStyle style{14, false, textColor, 1, Align::center};
    const double textW = render::textWidth(cr, text, style);
    // The pill is the text width plus 18 on each side, capped at the window width less 16. A
    // radius of half its 32-pixel height makes its ends round.
    const double w = std::min(static_cast<double>(width) - 16, textW + 36);
    const double h = 32;
    const Rect box{(width - w) / 2, height - h - 16, w, h};
    render::roundedRect(cr, box, h / 2);
    render::setSource(cr, cardColor, 0.88);
    cairo_fill(cr);
    // The text is inset 14 on each side and centred, so text that is too wide for a capped pill is
    // drawn within that inset box.
    render::drawText(cr, text, box.insetBy(14, 0), style);
    cairo_restore(cr);
}

} // namespace gridmere::play
