#include "render/MenuPainter.hpp"

#include "render/Colors.hpp"
#include "render/Effects.hpp"
#include "render/Paint.hpp"

#include <memory>

namespace gridmere::render {

namespace {

namespace ml = sim::menulayout;

// The check mark: a short stroke down to the right, then a long one up.
void drawCheckMark(cairo_t* cr, const Rect& row, std::uint32_t color, double alpha) {
    const double x = row.minX() + ml::checkLeft;
    const double y = row.midY();
    cairo_save(cr);
    setSource(cr, color, alpha);
    cairo_set_line_width(cr, 1.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + 0.8, y + 0.3);
    cairo_line_to(cr, x + 3.6, y + 3.4);
    cairo_line_to(cr, x + 9, y - 3.9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawRow(cairo_t* cr, const sim::SimMenuRow& row, bool highlighted) {
    const Rect f = row.frame;
    if (row.kind == MenuItemKind::separator) {
        setSource(cr, colors::label, colors::separatorAlpha);
        cairo_rectangle(cr, f.minX() + 10, f.midY() - 0.5, f.absWidth() - 20, 1);
        cairo_fill(cr);
        return;
    }
    // Text lines are not commands: they read as disabled. Key equivalents are secondary.
    std::uint32_t color = colors::label;
    double alpha = row.kind == MenuItemKind::text ? colors::disabledAlpha : colors::labelAlpha;
    double keyAlpha = colors::secondaryAlpha;
    if (highlighted) {
        roundedRect(cr,
                    {f.minX() + ml::highlightInset, f.minY(), f.absWidth() - 2 * ml::highlightInset,
                     f.absHeight()},
                    4);
        setSource(cr, colors::accent);
        cairo_fill(cr);
        color = colors::onAccent;
        alpha = 1;
        keyAlpha = colors::labelAlpha;
    }
    if (row.kind == MenuItemKind::checkmark && row.checked)
        drawCheckMark(cr, f, color, alpha);
    const auto key = row.keyEquivalentLabel();
    const double keyWidth =
        key.empty() ? 0 : textWidth(cr, key, {ml::fontSize, false, color, keyAlpha, Align::right});
    const double textRight = f.maxX() - ml::rightPadding - (key.empty() ? 0 : keyWidth + 8);
    drawText(
        cr, row.title,
        {f.minX() + ml::textLeft, f.minY(), textRight - f.minX() - ml::textLeft, f.absHeight()},
        {ml::fontSize, false, color, alpha, Align::left});
    if (!key.empty())
        drawText(
            cr, key,
            {f.maxX() - ml::rightPadding - keyWidth - 1, f.minY(), keyWidth + 1, f.absHeight()},
            {ml::fontSize, false, color, keyAlpha, Align::right});
}

} // namespace

void drawOpenMenu(cairo_t* cr, const sim::SimOpenMenu& menu) {
    const Rect frame = menu.frame;
    if (frame.absWidth() <= 0 || frame.absHeight() <= 0)
        return;
    cairo_save(cr);
    // A wide, soft shadow and a tight one that gives the edge its weight.
    drawSoftShadow(cr, frame.insetBy(2, 2), 22, {0, 8}, 0.3);
    drawSoftShadow(cr, frame, 2, {0, 0.5}, 0.12);

    cairo_save(cr);
    roundedRect(cr, frame, ml::cornerRadius);
    cairo_clip(cr);
    paintMaterial(cr, frame, materials::menu);
    for (std::size_t i = 0; i < menu.rows.size(); ++i)
        drawRow(cr, menu.rows[i], menu.highlighted == i);
    cairo_restore(cr);

    // A hairline outside and a faint light line just inside, as on the system's menus.
    cairo_set_line_width(cr, 0.5);
    roundedRect(cr, frame.insetBy(-0.25, -0.25), ml::cornerRadius + 0.25);
    setSource(cr, 0x000000, 0.22);
    cairo_stroke(cr);
    roundedRect(cr, frame.insetBy(0.75, 0.75), ml::cornerRadius - 0.75);
    setSource(cr, 0xffffff, 0.45);
    cairo_stroke(cr);
    cairo_restore(cr);
}

double menuTextWidth(std::string_view text, double fontSize) {
    // Text metrics are not hinted (Paint), so a small surface measures as the shot draws.
    // A cairo context is not to be used by two threads at once: each thread measures on
    // its own.
    struct Measurer {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Measurer() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local const Measurer measurer;
    return textWidth(measurer.cr, text, {fontSize, false, 0, 1, Align::left});
}

} // namespace gridmere::render
