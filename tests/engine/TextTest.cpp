// Text labels: glyphs from the default font, their extent, characters beyond ASCII, missing glyphs, line
// breaking and the alignments.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "foundation/LoginMessages.h"
#include "tests/engine/RenderTestSupport.h"
#include "tests/support/UiFixture.h"

namespace Engine::Testing {
namespace {

// What a label inked: pixels with more than a trace of alpha.
using Ink = PixelExtent;
Ink InkOf(const Texture2D& picture) {
    return PixelExtent::Where(picture, [&](int x, int y) { return picture.GetPixel(x, y).a > 0.05f; });
}

class TextTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Canvas::SetScreenSize(Vector2(256.0f, 128.0f));
        label_ = MakeRect("Label", Vector2(8, 8), Vector2(240, 112))->AddComponent<Text>();
        label_->SetColor(Color::white);
    }
    // Draws `text` alone and reads back what it inked.
    std::shared_ptr<Texture2D> Draw(const std::string& text, int size) {
        label_->SetText(text);
        label_->SetFontSize(size);
        return DrawCanvases();
    }
    Handle<Text> label_;
};

TEST_F(TextTest, ALinesInkLiesWithinItsAdvanceAndScalesWithTheSize) {
    TAVRISK_REQUIRE_GL();
    const std::string line(Tavrisk::Messages::LoginMessages::Bodies.at(
        Tavrisk::Messages::LoginMessages::Headers::INVALID_CREDENTIALS));
    label_->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    const std::shared_ptr<Font> font = label_->usedFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    Ink inks[2];
    float advances[2];
    const int sizes[2] = {12, 24};
    for (int i = 0; i < 2; ++i) {
        inks[i] = InkOf(*Draw(line, sizes[i]));
        SavePicture("text-" + std::to_string(sizes[i]));
        advances[i] = font->AdvanceWidth(line, sizes[i]);
        ASSERT_GT(inks[i].count, 0);
        // Upper left: the pen starts at the rectangle's left edge.
        EXPECT_GE(inks[i].xMin, 8 - 1) << sizes[i];
        EXPECT_LE(inks[i].xMax + 1, 8 + advances[i] + 1) << sizes[i];
        EXPECT_GT(inks[i].width(), advances[i] * 0.9f) << sizes[i];
    }
    EXPECT_NEAR(advances[1] / advances[0], 2.0f, 0.1f);
    EXPECT_NEAR(static_cast<float>(inks[1].width()) / inks[0].width(), 2.0f, 0.12f);
    EXPECT_NEAR(static_cast<float>(inks[1].height()) / inks[0].height(), 2.0f, 0.25f);
}

TEST_F(TextTest, CharactersBeyondAsciiDrawTheirGlyphsAndMissingOnesTheReplacement) {
    TAVRISK_REQUIRE_GL();
    // U+0378 and U+0379 are unassigned: the font draws its replacement glyph for both, and draws it alike.
    const auto missing = Draw("\u0378", 24);
    const Ink box = InkOf(*missing);
    ASSERT_GT(box.count, 0);
    const auto otherMissing = Draw("\u0379", 24);
    EXPECT_EQ(InkOf(*otherMissing).count, box.count);
    const std::string texts[] = {"\u2019", "\u00e9"};
    for (const std::string& text : texts) {
        const Ink ink = InkOf(*Draw(text, 24));
        SavePicture("glyph-" + std::to_string(text.size()));
        EXPECT_GT(ink.count, 0) << text;
        EXPECT_NE(ink.count, box.count) << text;
        EXPECT_LT(ink.height(), box.height()) << text;
    }
    // "é" is "e" with its accent: more ink, rising higher.
    const Ink e = InkOf(*Draw("e", 24));
    const Ink acute = InkOf(*Draw("\u00e9", 24));
    EXPECT_GT(acute.count, e.count);
    EXPECT_GT(acute.yMax, e.yMax);
    // The Cyrillic word is eight glyphs of their own, not eight boxes.
    const Ink word = InkOf(*Draw("\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430", 24));
    const Ink boxes = InkOf(*Draw("\u0378\u0378\u0378\u0378\u0378\u0378\u0378\u0378", 24));
    EXPECT_NE(word.count, boxes.count);
    EXPECT_LT(word.width(), boxes.width());
}

