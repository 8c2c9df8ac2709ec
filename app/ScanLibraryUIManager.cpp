#include "app/ScanLibraryUIManager.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"

namespace Tavrisk {
namespace {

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

}  // namespace

void ScanLibraryUIManager::ToggleRecentScanActivity(bool isActive) {
    if (recentScansParent)
        recentScansParent->sceneObject().SetActive(isActive);
}

float ScanLibraryUIManager::GetContentHeight(const Engine::RectTransform& title,
                                             const Engine::RectTransform& content) {
    return title.rect().height + content.rect().height;
}

void ScanLibraryUIManager::ResizeSection(Engine::RectTransform& parent, const Engine::RectTransform& title,
                                         const Engine::RectTransform& content) {
    parent.SetSizeDelta(Engine::Vector2(parent.sizeDelta().x, GetContentHeight(title, content)));
}

void ScanLibraryUIManager::ResizeRecentScans(bool forceRebuild) {
    if (recentScansParent && recentScansTitle && recentScansContent)
        ResizeSection(*recentScansParent, *recentScansTitle, *recentScansContent);
    if (forceRebuild)
        UpdateContentHolder();
}

void ScanLibraryUIManager::ResizeScanLibrary(bool forceRebuild) {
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
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*contentHolder);
}

void ScanLibraryUIManager::ClearContent() {
    DestroyChildren(recentScansContent);
    DestroyChildren(scanLibraryContent);
}

void LibraryContentFitter::Fit() {
    Engine::Handle<Engine::LayoutGroup> group = sceneObject().GetComponent<Engine::LayoutGroup>();
    auto* rect = dynamic_cast<Engine::RectTransform*>(&transform());
    if (!group || !rect)
        return;
    group->SetLayout();
    const float height = group->preferredSize(1);
    if (rect->sizeDelta().y != height)
        rect->SetSizeDelta(Engine::Vector2(rect->sizeDelta().x, height));
}

}  // namespace Tavrisk
