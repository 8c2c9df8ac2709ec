// Text: a graphic that shows a text label (UTF-8) in a font at a pixel size, laid out in its rectangle:
// lines break at '\n' and, with `horizontalOverflow` Wrap (the default), at the rectangle's width; the lines
// sit in the rectangle by `alignment` (upper left unless set), `lineSpacing` times the font's line height
// apart. Lines that do not fit the height are still drawn (the text overflows vertically). Without a font
// of its own the label uses Font::Default().
//
// The layout is kept until the text, font, size, alignment, rectangle or the font's atlas changes. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

class Text : public Graphic {
public:
    enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

    const std::string& text() const { return text_; }
    virtual void SetText(std::string text) { text_ = std::move(text); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { horizontalOverflow_ = mode; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }

    // The font drawn with: the own one, else the default (nullptr when there is none).
    std::shared_ptr<Font> usedFont() const;
    // The laid-out text in the rectangle as it stands (lines, their widths, the glyphs).
    const Font::Layout& layout() const;
    // The advance width of the whole text on one line.
    float preferredWidth() const;

    std::shared_ptr<Texture> mainTexture() const override;
    bool mainTextureIsCoverage() const override { return true; }
    void PopulateMesh(UIMesh& mesh) const override;

private:
    struct Cached {
        std::string text;
        const Font* font = nullptr;
        int size = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode overflow = HorizontalWrapMode::Wrap;
        float lineSpacing = 0.0f;
        Vector2 rectSize;
        std::uint64_t generation = 0;
        bool valid = false;
    };

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    float lineSpacing_ = 1.0f;
    mutable Cached cachedKey_;
    mutable Font::Layout cached_;
};

}  // namespace Engine
