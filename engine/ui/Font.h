// Font: a font file, shaped with HarfBuzz and rasterised with FreeType into one glyph atlas per pixel size.
//
// `Default()` is the user interface's font: fontconfig's match for "DejaVu Sans" (any sans-serif font when
// that is missing), loaded once per process. `Layout` turns UTF-8 text (invalid sequences read as U+FFFD)
// into positioned glyphs: lines break at '\n' and, with a width, at the last space before the line would
// pass it (inside a word that is longer than the width on its own); each line is aligned in the box. A
// character the font lacks draws the font's own replacement glyph (glyph 0).
//
// Atlases are Alpha8 textures of coverage, bottom row first, that grow (the glyphs keep their pixels) as
// sizes and characters are used; `atlasGeneration` changes whenever an atlas was redrawn or grew, so that
// cached layouts know to fetch their texture coordinates again. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

class Texture2D;

class Font {
public:
    // One placed glyph: where it is drawn (relative to the box's lower-left corner, y up) and its pixels in
    // the size's atlas.
    struct PlacedGlyph {
        Rect quad;
        Rect atlasPixels;
    };
    struct LayoutSettings {
        // The box the lines align in.
        float width = 0.0f;
        float height = 0.0f;
        // Break lines at the box's width (a width of 0 or less never breaks).
        bool wrap = true;
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 1.0f;
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;
        // Per line: its advance width (trailing spaces left out).
        std::vector<float> lineWidths;
        float lineHeight = 0.0f;
    };
    // Vertical metrics of a size, in pixels.
    struct Metrics {
        float ascender = 0.0f;
        float descender = 0.0f;  // below the baseline: negative
        float lineHeight = 0.0f;
    };

    // The font in `path`; throws std::runtime_error when FreeType cannot read it.
    static std::shared_ptr<Font> Load(const std::filesystem::path& path);
    // The default user-interface font; throws std::runtime_error when fontconfig finds no font.
    static std::shared_ptr<Font> Default();
    // A font that draws every character as `mark` (one UTF-8 character) of `shown`, at `scale` times the
    // size asked for: a masked text shows one legible mark a character even at a small size.
    static std::shared_ptr<Font> Masking(std::shared_ptr<Font> shown, std::string mark, float scale);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string familyName() const;

    // Sizes below 1 pixel are taken as 1, above 512 as 512.
    Layout LayOut(std::string_view utf8, int pixelSize, const LayoutSettings& settings);
    // The advance width of one line of text (no breaking).
    float AdvanceWidth(std::string_view utf8, int pixelSize);
    Metrics GetMetrics(int pixelSize);
    // The glyph atlas of a size (made on first use).
    std::shared_ptr<Texture2D> Atlas(int pixelSize);
    std::uint64_t atlasGeneration() const { return masked_ ? masked_->atlasGeneration() : generation_; }

    class Key {
        friend class Font;
        Key() = default;
    };
    Font(Key, std::filesystem::path path, std::vector<unsigned char> data);
    Font(Key, std::shared_ptr<Font> shown, std::string mark, float scale);

    // One pixel size's face, atlas and glyphs (opaque outside Font.cpp).
    struct Size;

private:
    Size& SizeOf(int pixelSize);
    // A masking font's text and size in the font it draws with.
    std::string MaskOf(std::string_view utf8) const;
    int MaskSize(int pixelSize) const;

    std::filesystem::path path_;
    std::vector<unsigned char> data_;
    void* library_ = nullptr;
    std::map<int, std::unique_ptr<Size>> sizes_;
    std::uint64_t generation_ = 1;
    std::shared_ptr<Font> masked_;
    std::string mark_;
    float scale_ = 1.0f;
};

}  // namespace Engine
