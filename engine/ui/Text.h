// Text: a graphic that shows a text label (UTF-8) in a font at a size. Headless: no glyphs are measured or
// drawn. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

class Font;

class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    virtual void SetText(std::string text) { text_ = std::move(text); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
};

}  // namespace Engine
