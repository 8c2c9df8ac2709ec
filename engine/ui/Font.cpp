/*
 * Turns UTF-8 text into placed glyph rectangles plus a texture atlas to draw them from, with
 * FreeType for the pixels and HarfBuzz for shaping. Each pixel size has its own Size, made on
 * demand by SizeOf and kept for the font's life. LayOut shapes each paragraph, breaks it into
 * lines and places the glyphs, rasterising new ones into the size's pixel buffer. Atlas uploads
 * that buffer when it has changed, so it has to be called after LayOut for new glyphs to be in the
 * texture. A masking font holds no glyphs and forwards to the font it wraps, with marks in place
 * of characters.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "engine/async/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture2D.h"

namespace Engine {
namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;
constexpr int kAtlasWidth = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPadding = 1;

// FreeType's size metrics and HarfBuzz's positions for a FreeType font count in 64ths of a pixel:
// 640 becomes 10.0 and 96 becomes 1.5.
float FromFixed(long v) {
    return static_cast<float>(v) / 64.0f;
}

std::filesystem::path FindDefaultFontFile() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        throw std::runtime_error("fontconfig could not be set up");
    std::filesystem::path found;
    // FcFontMatch answers with the closest font it knows, not necessarily one of that name. The
    // second name is tried only when the first yields no file.
    for (const char* name : {"DejaVu Sans", "sans-serif"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        // The string belongs to the match, so it is copied into `found` before the match is
        // destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        if (!found.empty())
            break;
    }
    FcConfigDestroy(config);
    if (found.empty())
        throw std::runtime_error("fontconfig found no sans-serif font");
    return found;
}

}  // namespace

// One pixel size: its FreeType face, HarfBuzz font, metrics, atlas and the glyphs in it.
struct Font::Size {
    struct Glyph {
        Rect atlasPixels;  // empty for glyphs without pixels (spaces)
        // Offsets in pixels from the pen on the baseline: `left` to the bitmap's left edge, `top`
        // up to its upper edge.
        float left = 0.0f;
        float top = 0.0f;
    };

    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    Metrics metrics;
    std::shared_ptr<Texture2D> atlas;
    // The working copy of the atlas, one byte a pixel, rows bottom up. The texture lags behind it
    // while `dirty` is set; Atlas brings them together.
    std::vector<std::uint8_t> pixels;
    int atlasHeight = 0;
    // Glyphs fill the atlas in shelves from left to right. shelfX and shelfY mark the next free
    // corner, and shelfHeight is the tallest glyph on the shelf so far, which decides where the
    // next shelf begins.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool dirty = false;
    bool loggedFull = false;
    std::unordered_map<unsigned, Glyph> glyphs;

    // Members may still be null when SizeOf fails halfway. The HarfBuzz font holds its own
    // reference to the face, so it is released before the face.
    ~Size() {
        if (buffer)
            hb_buffer_destroy(buffer);
        if (font)
            hb_font_destroy(font);
        if (face)
            FT_Done_Face(face);
    }
};

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
    // The whole file is read once and kept in memory; the sizes opened later read from those bytes
    // and not from disk.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Font: cannot open " + path.string());
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = std::make_shared<Font>(Key(), path, std::move(data));
    // Opening one size checks that FreeType reads the file.
    font->SizeOf(16);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    assert(Dispatcher::IsMainThread());
    // Searched and loaded on the first call. If that throws, the static stays uninitialised and
    // the next call tries again.
    static std::shared_ptr<Font> font = Load(FindDefaultFontFile());
    return font;
}

std::shared_ptr<Font> Font::Masking(std::shared_ptr<Font> shown, std::string mark, float scale) {
    // Checked here because the constructor reads the path of `shown` straight away.
    if (!shown)
        throw std::invalid_argument("Font::Masking: no font to draw with");
    return std::make_shared<Font>(Key(), std::move(shown), std::move(mark), scale);
}

Font::Font(Key, std::shared_ptr<Font> shown, std::string mark, float scale)
    : path_(shown->path()),
      masked_(std::move(shown)),
      mark_(std::move(mark)),
      scale_(scale > 0.0f ? scale : 1.0f) {
}

std::string Font::MaskOf(std::string_view utf8) const {
    std::string out;
    // For "é", bytes C3 A9, C3 & C0 is C0 and adds a mark, while A9 & C0 is 80 and adds none.
    // Newlines are kept so that the masked text has the same paragraphs; spaces turn into marks
    // like other characters.
    for (const char c : utf8) {
        // One mark a character: a character starts at every byte that does not continue a sequence.
        if (c == '\n')
            out += '\n';
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            out += mark_;
    }
    return out;
}

int Font::MaskSize(int pixelSize) const {
    // Clamped before scaling; the wrapped font clamps the result again in SizeOf. At scale 0.5 a
    // size of 20 becomes 10, and at scale 2 a size of 512 becomes 1024 and ends as 512.
    return static_cast<int>(
        std::lround(static_cast<float>(std::clamp(pixelSize, kMinSize, kMaxSize)) * scale_));
}

Font::Font(Key, std::filesystem::path path, std::vector<unsigned char> data)
    : path_(std::move(path)), data_(std::move(data)) {
    // Each loaded font has a FreeType library of its own, released in the destructor.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw std::runtime_error("FreeType could not be set up");
    library_ = library;
}

Font::~Font() {
    // The sizes go first: their faces belong to the library, and releasing it would destroy faces
    // that Size still releases itself.
    sizes_.clear();
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::string Font::familyName() const {
    if (masked_)
        return masked_->familyName();
    // SizeOf may add to the cache and so is not const. For a loaded font, size 16 is already
    // there, because Load opened it.
    auto& self = const_cast<Font&>(*this);
    const FT_Face face = self.SizeOf(16).face;
    return face->family_name ? face->family_name : "";
}

Font::Size& Font::SizeOf(int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    // Each Size sits behind its own pointer, so references handed out stay good while further
    // sizes are added.
    std::unique_ptr<Size>& slot = sizes_[pixelSize];
    if (slot)
        return *slot;
    auto size = std::make_unique<Size>();
    // FreeType does not copy the bytes, so data_ must stay unchanged for as long as the face
    // lives. Index 0 takes the first face in the file.
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), data_.data(),
                           static_cast<FT_Long>(data_.size()), 0, &size->face) != 0) {
        // Removes the empty slot that the lookup above has made.
        sizes_.erase(pixelSize);
        throw std::runtime_error("Font: FreeType cannot read " + path_.string());
    }
    // A width of 0 means the same as the height. This has to come before the HarfBuzz font is
    // created, since that takes its scale from the face at that moment.
    FT_Set_Pixel_Sizes(size->face, 0, static_cast<FT_UInt>(pixelSize));
    size->font = hb_ft_font_create_referenced(size->face);
    size->buffer = hb_buffer_create();
    const FT_Size_Metrics& m = size->face->size->metrics;
    size->metrics = Metrics{FromFixed(m.ascender), FromFixed(m.descender), FromFixed(m.height)};
    // Starts low and doubles when needed, up to kAtlasMaxHeight: 64, 128, 256 and so on to 4096.
    size->atlasHeight = 64;
    size->pixels.assign(static_cast<std::size_t>(kAtlasWidth) * size->atlasHeight, 0);
    size->atlas = std::make_shared<Texture2D>(kAtlasWidth, size->atlasHeight, TextureFormat::Alpha8);
    size->dirty = true;
    slot = std::move(size);
    return *slot;
}

Font::Metrics Font::GetMetrics(int pixelSize) {
    if (masked_)
        return masked_->GetMetrics(MaskSize(pixelSize));
    return SizeOf(pixelSize).metrics;
}

std::shared_ptr<Texture2D> Font::Atlas(int pixelSize) {
    if (masked_)
        return masked_->Atlas(MaskSize(pixelSize));
    Size& size = SizeOf(pixelSize);
    if (size.dirty) {
        // After growth the texture must get its new height before the larger buffer is loaded. It
        // stays the same texture object, so those who hold it see the new contents.
        if (size.atlas->height() != size.atlasHeight)
            size.atlas->Reinitialize(kAtlasWidth, size.atlasHeight, TextureFormat::Alpha8);
        size.atlas->LoadRawTextureData(size.pixels);
        size.atlas->Apply();
        size.dirty = false;
    }
    return size.atlas;
}

namespace {

// Rasterises a glyph into the size's atlas (once); the glyph has no pixels when it has none or the atlas is
// full.
const Font::Size::Glyph& GlyphOf(Font::Size& size, unsigned index, std::uint64_t& generation) {
    // A glyph without pixels is stored as well, so one that failed to load or found no room is not
    // tried again.
    auto found = size.glyphs.find(index);
    if (found != size.glyphs.end())
        return found->second;
    Font::Size::Glyph glyph;
    if (FT_Load_Glyph(size.face, index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(size.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = size.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        glyph.left = static_cast<float>(slot->bitmap_left);
        glyph.top = static_cast<float>(slot->bitmap_top);
        if (w > 0 && h > 0 && w + kPadding <= kAtlasWidth) {
            // With shelfX at 500, a glyph 20 wide needs 500 + 20 + 1 = 521 columns, more than 512,
            // and opens a new shelf above the tallest glyph of the current one.
            if (size.shelfX + w + kPadding > kAtlasWidth) {
                size.shelfY += size.shelfHeight + kPadding;
                size.shelfX = 0;
                size.shelfHeight = 0;
            }
            while (size.shelfY + h + kPadding > size.atlasHeight && size.atlasHeight < kAtlasMaxHeight) {
                // Growing adds rows on top: the glyphs already placed keep their pixels.
                size.atlasHeight *= 2;
                size.pixels.resize(static_cast<std::size_t>(kAtlasWidth) * size.atlasHeight, 0);
                // Counts each doubling. Pixel positions survive growth, but coordinates divided by
                // the atlas height do not.
                ++generation;
            }
            if (size.shelfY + h + kPadding <= size.atlasHeight) {
                // The padding lies left of and below the glyph. At shelfX 0 a glyph 10 wide covers
                // columns 1 to 10, shelfX becomes 11 and the next starts at 12, which leaves
                // column 11 empty, so neighbours do not touch.
                const int x0 = size.shelfX + kPadding, y0 = size.shelfY + kPadding;
                for (int r = 0; r < h; ++r) {
                    // FreeType's rows run top down; the atlas's bottom up.
                    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
                    std::uint8_t* dst =
                        size.pixels.data() + static_cast<std::size_t>(y0 + h - 1 - r) * kAtlasWidth + x0;
                    std::copy_n(src, w, dst);
                }
                glyph.atlasPixels = Rect(static_cast<float>(x0), static_cast<float>(y0),
                                         static_cast<float>(w), static_cast<float>(h));
                size.shelfX += w + kPadding;
                size.shelfHeight = std::max(size.shelfHeight, h);
                size.dirty = true;
            } else if (!size.loggedFull) {
                size.loggedFull = true;
                Log::Write("Font: the glyph atlas of " + std::to_string(size.face->size->metrics.y_ppem) +
                           " pixels is full; further glyphs are not drawn");
            }
        }
    }
    return size.glyphs.emplace(index, glyph).first->second;
}

// One glyph after shaping: `glyph` is the font's glyph index, not a character code, and `cluster`
// is the byte offset in the text it came from. Ligatures and combining marks mean that glyphs and
// characters need not match one to one.
struct Shaped {
    unsigned glyph;
    unsigned cluster;
    float advance;
    float xOffset;
    float yOffset;
    bool space;
};

std::vector<Shaped> Shape(Font::Size& size, std::string_view text) {
    // The buffer is reused between calls, so old contents are cleared first. Direction and script
    // must be set before hb_shape, and they are guessed from the text.
    hb_buffer_t* buffer = size.buffer;
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(size.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<Shaped> shaped;
    shaped.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned cluster = infos[i].cluster;
        // Only the plain space counts as a place to break and as trimmable; tabs and no-break
        // spaces do not.
        const bool space = cluster < text.size() && text[cluster] == ' ';
        shaped.push_back(Shaped{infos[i].codepoint, cluster, FromFixed(positions[i].x_advance),
                                FromFixed(positions[i].x_offset), FromFixed(positions[i].y_offset), space});
    }
    return shaped;
}

// The lines of one paragraph as ranges of its shaped glyphs, broken to `width` (none when 0 or less).
std::vector<std::pair<std::size_t, std::size_t>> BreakLines(const std::vector<Shaped>& g, float width) {
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    const std::size_t n = g.size();
    std::size_t start = 0;
    // The body runs at least once, so an empty paragraph still gives one empty line. With advances
    // of 10 and a width of 35, "ab cd" overflows at 'c' (30 + 10 > 35.01), breaks at the space and
    // gives the ranges 0-2 and 3-5.
    do {
        float x = 0.0f;
        std::size_t end = n, next = n, lastSpace = n;
        for (std::size_t i = start; i < n; ++i) {
            if (g[i].space) {
                // Spaces never cause a break, so they may hang over the edge. Requiring i > start
                // gives each line at least one glyph, even one wider than the line, so the loop
                // moves on. The 0.01 absorbs rounding when the width equals the text's own
                // measured width.
                lastSpace = i;
            } else if (width > 0.0f && i > start && x + g[i].advance > width + 0.01f) {
                // Break at the last space of the line, else inside the over-long word.
                end = next = (lastSpace != n && lastSpace > start) ? lastSpace : i;
                break;
            }
            x += g[i].advance;
        }
        // Spaces at the break belong to neither line, so the next one starts with a visible glyph.
        while (next < n && g[next].space)
            ++next;
        lines.emplace_back(start, end);
        start = next;
    } while (start < n);
    return lines;
}

// Trailing spaces are left out, so they do not shift centred or right-aligned lines. A range can
// still end in them, for instance when two spaces stand at the break.
float Width(const std::vector<Shaped>& g, std::size_t begin, std::size_t end) {
    while (end > begin && g[end - 1].space)
        --end;
    float w = 0.0f;
    for (std::size_t i = begin; i < end; ++i)
        w += g[i].advance;
    return w;
}

}  // namespace

float Font::AdvanceWidth(std::string_view utf8, int pixelSize) {
    if (masked_)
        return masked_->AdvanceWidth(MaskOf(utf8), MaskSize(pixelSize));
    // Unlike Width this counts trailing spaces, and it measures the text as one run without
    // splitting it at newlines.
    const std::vector<Shaped> g = Shape(SizeOf(pixelSize), utf8);
    float w = 0.0f;
    for (const Shaped& s : g)
        w += s.advance;
    return w;
}

Font::Layout Font::LayOut(std::string_view utf8, int pixelSize, const LayoutSettings& settings) {
    assert(Dispatcher::IsMainThread());
    if (masked_)
        return masked_->LayOut(MaskOf(utf8), MaskSize(pixelSize), settings);
    Size& size = SizeOf(pixelSize);
    Layout layout;
    layout.lineHeight = size.metrics.lineHeight * settings.lineSpacing;

    struct Line {
        std::vector<Shaped> glyphs;
        float width;
    };
    std::vector<Line> lines;
    std::size_t begin = 0;
    // Paragraphs are shaped one by one. Text ending in a newline gives a last empty line and empty
    // text gives one line, so `lines` is never empty and lines.size() - 1 below cannot wrap.
    while (true) {
        const std::size_t newline = utf8.find('\n', begin);
        const std::string_view paragraph =
            utf8.substr(begin, newline == std::string_view::npos ? std::string_view::npos : newline - begin);
        const std::vector<Shaped> shaped = Shape(size, paragraph);
        for (const auto& [from, to] : BreakLines(shaped, settings.wrap ? settings.width : 0.0f)) {
            lines.push_back(Line{std::vector<Shaped>(shaped.begin() + static_cast<std::ptrdiff_t>(from),
                                                     shaped.begin() + static_cast<std::ptrdiff_t>(to)),
                                 Width(shaped, from, to)});
        }
        if (newline == std::string_view::npos)
            break;
        begin = newline + 1;
    }

    // The alignment counts row by row, three columns to a row: 5 gives column 2 and row 1,
    // right-aligned in the middle.
    const int column = static_cast<int>(settings.alignment) % 3;
    const int row = static_cast<int>(settings.alignment) / 3;
    // The descender is normally negative, so it adds height. With ascender 12, descender -4, line
    // height 18 and 3 lines the block is 16 + 36 = 52. In a height of 100, y up, the block's top
    // is then 100, 76 or 52 for rows 0, 1 and 2.
    const float block = size.metrics.ascender - size.metrics.descender +
                        layout.lineHeight * static_cast<float>(lines.size() - 1);
    const float top = row == 0 ? settings.height : row == 1 ? (settings.height + block) * 0.5f : block;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        layout.lineWidths.push_back(line.width);
        // Whole pixels for the pen's start, so that glyphs meet the target's pixel grid.
        const float baseline =
            std::round(top - size.metrics.ascender - layout.lineHeight * static_cast<float>(k));
        float x = std::round(column == 0   ? 0.0f
                             : column == 1 ? (settings.width - line.width) * 0.5f
                                           : settings.width - line.width);
        for (const Shaped& s : line.glyphs) {
            // This may grow the atlas in the middle of a layout. The rectangles already placed
            // stay right, because they are kept in atlas pixels.
            const Size::Glyph& glyph = GlyphOf(size, s.glyph, generation_);
            if (glyph.atlasPixels.width > 0.0f) {
                const Rect& p = glyph.atlasPixels;
                // The pen x keeps its fraction and only the drawn position is rounded, so rounding
                // errors do not pile up along the line. The bottom edge is baseline + top -
                // height: with top 9 and height 11 the glyph reaches 2 pixels below the baseline.
                layout.glyphs.push_back(
                    PlacedGlyph{Rect(std::round(x + s.xOffset) + glyph.left,
                                     baseline + s.yOffset + glyph.top - p.height, p.width, p.height),
                                p});
            }
            // Glyphs without pixels still move the pen, which is how spaces get their width.
            x += s.advance;
        }
    }
    return layout;
}

}  // namespace Engine
