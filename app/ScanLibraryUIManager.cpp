/*
 * Sizes the library page from the inside out: containers are fitted to their children, each
 * section takes its title's height plus its container's, and the content holder takes the sections
 * plus the layout's spacing and padding. InStep works out the same sums without writing section or
 * holder sizes, and the late update calls ResizeAll only when one of them is off. TileRowsLayout
 * derives a grid from its active tiles and uses it both to place them and to report a height,
 * which LibraryContentFitter writes into the container's rectangle.
 */
#include "app/ScanLibraryUIManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"

namespace Tavrisk {
namespace {

// Takes the first child each time instead of walking an index, because the list shrinks with each
// Destroy. The loop ends only because a destroyed child leaves the list immediately.
void DestroyChildren(const Engine::Handle<Engine::RectTransform>& container) {
    if (!container)
        return;
    Engine::Transform& parent = *container;
    // A destroyed child leaves the list at once.
    while (parent.childCount() > 0) {
        Engine::SceneObject& child = parent.GetChild(0)->sceneObject();
        child.scene().Destroy(child.GetHandle());
    }
}

// Fits a container to its children now, as its own late update would.
void FitContainer(const Engine::Handle<Engine::RectTransform>& container) {
    if (!container)
        return;
    if (Engine::Handle<LibraryContentFitter> fitter =
            container->sceneObject().GetComponent<LibraryContentFitter>())
        fitter->Fit();
}

}  // namespace

// Changes only the active flag. The holder's height follows when the next late update finds the
// total out of step.
void ScanLibraryUIManager::ToggleRecentScanActivity(bool isActive) {
    if (recentScansParent)
        recentScansParent->sceneObject().SetActive(isActive);
}

// Shared by ResizeSection and InStep, so that what is written and what is checked come from one
// formula.
float ScanLibraryUIManager::GetContentHeight(const Engine::RectTransform& title,
                                             const Engine::RectTransform& content) {
    return title.rect().height + content.rect().height;
}

void ScanLibraryUIManager::ResizeSection(Engine::RectTransform& parent, const Engine::RectTransform& title,
                                         const Engine::RectTransform& content) {
    // The width is kept. InStep later compares the section's rectangle height with the value
    // written here, so the two must agree or the late update would resize every frame.
    parent.SetSizeDelta(Engine::Vector2(parent.sizeDelta().x, GetContentHeight(title, content)));
}

void ScanLibraryUIManager::ResizeRecentScans(bool forceRebuild) {
    // A container shown or filled this frame has not fitted its children yet.
    FitContainer(recentScansContent);
    if (recentScansParent && recentScansTitle && recentScansContent)
        ResizeSection(*recentScansParent, *recentScansTitle, *recentScansContent);
    if (forceRebuild)
        UpdateContentHolder();
}

void ScanLibraryUIManager::ResizeScanLibrary(bool forceRebuild) {
    FitContainer(scanLibraryContent);
    if (scanLibraryParent && scanLibraryTitle && scanLibraryContent)
        ResizeSection(*scanLibraryParent, *scanLibraryTitle, *scanLibraryContent);
    if (forceRebuild)
        UpdateContentHolder();
}

void ScanLibraryUIManager::ResizeAll(bool forceRebuild) {
    ResizeRecentScans(false);
    ResizeScanLibrary(false);
    if (forceRebuild)
        UpdateContentHolder();
}

// Reads the section heights as they stand, so the sections have to be resized first. With a strip
// of 120, spacing 10, a library of 300 and padding of 5 above and below, the holder gets 440; with
// the strip hidden it gets 310.
void ScanLibraryUIManager::UpdateContentHolder() {
    if (!contentHolder || !contentLayout || !scanLibraryParent)
        return;
    float recent = 0.0f;
    if (recentScansParent && recentScansParent->sceneObject().activeSelf())
        recent = recentScansParent->rect().height + contentLayout->spacing();
    const Engine::RectOffset& padding = contentLayout->padding();
    const float total = recent + scanLibraryParent->rect().height + static_cast<float>(padding.top) +
                        static_cast<float>(padding.bottom);
    contentHolder->SetSizeDelta(Engine::Vector2(contentHolder->sizeDelta().x, total));
    // Runs after the new size is set, so that the rebuild works with it.
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*contentHolder);
}

// Fits both containers as a side effect, since the heights it compares come from them. A missing
// reference counts as in step, which keeps the late update from resizing a partly wired page.
bool ScanLibraryUIManager::InStep() {
    if (!contentHolder || !contentLayout || !recentScansParent || !recentScansTitle || !recentScansContent ||
        !scanLibraryParent || !scanLibraryTitle || !scanLibraryContent)
        return true;
    FitContainer(recentScansContent);
    FitContainer(scanLibraryContent);
    // The tolerance absorbs float rounding in the sums: 120.004 matches 120, while 120.02 does
    // not. An exact comparison could ask for a resize every frame.
    const auto same = [](float a, float b) { return std::abs(a - b) < 0.01f; };
    const float strip = GetContentHeight(*recentScansTitle, *recentScansContent);
    const float library = GetContentHeight(*scanLibraryTitle, *scanLibraryContent);
    const bool stripShown = recentScansParent->sceneObject().activeSelf();
    const Engine::RectOffset& padding = contentLayout->padding();
    const float total = (stripShown ? strip + contentLayout->spacing() : 0.0f) + library +
                        static_cast<float>(padding.top) + static_cast<float>(padding.bottom);
    // A hidden strip's own height is not compared, as it takes no room in the total. Once shown,
    // it is checked again.
    return (!stripShown || same(recentScansParent->rect().height, strip)) &&
           same(scanLibraryParent->rect().height, library) && same(contentHolder->rect().height, total);
}