TEST_F(TextTest, ALongLineBreaksInsideItsRectangle) {
    TAVRISK_REQUIRE_GL();
    const std::string text(Tavrisk::Messages::LoginMessages::Bodies.at(
        Tavrisk::Messages::LoginMessages::Headers::INVALID_EMAIL));
    const Ink ink = InkOf(*Draw(text, 16));
    SavePicture("text-wrapped");
    const Font::Layout& layout = label_->layout();
    ASSERT_GE(layout.lineWidths.size(), 2u);
    for (float w : layout.lineWidths)
        EXPECT_LE(w, 240.0f);
    EXPECT_GE(ink.xMin, 8 - 1);
    EXPECT_LE(ink.xMax, 8 + 240);
    EXPECT_GE(ink.yMin, 8);
    EXPECT_NEAR(ink.height(), layout.lineHeight * (layout.lineWidths.size() - 1) + 16, 6.0f);
    // An explicit line break starts a line; a word longer than the width is broken inside itself.
    Draw("one\ntwo", 16);
    EXPECT_EQ(label_->layout().lineWidths.size(), 2u);
    Draw(std::string(60, 'W'), 16);
    EXPECT_GE(label_->layout().lineWidths.size(), 2u);
    // Without wrapping the line runs on past the rectangle.
    label_->SetHorizontalOverflow(Text::HorizontalWrapMode::Overflow);
    Draw(text, 16);
    ASSERT_EQ(label_->layout().lineWidths.size(), 1u);
    EXPECT_GT(label_->layout().lineWidths[0], 240.0f);
}

TEST_F(TextTest, Alignments) {
    TAVRISK_REQUIRE_GL();
    // The label's rectangle: x 8..248, y 8..120; where the ink's middle falls for each anchor.
    const float columns[3] = {8.0f + 20.0f, 128.0f, 248.0f - 20.0f};
    const float rows[3] = {120.0f - 9.0f, 64.0f, 8.0f + 9.0f};
    for (int a = 0; a < 9; ++a) {
        label_->SetAlignment(static_cast<TextAnchor>(a));
        const Ink ink = InkOf(*Draw("Menu", 16));
        EXPECT_NEAR(ink.centreX(), columns[a % 3], 6.0f) << "anchor " << a;
        EXPECT_NEAR(ink.centreY(), rows[a / 3], 6.0f) << "anchor " << a;
    }
}

TEST_F(TextTest, AMaskingFontDrawsOneMarkACharacterAtItsScale) {
    TAVRISK_REQUIRE_GL();
    const std::string bullet = "\u2022";
    const Ink marks = InkOf(*Draw(bullet + bullet + bullet + bullet, 18));
    ASSERT_GT(marks.count, 0);
    const float width = Font::Default()->AdvanceWidth(bullet, 18);
    label_->SetFont(Font::Masking(Font::Default(), bullet, 3.0f));
    // Any four characters, one of them two bytes long, draw as four marks of 18 pixels at size 6.
    for (const std::string text : {"abcd", "W*\u00e9.", "...."}) {
        const Ink ink = InkOf(*Draw(text, 6));
        EXPECT_EQ(ink.count, marks.count) << text;
        EXPECT_EQ(ink.width(), marks.width()) << text;
        EXPECT_EQ(ink.height(), marks.height()) << text;
    }
    SavePicture("text-masked");
    EXPECT_FLOAT_EQ(label_->usedFont()->AdvanceWidth("ab\u00e9", 6), 3 * width);
    EXPECT_EQ(label_->usedFont()->GetMetrics(6).lineHeight, Font::Default()->GetMetrics(18).lineHeight);
}

}  // namespace
}  // namespace Engine::Testing
