/*
 * Builds the scan library page and its two kinds of entry, a row and a card, entirely in code.
 * Small helpers create rectangles and put labels, fills and buttons on them; the builders combine
 * these, store the parts in the fields of the components that drive them, and connect taps to
 * those components. BuildLibraryPage hands the two entry builders to the gallery controller as
 * functions, so entries can be made later under a parent of its choice. Once built, the fit
 * components adjust font sizes at late update whenever a text changes, and in a row also when its
 * width or download state does.
 */
#include "app/LibraryTemplates.h"

#include <string>

#include "app/RecentScanItem.h"
#include "app/ScanItem.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "foundation/ProgressBar.h"
#include "viewer/volume/VolumeFileLoader.h"

namespace Tavrisk {
namespace {

using Engine::Color;
using Engine::Handle;
using Engine::SceneObject;
using Engine::Vector2;

constexpr Color kInk{0.1f, 0.12f, 0.16f, 1.0f};
constexpr Color kMutedInk{0.3f, 0.34f, 0.4f, 1.0f};
constexpr Color kPageColour{0.93f, 0.95f, 0.97f, 1.0f};
// Also the colour of the letters on the delete button, so a change here has to stay readable on
// kDelete.
constexpr Color kBandColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kAccent{0.15f, 0.45f, 0.85f, 1.0f};
constexpr Color kTrack{0.82f, 0.86f, 0.9f, 1.0f};
constexpr Color kThumbnailBack{0.78f, 0.8f, 0.84f, 1.0f};
constexpr Color kDelete{0.82f, 0.22f, 0.2f, 1.0f};

// Throws std::bad_cast for an object whose transform is not a RectTransform; Area and Placed
// create theirs with one.
Engine::RectTransform& RectOf(const Handle<SceneObject>& object) {
    return dynamic_cast<Engine::RectTransform&>(object->transform());
}

Handle<Engine::RectTransform> RectHandle(const Handle<SceneObject>& object) {
    return Handle<Engine::RectTransform>(&RectOf(object));
}

// A rectangle between `anchorMin` and `anchorMax` of its parent, inset by the offsets.
Handle<SceneObject> Area(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                         const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& offsetMin,
                         const Vector2& offsetMax) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    // Offsets are distances from the anchors, so the anchors come first. Between anchors 0 and 1
    // of a parent 360 wide, offsets of 100 and -12 leave a width of 360 - 100 - 12 = 248.
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return object;
}

Handle<SceneObject> Stretched(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent) {
    return Area(scene, name, parent, Vector2::zero, Vector2::one, Vector2::zero, Vector2::zero);
}

// A rectangle of `size` at its parent's anchor point `anchor`, its own pivot there too, moved by `offset`.
Handle<SceneObject> Placed(Engine::Scene& scene, const std::string& name, Handle<SceneObject> parent,
                           const Vector2& anchor, const Vector2& size, const Vector2& offset) {
    Handle<SceneObject> object = scene.CreateObject<Engine::RectTransform>(name, parent);
    Engine::RectTransform& rect = RectOf(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    // Both anchors lie on one point, so the size delta is the size itself and does not follow the
    // parent's.
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(offset);
    return object;
}

// A label on `object` that lets taps through to the control below.
Handle<Engine::Text> Label(const Handle<SceneObject>& object, int size, Engine::TextAnchor alignment,
                           const Color& colour, const std::string& text = {}) {
    Handle<Engine::Text> label = object->AddComponent<Engine::Text>();
    label->SetRaycastTarget(false);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetColor(colour);
    label->SetText(text);
    return label;
}

// The background of a button has to catch taps; pictures and bars pass false, so that a tap on
// them still reaches the row or card below.
Handle<Engine::Image> Fill(const Handle<SceneObject>& object, const Color& colour, bool catchesTaps) {
    Handle<Engine::Image> image = object->AddComponent<Engine::Image>();
    image->SetColor(colour);
    image->SetRaycastTarget(catchesTaps);
    return image;
}

Handle<Engine::Button> ButtonOn(const Handle<SceneObject>& object, const Handle<Engine::Image>& graphic) {
    Handle<Engine::Button> button = object->AddComponent<Engine::Button>();
    button->SetTargetGraphic(graphic);
    return button;
}

// A download bar inside `area`: a track along its bottom with its fill, and a label above it on the right.
Handle<ProgressBar> DownloadBar(Engine::Scene& scene, const Handle<SceneObject>& area, int labelSize) {
    // The track takes the lowest 8 units and the label starts at 10, which leaves a gap of 2. In a
    // card, whose area is 22 high, the label gets the remaining 12.
    Handle<SceneObject> track = Area(scene, "Track", area, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f),
                                     Vector2(0.0f, 0.0f), Vector2(0.0f, 8.0f));
    Fill(track, kTrack, false);
    Handle<SceneObject> fill = Stretched(scene, "Fill", track);
    Fill(fill, kAccent, false);
    Handle<SceneObject> text = Area(scene, "Label", area, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                    Vector2(0.0f, 10.0f), Vector2(0.0f, 0.0f));
    Handle<ProgressBar> bar = area->AddComponent<ProgressBar>();
    bar->SetFillRect(RectHandle(fill));
    bar->SetMinValue(0.0f);
    bar->SetMaxValue(1.0f);
    // The range is only 0 to 1, so whole numbers would leave nothing between empty and full.
    bar->SetWholeNumbers(false);
    // The bar only shows progress; the user cannot move it.
    bar->SetInteractable(false);
    bar->displayText = Label(text, labelSize, Engine::TextAnchor::MiddleRight, kAccent);
    return bar;
}

// Returns the button without a tap action and still visible: both entry builders add the listener
// and hide it themselves.
Handle<SceneObject> DeleteButton(Engine::Scene& scene, const Handle<SceneObject>& parent,
                                 const Vector2& anchor, const Vector2& size, const Vector2& offset,
                                 int labelSize) {
    Handle<SceneObject> object = Placed(scene, "Delete Button", parent, anchor, size, offset);
    ButtonOn(object, Fill(object, kDelete, true));
    Label(Stretched(scene, "Label", object), labelSize, Engine::TextAnchor::MiddleCenter, kBandColour,
          "Delete");
    return object;
}

// Builds a titled block that spans its parent's width and starts with no height. rowsAcross
// chooses rows of tiles for the content in place of a single column. titleRect and contentRect are
// results: BuildLibraryPage passes the manager's own fields, which are filled here.
Handle<SceneObject> Section(Engine::Scene& scene, const std::string& name, const std::string& title,
                            Handle<SceneObject> parent, bool rowsAcross,
                            Handle<Engine::RectTransform>& titleRect,
                            Handle<Engine::RectTransform>& contentRect) {
    Handle<SceneObject> section =
        Area(scene, name, parent, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f), Vector2::zero, Vector2::zero);
    Handle<Engine::VerticalLayoutGroup> column = section->AddComponent<Engine::VerticalLayoutGroup>();
    column->SetChildControlWidth(true);
    column->SetChildForceExpandWidth(true);
    // The column sets widths only, so the heading keeps its height of 44 and the content keeps
    // whatever height it has been given.
    column->SetChildControlHeight(false);
    column->SetChildForceExpandHeight(false);

