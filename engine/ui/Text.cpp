/*
 * Turns a string into textured quads, with a cached layout in between. PopulateMesh() takes the
 * placed glyphs from layout(), which lays the text out again only when its key no longer matches,
 * and mainTexture() supplies the atlas that the quads' texture coordinates refer to. The cache is
 * mutable, so const calls write to it, and a returned layout reference shows whatever the latest
 * call stored.
 */
#include "engine/ui/Text.h"

#include "engine/core/Log.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

std::shared_ptr<Font> Text::usedFont() const {
    if (font_)
        return font_;
    try {
        return Font::Default();
    } catch (const std::exception& e) {
        // The flag is shared by all labels, so the message is logged once while the default font
        // is still tried on each call.
        static bool logged = false;
        if (!logged) {
            logged = true;
            Log::Write(std::string("Text labels have no font: ") + e.what());
        }
        return nullptr;
    }
}

const Font::Layout& Text::layout() const {
    const std::shared_ptr<Font> font = usedFont();
    const RectTransform* rt = rectTransform();
    const Vector2 size = rt ? rt->rect().size() : Vector2::zero;
    if (!font) {
        cached_ = Font::Layout{};
        // An invalid key makes the next call with a font lay the text out.
        cachedKey_ = Cached{};
        return cached_;
    }
    const Cached key{text_,        font.get(), fontSize_, alignment_, horizontalOverflow_,
                     lineSpacing_, size,       0,         true};
    // A layout laid out before the atlas grew holds texture coordinates of the smaller atlas.
    const bool same = cachedKey_.valid && cachedKey_.text == key.text && cachedKey_.font == key.font &&
                      cachedKey_.size == key.size && cachedKey_.alignment == key.alignment &&
                      cachedKey_.overflow == key.overflow && cachedKey_.lineSpacing == key.lineSpacing &&
                      cachedKey_.rectSize == key.rectSize && cachedKey_.generation == font->atlasGeneration();
    if (!same) {
        Font::LayoutSettings settings;
        settings.width = size.x;
        settings.height = size.y;
        settings.wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
        settings.alignment = alignment_;
        settings.lineSpacing = lineSpacing_;
        cached_ = font->LayOut(text_, fontSize_, settings);
        cachedKey_ = key;
        // Read after LayOut(), which may itself grow the atlas; an earlier reading would look
        // outdated on the next call.
        cachedKey_.generation = font->atlasGeneration();
    }
    return cached_;
}

float Text::preferredWidth() const {
    const std::shared_ptr<Font> font = usedFont();
    return font ? font->AdvanceWidth(text_, fontSize_) : 0.0f;
}

std::shared_ptr<Texture> Text::mainTexture() const {
    const std::shared_ptr<Font> font = usedFont();
    return font ? font->Atlas(fontSize_) : nullptr;
}

void Text::PopulateMesh(UIMesh& mesh) const {
    const RectTransform* rt = rectTransform();
    if (!rt || text_.empty())
        return;
    // The layout is brought up to date before the atlas is fetched, whose size divides the glyph
    // pixels below.
    const Font::Layout& l = layout();
    const std::shared_ptr<Font> font = usedFont();
    if (!font || l.glyphs.empty())
        return;
    const std::shared_ptr<Texture2D> atlas = font->Atlas(fontSize_);
    const float w = static_cast<float>(atlas->width()), h = static_cast<float>(atlas->height());
    const Rect r = rt->rect();
    for (const Font::PlacedGlyph& g : l.glyphs) {
        // Glyph quads are relative to the rectangle's corner: with r.x at -50, a glyph at 10 lands
        // at -40. Atlas pixels become fractions, so pixel 64 of 256 is 0.25.
        const Rect quad(r.x + g.quad.x, r.y + g.quad.y, g.quad.width, g.quad.height);
        const Rect uv(g.atlasPixels.x / w, g.atlasPixels.y / h, g.atlasPixels.width / w,
                      g.atlasPixels.height / h);
        mesh.AddQuad(quad, uv, color());
    }
}

}  // namespace Engine
