#pragma once

#include "platform/Images.hpp"
#include "sim/CallCounter.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere::sim {

// A bitmap in memory: premultiplied ARGB, one 0xAARRGGBB value per pixel, the top row
// first (the memory order of a CoreGraphics bitmap, whose coordinates grow upwards).
class SimBitmap final : public BitmapImage {
public:
    SimBitmap(int width, int height, std::vector<std::uint32_t> pixels);

    std::size_t pixelsWide() const override { return static_cast<std::size_t>(width_); }
    std::size_t pixelsHigh() const override { return static_cast<std::size_t>(height_); }

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel in column x of row y counted from the top.
    std::uint32_t at(int x, int y) const;
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// A bitmap shown at a size in points (NSImage initWithCGImage:size:).
class SimPicture final : public Image {
public:
    SimPicture(BitmapRef bitmap, Size size) : bitmap_(std::move(bitmap)), size_(size) {}
    Size size() const override { return size_; }
    BitmapRef bitmap() const override { return bitmap_; }

private:
    BitmapRef bitmap_;
    Size size_;
};

// An application's icon: a rounded square in the application's colour with the first
// letter of its name, as the Dock shows it; the generic icon has no letter. Drawn at any
// size by whoever shows it.
class SimAppIcon final : public Image {
public:
    // The point size AppKit reports for an application's icon.
    static constexpr double pointSize = 32;

    SimAppIcon(std::uint32_t color, std::string letter)
        : color_(color), letter_(std::move(letter)) {}
    Size size() const override { return {pointSize, pointSize}; }
    BitmapRef bitmap() const override { return nullptr; }

    // The first character of a name, whole even when it takes several bytes; "?" for an
    // empty name or one that does not start with a well-formed UTF-8 character.
    static std::string initialOf(std::string_view name);

    std::uint32_t color() const { return color_; }
    // Empty for the generic application icon.
    const std::string& letter() const { return letter_; }

private:
    std::uint32_t color_;
    std::string letter_;
};

// Bitmap contexts and images, drawn with Cairo. Counted as "Images.<operation>". Safe to
// use from several threads at once (thumbnails are scaled in background jobs).
class SimImages final : public Images {
public:
    explicit SimImages(CallCounter& counter) : counter_(counter) {}

    std::unique_ptr<BitmapContext> createBitmapContext(std::size_t width,
                                                       std::size_t height) override;
    ImageRef makeImage(BitmapRef bitmap, Size size) override;

    // The interpolation quality of the most recent image drawn into a context.
    InterpolationQuality lastDrawQuality() const { return lastDrawQuality_.load(); }

private:
    CallCounter& counter_;
    std::atomic<InterpolationQuality> lastDrawQuality_{InterpolationQuality::defaultQuality};
};

} // namespace gridmere::sim
