#include "app/MainScene.h"

#include <stdexcept>
#include <string>

#include "app/Widgets.h"
#include "engine/core/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "foundation/PopupTemplates.h"
#include "foundation/TransitionHelper.h"

namespace Tavrisk {
namespace {

using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

constexpr const char* kSubPageNames[5] = {"Sign In", "Forgot Password", "Second Factor", "Authenticator Code",
                                          "SMS Code"};
constexpr float kAccountBarHeight = 64.0f;

// A main page: placed by its triggers, in at once (the pages keep no motion of their own).
Handle<Engine::Animator> MainPageObject(Engine::Scene& scene, const std::string& name,
                                        Handle<SceneObject> container) {
    Handle<SceneObject> page = Widgets::Fill(scene, name, container);
    Widgets::Paint(page, Widgets::kPage, true);
    Handle<Engine::Animator> animator = page->AddComponent<Engine::Animator>();
    Engine::RectTransform* rect = &Widgets::RectOf(page);
    const auto in = [rect] { rect->SetAnchors(Vector2::zero, Vector2::one); };
    const auto out = [rect] { rect->SetAnchors(Vector2::one, Vector2(2.0f, 2.0f)); };
    animator->OnTrigger("InLeft", in);
    animator->OnTrigger("InRight", in);
    animator->OnTrigger("OutLeft", out);
    animator->OnTrigger("OutRight", out);
    animator->AddClip("TransitionOutRight", Settings::TransitionSettings::DefaultTransitionTime);
    return animator;
}

// A sub-page: faded in and out by its triggers; only the page shown catches the pointer.
Handle<Engine::Animator> SubPageObject(Engine::Scene& scene, const std::string& name,
                                       Handle<SceneObject> parent) {
    Handle<SceneObject> page = Widgets::Fill(scene, name, parent);
    Handle<Engine::CanvasGroup> group = page->AddComponent<Engine::CanvasGroup>();
    Handle<Engine::Animator> animator = page->AddComponent<Engine::Animator>();
    Engine::Animator* raw = animator.Get();
    animator->OnTrigger("In", [raw, group] {
        if (!group) {
            return;
        }
        group->SetBlocksRaycasts(true);
        raw->transform().SetAsLastSibling();
        raw->StartRoutine(Tools::TransitionHelper::TransitionCanvasGroupAlpha(group, group->alpha(), 1.0f));
    });
    animator->OnTrigger("Out", [raw, group] {
        if (!group) {
            return;
        }
        group->SetBlocksRaycasts(false);
        raw->StartRoutine(Tools::TransitionHelper::TransitionCanvasGroupAlpha(group, group->alpha(), 0.0f));
    });
    return animator;
}

}  // namespace

MainScene MainScene::Build(Engine::Scene& scene, const MainSceneParts& parts) {
    if (MainPageController::Instance()) {
        throw std::logic_error("MainScene: a main-page controller exists already");
    }
    MainScene s;
    s.root = scene.CreateObject<Engine::RectTransform>("Main Canvas");
    s.canvas = s.root->AddComponent<Engine::Canvas>();
    s.pageContainer = Widgets::Fill(scene, "Pages", s.root);

    // ---- Main pages ----
    Handle<Engine::Animator> login = MainPageObject(scene, "Sign In Page", s.pageContainer);
    Handle<Engine::Animator> library = MainPageObject(scene, "Scan Library Page", s.pageContainer);
    Handle<Engine::Animator> viewer = MainPageObject(scene, "Scan View Page", s.pageContainer);
    s.loginPage = login->sceneObject().GetHandle();
    s.libraryPage = library->sceneObject().GetHandle();
    s.viewerPage = viewer->sceneObject().GetHandle();

    s.accountBar = Widgets::Anchored(scene, "Account Bar", s.libraryPage, Vector2(0.0f, 1.0f), Vector2::one,
                                     Vector2(0.5f, 1.0f), Vector2(0.0f, kAccountBarHeight));
    Widgets::Paint(s.accountBar, Widgets::kBar);
    s.libraryContent = Widgets::Fill(scene, "Library Content", s.libraryPage);
    Widgets::RectOf(s.libraryContent).SetOffsetMax(Vector2(0.0f, -kAccountBarHeight));

    // ---- Sign-in sub-pages ----
    std::vector<Handle<Engine::Animator>> subPages;
    for (std::size_t i = 0; i < s.loginSubPages.size(); ++i) {
        subPages.push_back(SubPageObject(scene, kSubPageNames[i], s.loginPage));
        s.loginSubPages[i] = subPages.back()->sceneObject().GetHandle();
    }
    Handle<SceneObject> navigation = scene.CreateObject<Engine::Transform>("Navigation", s.root);
    s.loginPages = s.loginPage->AddComponent<SubPageController>();
    s.loginPages->pages = subPages;
    s.mainPages = navigation->AddComponent<MainPageController>();
    s.mainPages->pages = {login, library, viewer};
    s.mainPages->subPageReferences = {{MainPageController::MainPage::LOGIN, s.loginPages}};

    // ---- Scan-view mask ----
    if (parts.viewer) {
        parts.viewer(scene, s);
    }
    Handle<SceneObject> mask = Widgets::Fill(scene, "Scan View Mask", s.viewerPage);
    Widgets::Paint(mask, Widgets::kPage);
    Handle<Engine::CanvasGroup> maskGroup = mask->AddComponent<Engine::CanvasGroup>();
    maskGroup->SetAlpha(0.0f);
    maskGroup->SetBlocksRaycasts(false);
    s.scanView = navigation->AddComponent<ScanViewController>();
    s.scanView->background = maskGroup;
    s.scanView->scanViewAnimator = viewer;

    if (parts.library) {
        parts.library(scene, s);
    }

    // ---- Pop-ups, above everything ----
    s.popups = PopupTemplates::AddPopupMessage(s.root);
    return s;
}

}  // namespace Tavrisk
