#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "foundation/CutoutMaskUI.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk {
namespace {

class CutoutMaskUITest : public Engine::Testing::SceneFixture {};

TEST_F(CutoutMaskUITest, DrawsWithAFreshNotEqualCopyOfItsMaterial) {
    auto hole = scene().CreateObject<Engine::RectTransform>("hole")->AddComponent<CutoutMaskUI>();

    // Without a material of its own, a plain one with the comparison.
    EXPECT_EQ(hole->materialForRendering()->GetInt("_StencilComp"), 6);

    auto base = std::make_shared<Engine::Material>();
    base->SetColor(Engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
    base->SetInt("_StencilComp", 8);
    hole->SetMaterial(base);
    const auto first = hole->materialForRendering();
    const auto second = hole->materialForRendering();
    EXPECT_NE(first, base);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetInt("_StencilComp"), 6);
    EXPECT_EQ(first->color(), base->color());
    EXPECT_EQ(base->GetInt("_StencilComp"), 8);  // the image's own material is left alone
}

}  // namespace
}  // namespace Tavrisk
