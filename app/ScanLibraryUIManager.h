// ScanLibraryUIManager: the layout of the library page. A content holder stacks two sections, the
// recent-scans strip (title and entries) and the library (title and rows); this component sets each
// section's height to its title's plus its container's, the holder's to the sections' with the layout's
// spacing and padding, shows or hides the strip, and empties both containers.
//
// The containers size themselves to their children (LibraryContentFitter); this component only reads their
// heights. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Tavrisk {

class ScanLibraryUIManager : public Engine::Component {
public:
    // ---- Set in the scene ----
    Engine::Handle<Engine::RectTransform> contentHolder;
    Engine::Handle<Engine::VerticalLayoutGroup> contentLayout;
    Engine::Handle<Engine::RectTransform> recentScansParent;
    Engine::Handle<Engine::RectTransform> recentScansTitle;
    Engine::Handle<Engine::RectTransform> recentScansContent;
    Engine::Handle<Engine::RectTransform> scanLibraryParent;
    Engine::Handle<Engine::RectTransform> scanLibraryTitle;
    Engine::Handle<Engine::RectTransform> scanLibraryContent;

    void ToggleRecentScanActivity(bool isActive);
    // Both sections, then (with `forceRebuild`) the holder once.
    void ResizeAll(bool forceRebuild);
    void ResizeRecentScans(bool forceRebuild);
    void ResizeScanLibrary(bool forceRebuild);
    // Destroys every entry of the strip, then every row (at the end of the frame).
    void ClearContent();

    // Keeps the sections and the holder in step with their contents every frame, so that the strip and the
    // library never overlap between the resizes the library asks for (an entry made, removed or shown).
    void OnLateUpdate() override;

private:
    // Whether every height already is what a resize would make it (the containers fitted first).
    bool InStep();
    static float GetContentHeight(const Engine::RectTransform& title, const Engine::RectTransform& content);
    static void ResizeSection(Engine::RectTransform& parent, const Engine::RectTransform& title,
                              const Engine::RectTransform& content);
    void UpdateContentHolder();
};

// Lays its children, tiles of one size, from the top left in rows as wide as its rectangle, starting a new
// row below when the next tile would leave it: on a narrow page the strip's cards wrap instead of running
// off its edge. Inactive children take no place.
class TileRowsLayout : public Engine::Component {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }

    // Places the children now.
    void SetLayout();
    // The height the rows take at the rectangle's width.
    float preferredHeight() const;

    void OnLateUpdate() override { SetLayout(); }

private:
    struct Grid {
        int columns = 1, rows = 0;
        Engine::Vector2 tile;
    };
    Grid Measure() const;

    float spacing_ = 0.0f;
};

// Keeps its rectangle's height at the preferred height of the layout on its object (a layout group or the
// tile rows), as a container that sizes itself to its children. Runs after the layout's own late update
// each frame, and on request.
class LibraryContentFitter : public Engine::Component {
public:
    void Fit();
    void OnLateUpdate() override { Fit(); }
};

}  // namespace Tavrisk