    Handle<SceneObject> heading = Area(scene, "Title", section, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                       Vector2(0.0f, -44.0f), Vector2::zero);
    Label(heading, 22, Engine::TextAnchor::MiddleLeft, kInk, title);
    titleRect = RectHandle(heading);

    Handle<SceneObject> content = Area(scene, "Content", section, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                       Vector2::zero, Vector2::zero);
    if (rowsAcross) {
        content->AddComponent<TileRowsLayout>()->SetSpacing(12.0f);
    } else {
        Handle<Engine::VerticalLayoutGroup> rows = content->AddComponent<Engine::VerticalLayoutGroup>();
        rows->SetSpacing(8.0f);
        rows->SetChildControlWidth(true);
        rows->SetChildForceExpandWidth(true);
        // Each row keeps the height of kRowHeight that BuildScanRow gave it.
        rows->SetChildControlHeight(false);
        rows->SetChildForceExpandHeight(false);
    }
    content->AddComponent<LibraryContentFitter>();
    contentRect = RectHandle(content);
    return section;
}

// The largest size from `largest` down that sets `label` on one line within `width`, never broken mid-word.
void FitOnOneLine(Engine::Text& label, int largest, float width) {
    // The lower limit: a text still too wide at this size stays at it and runs on past the width.
    constexpr int kSmallest = 11;
    // With wrapping off, preferredWidth measures the whole text as one line, which the loop below
    // compares with the room.
    label.SetHorizontalOverflow(Engine::Text::HorizontalWrapMode::Overflow);
    // Starting at the top each time lets a text that was shrunk grow back when there is room
    // again. If a text needs 230 at size 20, 207 at 18 and 195.5 at 17, a width of 200 ends at 17.
    int size = largest;
    label.SetFontSize(size);
    while (size > kSmallest && label.preferredWidth() > width)
        label.SetFontSize(--size);
}

