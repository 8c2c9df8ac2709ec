#include "app/ViewerPage.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/MainPageController.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"
#include "viewer/SimpleWindow.h"
#include "viewer/SliderSettings.h"
#include "viewer/VolumeComponent.h"
#include "viewer/VolumeFileLoader.h"
#include "viewer/VolumeRayOffsets.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;

Engine::RectTransform& RectOf(const Handle<SceneObject>& object) {
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

Handle<SceneObject> Area(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                         const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& offsetMin = {},
                         const Vector2& offsetMax = {}) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return object;
}

Handle<Engine::Text> Label(const Handle<SceneObject>& object, int size, const Engine::Color& colour,
                           const std::string& text, Engine::TextAnchor alignment) {
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetRaycastTarget(false);
    label->SetFontSize(size);
    label->SetColor(colour);
    label->SetAlignment(alignment);
    label->SetText(text);
    return label;
}

const char* TitleOf(ScanView view) {
    switch (view) {
        case ScanView::Transverse:
            return "Transverse";
        case ScanView::Sagittal:
            return "Sagittal";
        case ScanView::Coronal:
            return "Coronal";
        case ScanView::Volume:
            break;
    }
    return "3D";
}

}  // namespace

// ---- Framing ----

void ViewerPageFraming::OnStart() {
    Handle<ViewerPageFraming> self = GetHandle<ViewerPageFraming>();
    loadedListener_ = VolumeFileLoader::LoadingComplete().AddListener([self](bool loaded) {
        if (ViewerPageFraming* framing = self.Get(); framing && loaded)
            framing->viewer.FollowScanOrientation();
    });
    activeListener_ = VolumeComponent::activeChanged().AddListener([self](bool active) {
        if (ViewerPageFraming* framing = self.Get(); framing && active)
            framing->Frame();
    });
}

void ViewerPageFraming::OnDestroy() {
    VolumeFileLoader::LoadingComplete().RemoveListener(loadedListener_);
    VolumeComponent::activeChanged().RemoveListener(activeListener_);
}

void ViewerPageFraming::Frame() {
    if (!viewer.volumeObject)
        return;
    // Half the volume's largest extent, with a margin.
    const Vector3 scale = viewer.volumeObject->transform().localScale();
    const float extent = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    for (const ViewerScene::Slice& slice : viewer.slices) {
        if (slice.camera)
            slice.camera->SetOrthographicSize(0.6f * extent);
    }
    // The camera stays where the gestures put it; the field of view frames the volume.
    if (viewer.viewCamera)
        viewer.viewCamera->SetFieldOfView(ViewerTools::FieldOfView(extent));
}

void ViewerSquareFit::OnLateUpdate() {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&transform());
    if (!rect)
        return;
    const Engine::Rect parent = rect->parentRect();
    const float side = std::max(0.0f, std::min(parent.width, parent.height) - 2.0f * margin);
    if (rect->sizeDelta().x != side || rect->sizeDelta().y != side)
        rect->SetSizeDelta(Vector2(side, side));
}

// ---- The page ----

ViewerPage ViewerPage::Build(Engine::Scene& scene, Handle<SceneObject> page, int pictureSize) {
    ViewerPage built;
    ViewerScene::Options options;
    options.targetWidth = pictureSize;
    options.targetHeight = pictureSize;
    built.viewer = ViewerScene::Build(scene, options);
    built.viewer.volume->SetRayOffset(VolumeRayOffsets::Texture());
    built.viewer.viewCamera->SetFieldOfView(ViewerTools::FieldOfView(1));
    built.viewer.viewCamera->SetBackgroundColor(Engine::Color(0.1f, 0.1f, 0.12f, 1));
    for (const ViewerScene::Slice& slice : built.viewer.slices)
        slice.camera->SetBackgroundColor(Engine::Color::black);

    built.root = Area(scene, "Scan Viewer", page, Vector2::zero, Vector2::one);
    built.root->AddComponent<Engine::Image>()->SetColor(Engine::Color(0.06f, 0.07f, 0.09f, 1));

    Handle<SceneObject> bar =
        Area(scene, "Bar", built.root, Vector2(0, 1), Vector2(1, 1), Vector2(0, -kBarHeight));
    bar->AddComponent<Engine::Image>()->SetColor(Engine::Color(0.12f, 0.2f, 0.32f, 1));
    Handle<SceneObject> back =
        Area(scene, "Back Button", bar, Vector2(0, 0), Vector2(0, 1), Vector2(12, 12), Vector2(220, -12));
    Handle<Engine::Image> backImage = back->AddComponent<Engine::Image>();
    backImage->SetColor(Engine::Color(0.15f, 0.45f, 0.85f, 1));
    built.backButton = back->AddComponent<Engine::Button>();
    built.backButton->SetTargetGraphic(backImage);
    Label(Area(scene, "Label", back, Vector2::zero, Vector2::one), 20, Engine::Color::white,
          "Back to Library", Engine::TextAnchor::MiddleCenter);
    built.backButton->onClick().AddListener([] {
        if (Handle<MainPageController> pages = MainPageController::Instance())
            pages->FocusPage(static_cast<std::int32_t>(MainPageController::MainPage::SCAN_LIBRARY), true);
    });

    Handle<SceneObject> grid =
        Area(scene, "Views", built.root, Vector2::zero, Vector2::one, Vector2::zero, Vector2(0, -kBarHeight));
    // 3D view upper left, transverse upper right, sagittal lower left, coronal lower right.
    const Vector2 cells[4] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        const bool volume = i == 0;
        const ScanView view = volume ? ScanView::Volume : built.viewer.slices.at(i - 1).view;
        Handle<SceneObject> cell = Area(scene, TitleOf(view), grid, cells[i], cells[i] + Vector2(0.5f, 0.5f));
        Handle<SceneObject> picture = Area(scene, "Picture", cell, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
        picture->AddComponent<ViewerSquareFit>();
        built.views[i] = picture->AddComponent<Engine::RawImage>();
        built.views[i]->SetRaycastTarget(false);
        built.views[i]->SetTexture(volume ? built.viewer.viewTarget : built.viewer.slices.at(i - 1).target);
        Label(Area(scene, "Title", picture, Vector2(0, 1), Vector2(1, 1), Vector2(8, -32), Vector2(0, -4)),
              16, Engine::Color(0.85f, 0.9f, 0.95f, 1), TitleOf(view), Engine::TextAnchor::MiddleLeft);
    }

    // The gestures lie under the bar and the pictures (which catch no pointer); the panels over them.
    built.tools = ViewerTools::Build(scene, built.root, built.viewer);
    built.tools.root->transform().SetAsFirstSibling();
    Handle<SceneObject> panels = Area(scene, "Viewer Panels", built.root, Vector2::zero, Vector2::one,
                                      Vector2::zero, Vector2(0, -kBarHeight));
    const Engine::Handle<Engine::Component> moved[] = {built.tools.colourPanel, built.tools.painterWindow};
    for (const Engine::Handle<Engine::Component>& panel : moved)
        if (panel)
            panel->transform().SetParent(&panels->transform());

    built.framing = built.root->AddComponent<ViewerPageFraming>();
    built.framing->viewer = built.viewer;
    return built;
}

}  // namespace Tavrisk
