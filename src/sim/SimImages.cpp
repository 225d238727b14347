/*
 * Implements the image port with Cairo. A context wraps an ARGB32 Cairo surface: drawImage copies
 * a SimBitmap into a temporary surface and paints it, scaled into the target rectangle, with a
 * filter taken from the context's interpolation quality; makeImage copies the surface back out
 * into a new SimBitmap. Each draw stores its quality in an atomic owned by SimImages, which
 * contexts hold by reference, so SimImages must outlive them. initialOf picks a name's first whole
 * UTF-8 character for an app icon.
 */
#include "sim/SimImages.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace gridmere::sim {

namespace {

// Cairo refuses image surfaces larger than this on either side, as CoreGraphics refuses
// contexts it cannot allocate.
constexpr std::size_t maxSide = 32767;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Both sides hold 32-bit premultiplied ARGB, so pixels copy unchanged; rows go one at a time
// because Cairo's stride may exceed width * 4 while the bitmap's rows are packed. Returns null
// when Cairo cannot make the surface.
SurfacePtr surfaceFrom(const SimBitmap& bitmap) {
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo asks for a flush before its memory is written directly and mark_dirty afterwards, so
    // it drops any cached copy.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto rowBytes = static_cast<std::size_t>(bitmap.width()) * sizeof(std::uint32_t);
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    bitmap.pixels().data() + static_cast<std::ptrdiff_t>(y) * bitmap.width(),
                    rowBytes);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Medium and the default share GOOD.
cairo_filter_t filterFor(InterpolationQuality quality) {
    switch (quality) {
    case InterpolationQuality::none:
        return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::low:
        return CAIRO_FILTER_FAST;
    case InterpolationQuality::high:
        return CAIRO_FILTER_BEST;
    case InterpolationQuality::medium:
    case InterpolationQuality::defaultQuality:
        break;
    }
    return CAIRO_FILTER_GOOD;
}

class SimBitmapContext final : public BitmapContext {
public:
    SimBitmapContext(SurfacePtr surface, CallCounter& counter,
                     std::atomic<InterpolationQuality>& lastDrawQuality)
        : surface_(std::move(surface)), counter_(counter), lastDrawQuality_(lastDrawQuality) {}

    void setInterpolationQuality(InterpolationQuality quality) override {
        counter_.count("Images.setInterpolationQuality");
        quality_ = quality;
    }

    // Images that are not SimBitmaps, empty bitmaps, and empty or non-finite rectangles are
    // skipped without drawing and without recording a quality.
    void drawImage(const BitmapImage& image, const Rect& rect) override {
        counter_.count("Images.drawImage");
        const auto* bitmap = dynamic_cast<const SimBitmap*>(&image);
        if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0 || rect.absWidth() <= 0 ||
            rect.absHeight() <= 0 || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()))
            return;
        SurfacePtr source = surfaceFrom(*bitmap);
        if (!source)
            return;
        // Recorded only for draws that get past the checks above.
        lastDrawQuality_.store(quality_);
        const double height = cairo_image_surface_get_height(surface_.get());
        cairo_t* cr = cairo_create(surface_.get());
        // The context's y grows upwards from its bottom edge; Cairo's grows downwards.
        const Point origin = flippedVertically(rect, height).origin();
        cairo_translate(cr, origin.x, origin.y);
        // Source pixels map to rect units; a 10x10 bitmap into a 40x20 rect scales by 4 across and
        // 2 down.
        cairo_scale(cr, rect.absWidth() / bitmap->width(), rect.absHeight() / bitmap->height());
        cairo_set_source_surface(cr, source.get(), 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, filterFor(quality_));
        // Edge pixels repeat outwards while resampling, so a stretched image has no
        // half-transparent border.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        // In source pixels, since the scale is already applied, so the fill covers exactly the
        // target rectangle.
        cairo_rectangle(cr, 0, 0, bitmap->width(), bitmap->height());
        cairo_fill(cr);
        cairo_destroy(cr);
    }

    // A snapshot: the flush puts pending drawing into memory, and the copy does not follow later
    // drawing.
    BitmapRef makeImage() override {
        counter_.count("Images.makeImage");
        cairo_surface_flush(surface_.get());
        const int width = cairo_image_surface_get_width(surface_.get());
        const int height = cairo_image_surface_get_height(surface_.get());
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                          static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + static_cast<std::ptrdiff_t>(y) * width,
                        data + static_cast<std::ptrdiff_t>(y) * stride,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        return std::make_shared<SimBitmap>(width, height, std::move(pixels));
    }

private:
    SurfacePtr surface_;
    CallCounter& counter_;
    std::atomic<InterpolationQuality>& lastDrawQuality_;
    InterpolationQuality quality_ = InterpolationQuality::defaultQuality;
};

} // namespace

// Negative sizes become 0, and pixels are padded with zeros or cut to width * height; a 2x2 bitmap
// given 3 pixels gets a fourth, 0.
SimBitmap::SimBitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(pixels)) {
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
}

// Bounds are checked only against the whole buffer, by vector::at, which throws out_of_range past
// its end.
std::uint32_t SimBitmap::at(int x, int y) const {
    return pixels_.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x));
}

std::string SimAppIcon::initialOf(std::string_view name) {
    if (name.empty())
        return "?";
    // The lead byte gives the sequence length; bytes 0x80 to 0xC1 and above 0xF4 cannot start a
    // character, leave length 0 and give "?".
    const auto lead = static_cast<unsigned char>(name[0]);
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || name.size() < length)
        return "?";
    // Each following byte must have the continuation form 10xxxxxx.
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80)
            return "?";
    return std::string(name.substr(0, length));
}

std::unique_ptr<BitmapContext> SimImages::createBitmapContext(std::size_t width,
                                                              std::size_t height) {
    counter_.count("Images.createBitmapContext");
    // Zero or oversized sides are refused before Cairo is asked; a surface Cairo cannot create
    // also yields null.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide)
        return nullptr;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                  static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return std::make_unique<SimBitmapContext>(std::move(surface), counter_, lastDrawQuality_);
}

ImageRef SimImages::makeImage(BitmapRef bitmap, Size size) {
    counter_.count("Images.makeImageWithSize");
    // A null bitmap gives no image; the point size is kept as given, without checks.
    if (!bitmap)
        return nullptr;
    return std::make_shared<SimPicture>(std::move(bitmap), size);
}

} // namespace gridmere::sim