// The width the layout gave the label, whereas preferredWidth is what its text needs.
float WidthOf(const Engine::Text& label) {
    return dynamic_cast<const Engine::RectTransform&>(label.transform()).rect().width;
}

// Keeps a row's texts on one line as the page narrows: broken mid-word they ran into the line below, and the
// status ran into the bar's label beside it. While a download runs the two share the status line, which
// then also takes the delete button's room (the button shows only once the download is done).
class RowTextFit : public Engine::Component {
public:
    // Set by BuildScanRow after the component is added; until all four are there, OnLateUpdate
    // does nothing.
    Handle<Engine::Text> name, status, barLabel;
    Handle<SceneObject> bar;

    // Right edges, measured from the row's right side. The delete button is 92 wide and sits 12
    // in, and another 12 keeps the texts off it: 12 + 92 + 12 = 116. Without the button only the
    // margin of 12 remains.
    static constexpr float kBesideDelete = -116.0f, kAlone = -12.0f;

    void OnLateUpdate() override {
        if (!name || !status || !barLabel || !bar)
            return;
        // The bar's own active flag stands for a running download, so whatever shows or hides the
        // bar also switches this layout.
        const bool running = bar->activeSelf();
        // The edges move before the key is built, because the key holds the status width that
        // results from them. Only the right edge changes; the height stays. The name is left out
        // and keeps its room beside the button in both states.
        for (Engine::RectTransform* rect : {&RectOf(status->sceneObject().GetHandle()), &RectOf(bar)})
            rect->SetOffsetMax(Vector2(running ? kAlone : kBesideDelete, rect->offsetMax().y));
        // Sizes are tried again only when something they depend on has changed. The name's width
        // needs no part of its own: it has the same left edge as the status, so for a given state
        // of the bar the two widths change together.
        const std::string key = name->text() + '\n' + status->text() + '\n' + barLabel->text() +
                                (running ? "\n+" : "\n-") + std::to_string(WidthOf(*status));
        if (key == fitted_)
            return;
        fitted_ = key;
        FitOnOneLine(*name, kNameSize, WidthOf(*name));
        float statusWidth = WidthOf(*status);
        if (running) {
            constexpr float kGap = 12.0f;
            // In a row 360 wide the line has 360 - 100 - 12 = 248. The bar's label may take up to
            // 248 / 2 - 6 = 118; if it then needs 90, the status is left with 248 - 90 - 12 = 146.
            // The label goes first because the status gets what it leaves.
            FitOnOneLine(*barLabel, kBarLabelSize, statusWidth / 2 - kGap / 2);
            statusWidth -= barLabel->preferredWidth() + kGap;
        }
        FitOnOneLine(*status, kStatusSize, statusWidth);
    }

    static constexpr int kNameSize = 20, kStatusSize = 16, kBarLabelSize = 15;

private:
    // Starts empty, which no key can equal because each holds line breaks, so the first complete
    // update always fits the texts.
    std::string fitted_;
};

// The same for a card's name and status, each on its own line of the card's fixed width.
class CardTextFit : public Engine::Component {
public:
    Handle<Engine::Text> name, status;

    void OnLateUpdate() override {
        if (!name || !status)
            return;
        // The card's width is fixed, so the two texts alone decide whether to fit again.
        const std::string key = name->text() + '\n' + status->text();
        if (key == fitted_)
            return;
        fitted_ = key;
        FitOnOneLine(*name, kNameSize, WidthOf(*name));
        FitOnOneLine(*status, kStatusSize, WidthOf(*status));
    }

    static constexpr int kNameSize = 15, kStatusSize = 13;

private:
    std::string fitted_;
};

}  // namespace

