#include "app/ScanLibraryUIManager.h"

#include <cmath>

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

// Fits a container to its children now, as its own late update would.
void FitContainer(const Engine::Handle<Engine::RectTransform>& container) {
    if (!container)
        return;
    if (Engine::Handle<LibraryContentFitter> fitter =
            container->sceneObject().GetComponent<LibraryContentFitter>())
        fitter->Fit();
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

bool ScanLibraryUIManager::InStep() {
    if (!contentHolder || !contentLayout || !recentScansParent || !recentScansTitle || !recentScansContent ||
        !scanLibraryParent || !scanLibraryTitle || !scanLibraryContent)
        return true;
    FitContainer(recentScansContent);
    FitContainer(scanLibraryContent);
    const auto same = [](float a, float b) { return std::abs(a - b) < 0.01f; };
    const float strip = GetContentHeight(*recentScansTitle, *recentScansContent);
    const float library = GetContentHeight(*scanLibraryTitle, *scanLibraryContent);
    const bool stripShown = recentScansParent->sceneObject().activeSelf();
    const Engine::RectOffset& padding = contentLayout->padding();
    const float total = (stripShown ? strip + contentLayout->spacing() : 0.0f) + library +
                        static_cast<float>(padding.top) + static_cast<float>(padding.bottom);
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