void ScanLibraryUIManager::OnLateUpdate() {
    if (!InStep())
        ResizeAll(true);
}

void ScanLibraryUIManager::ClearContent() {
    DestroyChildren(recentScansContent);
    DestroyChildren(scanLibraryContent);
}

namespace {

// Keeps the child order, which decides each tile's cell. The test is activeSelf, so tiles under a
// hidden parent still count. The pointers are borrowed and are meant for use before the children
// change.
std::vector<Engine::RectTransform*> ActiveTiles(const Engine::Transform& parent) {
    std::vector<Engine::RectTransform*> tiles;
    for (int i = 0; i < parent.childCount(); ++i) {
        auto* child = dynamic_cast<Engine::RectTransform*>(parent.GetChild(i).Get());
        if (child && child->sceneObject().activeSelf())
            tiles.push_back(child);
    }
    return tiles;
}

}  // namespace

TileRowsLayout::Grid TileRowsLayout::Measure() const {
    Grid grid;
    const std::vector<Engine::RectTransform*> tiles = ActiveTiles(transform());
    if (tiles.empty())
        return grid;
    // The first active tile's size stands for all of them.
    grid.tile = tiles.front()->rect().size();
    const auto* own = dynamic_cast<const Engine::RectTransform*>(&transform());
    const float width = own ? own->rect().width : grid.tile.x;
    // Columns fit when n tiles and n - 1 gaps fit, so one spacing is added to the width before
    // dividing. For width 320, tile 100 and spacing 10, 330 / 110 gives 3, where 320 / 110 would
    // give 2. The minimum of 1 keeps a page narrower than a tile usable and the divisions by
    // columns valid.
    if (grid.tile.x > 0.0f)
        grid.columns =
            std::max(1, static_cast<int>(std::floor((width + spacing_) / (grid.tile.x + spacing_))));
    const int count = static_cast<int>(tiles.size());
    // Integer division rounded up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    grid.rows = (count + grid.columns - 1) / grid.columns;
    return grid;
}

void TileRowsLayout::SetLayout() {
    const Grid grid = Measure();
    const std::vector<Engine::RectTransform*> tiles = ActiveTiles(transform());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Cells fill row by row: with 3 columns, index 4 lands in column 1 of row 1.
        const int column = static_cast<int>(i) % grid.columns;
        const int row = static_cast<int>(i) / grid.columns;
        Engine::RectTransform& tile = *tiles[i];
        // Anchors and pivot at the top left make the anchored position the offset of the tile's
        // top left corner, with y negative going down. For 100 by 50 tiles with spacing 10, column
        // 1 of row 1 sits at (110, -60).
        tile.SetAnchors(Engine::Vector2(0.0f, 1.0f), Engine::Vector2(0.0f, 1.0f));
        tile.SetPivot(Engine::Vector2(0.0f, 1.0f));
        tile.SetAnchoredPosition(Engine::Vector2(static_cast<float>(column) * (grid.tile.x + spacing_),
                                                 -static_cast<float>(row) * (grid.tile.y + spacing_)));
    }
}

float TileRowsLayout::preferredHeight() const {
    const Grid grid = Measure();
    // Without this return, zero rows would yield minus one spacing. Three rows of 50 with spacing
    // 10 give 150 + 20 = 170.
    if (grid.rows == 0)
        return 0.0f;
    return static_cast<float>(grid.rows) * grid.tile.y + static_cast<float>(grid.rows - 1) * spacing_;
}

void LibraryContentFitter::Fit() {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&transform());
    if (!rect)
        return;
    float height = 0.0f;
    // Tile rows take precedence over a layout group. With neither on the object, the height is
    // left as it is.
    if (Engine::Handle<TileRowsLayout> tiles = sceneObject().GetComponent<TileRowsLayout>()) {
        tiles->SetLayout();
        height = tiles->preferredHeight();
    } else if (Engine::Handle<Engine::LayoutGroup> group =
                   sceneObject().GetComponent<Engine::LayoutGroup>()) {
        group->SetLayout();
        height = group->preferredSize(1);
    } else {
        return;
    }
    // Written only on a change, because Fit runs each frame from the late update and again from
    // InStep.
    if (rect->sizeDelta().y != height)
        rect->SetSizeDelta(Engine::Vector2(rect->sizeDelta().x, height));
}

}  // namespace Tavrisk