Handle<SceneObject> LibraryTemplates::BuildScanRow(Engine::Scene& scene, Handle<SceneObject> parent) {
    // Hangs from the parent's top edge, as wide as the parent and kRowHeight high.
    Handle<SceneObject> root = Area(scene, "Scan Item", parent, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(0.0f, -kRowHeight), Vector2::zero);
    Handle<Engine::Button> tap = ButtonOn(root, Fill(root, kBandColour, true));

    Handle<SceneObject> thumbnail =
        Placed(scene, "Thumbnail", root, Vector2(0.0f, 0.5f), Vector2(72.0f, 72.0f), Vector2(12.0f, 0.0f));
    Handle<Engine::Image> thumbnailImage = Fill(thumbnail, kThumbnailBack, false);

    // The picture ends at 12 + 72 = 84 and the texts start at 100. The name has the upper half of
    // the row; status and bar share the lower half.
    Handle<SceneObject> name = Area(scene, "File Name", root, Vector2(0.0f, 0.5f), Vector2(1.0f, 1.0f),
                                    Vector2(100.0f, 0.0f), Vector2(RowTextFit::kBesideDelete, -8.0f));
    Handle<SceneObject> status = Area(scene, "Status", root, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f),
                                      Vector2(100.0f, 14.0f), Vector2(RowTextFit::kBesideDelete, 0.0f));
    // The area starts at 6 and its track is 8 high, so the track ends at 14, just where the status
    // begins. The bar's label lies on the status line, at its right end.
    Handle<SceneObject> barArea = Area(scene, "Progress Bar", root, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f),
                                       Vector2(100.0f, 6.0f), Vector2(RowTextFit::kBesideDelete, 0.0f));
    Handle<SceneObject> remove =
        DeleteButton(scene, root, Vector2(1.0f, 0.5f), Vector2(92.0f, 44.0f), Vector2(-12.0f, 0.0f), 18);

    Handle<ScanItem> row = root->AddComponent<ScanItem>();
    row->fileNameDisplay = Label(name, RowTextFit::kNameSize, Engine::TextAnchor::MiddleLeft, kInk);
    row->statusDisplay = Label(status, RowTextFit::kStatusSize, Engine::TextAnchor::MiddleLeft, kMutedInk);
    row->thumbnailDisplay = thumbnailImage;
    // Has to be set before the fit component takes its barLabel from it below.
    row->progressBar = DownloadBar(scene, barArea, RowTextFit::kBarLabelSize);
    Handle<RowTextFit> fit = root->AddComponent<RowTextFit>();
    fit->name = row->fileNameDisplay;
    fit->status = row->statusDisplay;
    fit->barLabel = row->progressBar->displayText;
    fit->bar = barArea;
    row->deleteButton = remove;
    // Hidden only after every part has been connected. With the bar off, RowTextFit starts in the
    // layout that leaves room for the delete button.
    barArea->SetActive(false);
    remove->SetActive(false);

    // The listener holds a handle and not a pointer: Get() gives null once the row is gone, and
    // the tap then does nothing.
    tap->onClick().AddListener([row] {
        if (ScanItem* item = row.Get())
            item->SelectItem();
    });
    remove->GetComponent<Engine::Button>()->onClick().AddListener([row] {
        if (ScanItem* item = row.Get())
            item->DeleteItem();
    });
    return root;
}

Handle<SceneObject> LibraryTemplates::BuildRecentScanEntry(Engine::Scene& scene, Handle<SceneObject> parent) {
    // The card has a fixed size, unlike the row, which stretches with its parent; the tile layout
    // of the recent section arranges such cards.
    Handle<SceneObject> root =
        Placed(scene, "Recent Scan Item", parent, Vector2(0.0f, 1.0f), kTileSize, Vector2::zero);
    Handle<Engine::Button> tap = ButtonOn(root, Fill(root, kBandColour, true));

    Handle<SceneObject> thumbnail =
        Placed(scene, "Thumbnail", root, Vector2(0.5f, 1.0f), Vector2(88.0f, 88.0f), Vector2(0.0f, -8.0f));
    Handle<Engine::Image> thumbnailImage = Fill(thumbnail, kThumbnailBack, false);
    // From the top, the picture covers 8 to 96 and the name 100 to 124. From the bottom, the bar's
    // area covers 6 to 28 and the status 28 to 50. Name and status therefore stay apart only while
    // kTileSize is at least 124 + 50 = 174 high.
    Handle<SceneObject> name = Area(scene, "File Name", root, Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                    Vector2(8.0f, -124.0f), Vector2(-8.0f, -100.0f));
    Handle<SceneObject> status = Area(scene, "Status", root, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f),
                                      Vector2(8.0f, 28.0f), Vector2(-8.0f, 50.0f));
    Handle<SceneObject> barArea = Area(scene, "Progress Bar", root, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f),
                                       Vector2(8.0f, 6.0f), Vector2(-8.0f, 28.0f));
    // The tag takes the bar's place at the foot: a card shows it only once the download is done, and in the
    // thumbnail's corner it covered the picture.
    Handle<SceneObject> remove =
        DeleteButton(scene, root, Vector2(0.5f, 0.0f), Vector2(72.0f, 22.0f), Vector2(0.0f, 5.0f), 13);

    Handle<RecentScanItem> entry = root->AddComponent<RecentScanItem>();
    entry->fileNameDisplay = Label(name, CardTextFit::kNameSize, Engine::TextAnchor::MiddleCenter, kInk);
    entry->statusDisplay =
        Label(status, CardTextFit::kStatusSize, Engine::TextAnchor::MiddleCenter, kMutedInk);
    Handle<CardTextFit> fit = root->AddComponent<CardTextFit>();
    fit->name = entry->fileNameDisplay;
    fit->status = entry->statusDisplay;
    entry->thumbnailDisplay = thumbnailImage;
    // CardTextFit does not handle the bar's label, so it stays at this size whatever its text.
    entry->progressBar = DownloadBar(scene, barArea, 12);
    entry->deleteButton = remove;
    barArea->SetActive(false);
    remove->SetActive(false);

    // As in the row, a handle guards against a card that no longer exists.
    tap->onClick().AddListener([entry] {
        if (RecentScanItem* item = entry.Get())
            item->SelectItem();
    });
    remove->GetComponent<Engine::Button>()->onClick().AddListener([entry] {
        if (RecentScanItem* item = entry.Get())
            item->HijackDeleteItem();
    });
    return root;
}

LibraryTemplates::Page LibraryTemplates::BuildLibraryPage(Engine::Scene& scene, Handle<SceneObject> parent,
                                                          Handle<VolumeFileLoader> loader) {
    Page page;
    page.root = Stretched(scene, "Scan Library Page", parent);
    // Catches taps, so that one beside the controls does not reach what lies under the page.
    Fill(page.root, kPageColour, true);

    // The holder is the content of a scroll view over the page: it hangs from the top, as wide as the page,
    // and its height (set by the layout) is how far the page scrolls.
    Handle<SceneObject> viewport = Stretched(scene, "Scroll View", page.root);
    Handle<Engine::ScrollView> scroll = viewport->AddComponent<Engine::ScrollView>();
    Handle<SceneObject> holder = scroll->content()->sceneObject().GetHandle();
    Handle<Engine::VerticalLayoutGroup> layout = holder->AddComponent<Engine::VerticalLayoutGroup>();
    // With 16 on each side, a page 392 wide leaves 392 - 32 = 360 for a row.
    layout->SetPadding(Engine::RectOffset{16, 16, 16, 16});
    layout->SetSpacing(16.0f);
    layout->SetChildControlWidth(true);
    layout->SetChildForceExpandWidth(true);
    // Sections keep their own heights, so a section that grows pushes the next one down.
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandHeight(false);

    Handle<ScanLibraryUIManager> manager = page.root->AddComponent<ScanLibraryUIManager>();
    manager->contentHolder = RectHandle(holder);
    manager->contentLayout = layout;
    // Made before the library section, because the vertical layout places its children in order
    // and the recent scans belong on top. The manager has to exist by now, since its title and
    // content fields are filled by this call.
    Handle<SceneObject> recent = Section(scene, "Recent Scans", "Recent Scans", holder, true,
                                         manager->recentScansTitle, manager->recentScansContent);
    manager->recentScansParent = RectHandle(recent);
    Handle<SceneObject> library = Section(scene, "Scan Library", "Your Scans", holder, false,
                                          manager->scanLibraryTitle, manager->scanLibraryContent);
    manager->scanLibraryParent = RectHandle(library);
    // Hidden but complete: the manager already holds its parts and can show it without building
    // anything.
    recent->SetActive(false);

    // A child of the page and not of the holder, so it stays in the middle while the list scrolls
    // and takes no room in the layout.
    Handle<SceneObject> empty =
        Placed(scene, "No Scans", page.root, Vector2(0.5f, 0.5f), Vector2(480.0f, 48.0f), Vector2::zero);
    Label(empty, 20, Engine::TextAnchor::MiddleCenter, kMutedInk, "No scans in your library yet");
    empty->SetActive(false);

    page.layout = manager;
    page.scroll = scroll;
    page.library = page.root->AddComponent<ScanLibraryGalleryController>();
    // Both builders take a scene and a parent, so the controller can call either one for each new
    // entry; a change to their parameters has to match these two fields.
    page.library->scanItemTemplate = &LibraryTemplates::BuildScanRow;
    page.library->recentScanItemTemplate = &LibraryTemplates::BuildRecentScanEntry;
    page.library->volumeFileLoader = loader;
    page.library->contentManager = manager;
    page.library->noScanDisplay = empty;
    return page;
}

}  // namespace Tavrisk
