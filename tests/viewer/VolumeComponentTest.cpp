/*
 * Checks how VolumeComponent stores values, raises events, rescales its object, activates and
 * resets, on a scene with a cube that carries a mesh renderer and the component. The property
 * rules run from a table: Rule builds the rows, and one test plays each row on a component of its
 * own in the order prepare, listen, change, read. Values and event arguments of different types
 * meet as strings from the Text overloads, so one comparison serves the whole table. The other
 * tests attach listeners that record what is already stored when an event is raised. The creation
 * and start steps do not run by themselves: a test that needs them calls scene().Begin() and
 * Step().
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshFilter.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/Texture3D.h"
#include "tests/support/SceneFixture.h"
#include "viewer/volume/VolumeComponent.h"

namespace {

using Engine::Color;
using Engine::TextureFormat;
using Engine::Vector3;
using Tavrisk::VolumeBlendMode;
using Tavrisk::VolumeComponent;
using Tavrisk::VolumeDataType;
using Tavrisk::VolumeGradientFetches;

// ---- Text forms of event arguments and stored values, so that one table holds every type
// ----------------

std::string Text() {
    // Chosen when an event has no argument: the listener in Rule expands an empty pack to Text(),
    // so such a raise is recorded as one empty string and still counts as a raise.
    return "";
}
std::string Text(float v) {
    std::ostringstream out;
    // Nine significant digits keep any two different floats apart as text. With the default six,
    // 1.0000005f would print as "1", and a value that was wrongly stored would look unchanged.
    out.precision(9);
    out << v;
    return out.str();
}
std::string Text(std::int32_t v) {
    return std::to_string(v);
}
std::string Text(bool v) {
    // An exact overload is needed, since a bool would otherwise promote to the integer form and
    // print as 1 or 0.
    return v ? "true" : "false";
}
template <class E>
requires std::is_enum_v<E> std::string Text(E v) {
    // The number is used because the enum events pass a std::int32_t. The text of the enum given
    // to the setter then equals the text of the event's argument.
    return Text(static_cast<std::int32_t>(v));
}
std::string Text(const Color& c) {
    return "(" + Text(c.r) + ", " + Text(c.g) + ", " + Text(c.b) + ", " + Text(c.a) + ")";
}
std::string Text(const Vector3& v) {
    return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")";
}
template <class T>
std::string Text(const std::shared_ptr<T>& texture) {
    // The address stands for the texture, so two textures of equal size and format still differ. A
    // null pointer also gets a text, which is only ever compared with the text of another null
    // pointer.
    std::ostringstream out;
    out << texture.get();
    return out.str();
}

// Builds the one volume object the tests share. SetUp does not begin the scene, so a test can
// still store values ahead of the creation step.
class VolumeComponentTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        object = scene().CreateObject("Volume");
        // The cube and its renderer make the object drawable; activation later puts its material
        // on this renderer.
        object->AddComponent<Engine::MeshFilter>(Engine::Mesh::Cube());
        renderer = object->AddComponent<Engine::MeshRenderer>();
        volume = object->AddComponent<VolumeComponent>();
    }

    static std::shared_ptr<Engine::Texture3D> Texture(int w = 4, int h = 4, int d = 4,
                                                      TextureFormat format = TextureFormat::RHalf) {
        auto texture = Engine::Texture3D::Create(w, h, d, format);
        // A failed creation is reported but does not stop the test, so the caller may still
        // receive null.
        EXPECT_TRUE(texture) << w << " x " << h << " x " << d;
        return texture;
    }

    Engine::Handle<Engine::SceneObject> object;
    Engine::Handle<Engine::MeshRenderer> renderer;
    Engine::Handle<VolumeComponent> volume;
};

// ---- The change rules, one row per case ----

// What a listener saw: the event's argument and the property's value at the moment of the raise.
struct Seen {
    // One entry for each raise, so the length of the list is the number of raises.
    std::vector<std::string> arguments;
    // Read back through the getter inside the listener. An event raised before the store would
    // leave the old value here.
    std::vector<std::string> storedAtRaise;
};

// One row of the table. The component is passed to each step as an argument, so a row is tied to
// no object and can be built before the scene has one.
struct ChangeCase {
    std::string name;
    std::function<void(VolumeComponent&)> prepare;  // sets the value before (no listener yet)
    std::function<void(VolumeComponent&, Seen&)> listen;
    std::function<void(VolumeComponent&)> change;
    std::function<std::string(VolumeComponent&)> read;
    std::string before;    // the stored value after prepare
    bool raises;           // whether the change raises (exactly once)
    std::string argument;  // the event's argument when it raises (empty for an event without one)
    std::string stored;    // the stored value after a raising change
};

// A case for the property read by `Get`, written by `Set`, with the event `Ev`: `before`, then `after`.
template <auto Get, auto Set, auto Ev, class V>
ChangeCase Rule(std::string name, V before, V after, bool raises,
                std::optional<std::string> argument = std::nullopt,
                std::optional<std::string> stored = std::nullopt) {
    // V is deduced from both values, so they must have the same type. That is why the rows write
    // std::int32_t{64} and Texture2DPtr() instead of a plain literal or nullptr.
    ChangeCase c;
    c.name = std::move(name);
    // The value is captured by copy because the row outlives this call. For a texture the copied
    // pointer also keeps it alive.
    c.prepare = [before](VolumeComponent& v) { (v.*Set)(before); };
    c.listen = [](VolumeComponent& v, Seen& seen) {
        (v.*Ev)().AddListener([&v, &seen](auto... args) {
            // The generic pack accepts events with one argument and events with none. The listener
            // holds references to the component and the record, so both must live until the change
            // has run.
            seen.arguments.push_back(Text(args...));
            seen.storedAtRaise.push_back(Text((v.*Get)()));
        });
    };
    c.change = [after](VolumeComponent& v) { (v.*Set)(after); };
    c.read = [](VolumeComponent& v) { return Text((v.*Get)()); };
    c.before = Text(before);
    c.raises = raises;
    // Without an explicit text the event is expected to carry the new value. Rows pass an empty
    // string for texture events, which have no argument, and a number where the setter converts
    // its input.
    c.argument = argument.value_or(Text(after));
    // Differs from the new value only where the setter converts: -0.9f given to
    // SetMaxSamplesAsFloat is truncated to 0, so both the argument and the stored text are "0".
    c.stored = stored.value_or(Text(after));
    return c;
}

using VC = VolumeComponent;
using Texture2DPtr = VolumeComponent::Texture2DPtr;

std::vector<ChangeCase> ChangeCases() {
    const Color ones(1, 1, 1, 1);
    const auto texA = Engine::Texture3D::Create(2, 2, 2, TextureFormat::RHalf);
    // Same size and format as texA, so the object's identity is the only thing that can make the
    // setter see a change.
    const auto texB = Engine::Texture3D::Create(2, 2, 2, TextureFormat::RHalf);
    const auto tf = std::make_shared<Engine::Texture2D>(4, 1);
    const auto tfOther = std::make_shared<Engine::Texture2D>(4, 1);
    // Worked numbers for the tolerances: at 1.0 a step of 0.0000005 is below the allowed 0.000001,
    // while 0.00001 is above it. At 100 the allowance grows to 0.0001, so 0.00005 is ignored
    // there. From 0 a step of 0.000001 counts, because the relative allowance shrinks with the
    // values. For colours and vectors a distance of 0.000005 is ignored and 0.00002 counts. The
    // saturated sample count 2147483647 becomes 2147483648 as a float, hence 2.14748365e+09.
    return {
        // Relative rule: one millionth of the larger magnitude, with a floor near zero.
        Rule<&VC::opacity, &VC::SetOpacity, &VC::opacityChanged>("opacity within tolerance", 1.0f, 1.0000005f,
                                                                 false),
        Rule<&VC::opacity, &VC::SetOpacity, &VC::opacityChanged>("opacity beyond tolerance", 1.0f, 1.00001f,
                                                                 true),
        Rule<&VC::contrast, &VC::SetContrast, &VC::contrastChanged>("contrast near zero", 0.0f, 0.000001f,
                                                                    true),
        Rule<&VC::contrast, &VC::SetContrast, &VC::contrastChanged>("contrast by a denormal", 0.0f, 1e-45f,
                                                                    false),
        Rule<&VC::shininess, &VC::SetShininess, &VC::shininessChanged>("shininess scales the tolerance",
                                                                       100.0f, 100.00005f, false),
        Rule<&VC::brightness, &VC::SetBrightness, &VC::brightnessChanged>("brightness negative", 0.0f, -0.5f,
                                                                          true),
        Rule<&VC::valueRangeMax, &VC::SetValueRangeMax, &VC::valueRangeMaxChanged>("value max same", 1.0f,
                                                                                   1.0f, false),
        Rule<&VC::cutGradientRangeMin, &VC::SetCutGradientRangeMin, &VC::cutGradientRangeMinChanged>(
            "cut gradient min moved", 0.0f, 0.25f, true),
        Rule<&VC::surfaceAlpha, &VC::SetSurfaceAlpha, &VC::surfaceAlphaChanged>(
            "stored beyond the editor range", 0.5f, 7.0f, true),
        // Exact rules.
        Rule<&VC::resolution, &VC::SetResolution, &VC::resolutionChanged>("resolution compared exactly", 1.0f,
                                                                          1.0000001f, true),
        Rule<&VC::resolution, &VC::SetResolution, &VC::resolutionChanged>("resolution same", 2.0f, 2.0f,
                                                                          false),
        Rule<&VC::maxSamples, &VC::SetMaxSamples, &VC::maxSamplesChanged>(
            "max samples as a float event", std::int32_t{64}, std::int32_t{65}, true, "65"),
        Rule<&VC::maxSamplesAsFloat, &VC::SetMaxSamplesAsFloat, &VC::maxSamplesChanged>(
            "max samples truncated to the same", 64.0f, 64.9f, false),
        Rule<&VC::maxSamplesAsFloat, &VC::SetMaxSamplesAsFloat, &VC::maxSamplesChanged>(
            "max samples truncated toward zero", 64.0f, -0.9f, true, "0", "0"),
        Rule<&VC::maxSamplesAsFloat, &VC::SetMaxSamplesAsFloat, &VC::maxSamplesChanged>(
            "max samples beyond the int range saturates", 64.0f, 1e30f, true, "2.14748365e+09",
            "2.14748365e+09"),
        Rule<&VC::maxShadedSamples, &VC::SetMaxShadedSamples, &VC::maxShadedSamplesChanged>(
            "shaded samples", std::int32_t{1}, std::int32_t{8}, true),
        Rule<&VC::tfDataBlendModeAsInt, &VC::SetTfDataBlendModeAsInt, &VC::tfDataBlendModeChanged>(
            "blend mode by number", std::int32_t{0}, std::int32_t{2}, true),
        Rule<&VC::tfDataBlendMode, &VC::SetTfDataBlendMode, &VC::tfDataBlendModeChanged>(
            "blend mode by member after its number", VolumeBlendMode::Multiply, VolumeBlendMode::Multiply,
            false),
        Rule<&VC::overlayBlendMode, &VC::SetOverlayBlendMode, &VC::overlayBlendModeChanged>(
            "overlay blend mode", VolumeBlendMode::Disabled, VolumeBlendMode::Add, true),
        Rule<&VC::surfaceGradientFetchesAsInt, &VC::SetSurfaceGradientFetchesAsInt,
             &VC::surfaceGradientFetchesChanged>("gradient fetches by number", std::int32_t{0},
                                                 std::int32_t{3}, true),
        Rule<&VC::dataType, &VC::SetDataType, &VC::dataTypeChanged>("data type", VolumeDataType::ScalarData,
                                                                    VolumeDataType::RGBAData, true),
        Rule<&VC::hideZeros, &VC::SetHideZeros, &VC::hideZerosChanged>("hide zeros same", true, true, false),
        Rule<&VC::invertCulling, &VC::SetInvertCulling, &VC::invertCullingChanged>("invert culling", false,
                                                                                   true, true),
        Rule<&VC::tf2D, &VC::SetTf2D, &VC::tf2DChanged>("tf 2D", false, true, true),
        // Distance rule for colours and vectors.
        Rule<&VC::dataChannelWeight, &VC::SetDataChannelWeight, &VC::dataChannelWeightChanged>(
            "weight within distance", ones, Color(1, 1, 1, 1.000001f), false),
        Rule<&VC::dataChannelWeight, &VC::SetDataChannelWeight, &VC::dataChannelWeightChanged>(
            "weight to red", ones, Color(1, 0, 0, 0), true),
        Rule<&VC::ambientColor, &VC::SetAmbientColor, &VC::ambientColorChanged>(
            "ambient just beyond distance", Color(0.1f, 0.1f, 0.1f, 1), Color(0.1f, 0.1f, 0.10002f, 1), true),
        Rule<&VC::voxelDimensions, &VC::SetVoxelDimensions, &VC::voxelDimensionsChanged>(
            "voxel size within distance", Vector3(1, 1, 1), Vector3(1, 1, 1.000005f), false),
        Rule<&VC::voxelDimensions, &VC::SetVoxelDimensions, &VC::voxelDimensionsChanged>(
            "voxel size changed", Vector3(1, 1, 1), Vector3(0.5f, 1, 2), true),
        // Textures by identity.
        Rule<&VC::data, &VC::SetData, &VC::dataChanged>("data same texture", texA, texA, false),
        Rule<&VC::data, &VC::SetData, &VC::dataChanged>("data other texture", texA, texB, true,
                                                        std::string()),
        Rule<&VC::tfData, &VC::SetTfData, &VC::tfDataChanged>("tf same texture", tf, tf, false),
        Rule<&VC::tfLight, &VC::SetTfLight, &VC::tfLightChanged>("tf light removed", tf, Texture2DPtr(), true,
                                                                 std::string()),
        Rule<&VC::rayOffset, &VC::SetRayOffset, &VC::rayOffsetChanged>("ray offset other", tf, tfOther, true,
                                                                       std::string()),
    };
}

TEST_F(VolumeComponentTest, ChangeRulesStoreFirstThenRaiseOnlyOnRealChange) {
    scene().Begin();
    for (const ChangeCase& c : ChangeCases()) {
        SCOPED_TRACE(c.name);
        // A fresh component per case, so that no earlier listener or value takes part.
        VolumeComponent& fresh = *scene().CreateObject(c.name)->AddComponent<VolumeComponent>();
        // Runs before a listener exists, so a raise caused by the preparation is not counted.
        c.prepare(fresh);
        // Confirms the starting value first; otherwise a row that expects no event could pass
        // because the preparation had stored something else. A failure here ends the whole test,
        // not just the row.
        ASSERT_EQ(c.read(fresh), c.before);
        Seen seen;
        c.listen(fresh, seen);
        c.change(fresh);
        if (c.raises) {
            // Comparing with a list of one element checks two things together: the event was
            // raised exactly once, and it carried the expected argument.
            ASSERT_EQ(seen.arguments, std::vector<std::string>{c.argument});
            // Holds only if the setter stores before it raises, which listeners that read the
            // property back depend on.
            EXPECT_EQ(seen.storedAtRaise, std::vector<std::string>{c.stored});
            EXPECT_EQ(c.read(fresh), c.stored);
        } else {
            EXPECT_TRUE(seen.arguments.empty());
            EXPECT_EQ(c.read(fresh), c.before);  // an equal value is not even stored
        }
    }
}

// Shown on opacityChanged. The listener attached first belongs to the event that gets replaced, so
// it hears nothing afterwards.
TEST_F(VolumeComponentTest, EveryEventCanBeReplacedButNeverRemoved) {
    int original = 0, replacement = 0;
    volume->opacityChanged().AddListener([&](float) { ++original; });
    auto event = std::make_shared<Tavrisk::FloatEvent>();
    event->AddListener([&](float) { ++replacement; });
    volume->SetOpacityChanged(event);
    // A null event is ignored and the replacement stays in place, so the next change still has an
    // event to raise.
    volume->SetOpacityChanged(nullptr);
    volume->SetOpacity(0.5f);
    EXPECT_EQ(original, 0);
    EXPECT_EQ(replacement, 1);
}

// ---- Data and scale ----

TEST_F(VolumeComponentTest, DataRescalesTheObjectToThePhysicalExtent) {
    // The x scale is kept, and y and z follow from the physical extents, which are voxel counts
    // times voxel size: y = x * (height * voxel y) / (width * voxel x), and z likewise with the
    // depth.
    scene().Begin();
    object->transform().SetLocalScale(Vector3(2, 5, 5));
    volume->SetVoxelDimensions(Vector3(1, 1, 2));  // no data yet: dimensions stay zero, scale stays
    EXPECT_EQ(volume->dataDimensions(), Vector3(0, 0, 0));
    EXPECT_EQ(object->transform().localScale(), Vector3(2, 5, 5));

    auto texture = Texture(512, 256, 100);
    std::string seenAtRaise;
    // Reads dimensions and scale inside the event, so the test fails if the rescale happens after
    // the raise.
    volume->dataChanged().AddListener(
        [&] { seenAtRaise = Text(volume->dataDimensions()) + " " + Text(object->transform().localScale()); });
    volume->SetData(texture);
    // With x scale 2 and voxels of 1 x 1 x 2 the extents are 512, 256 and 200, so y = 2 * 256 /
    // 512 = 1 and z = 2 * 200 / 512 = 0.78125. The earlier 5s for y and z play no part.
    EXPECT_EQ(seenAtRaise, "(512, 256, 100) (2, 1, 0.78125)");
    EXPECT_FLOAT_EQ(volume->maxSlices(), 512.0f);

    // The same texture again: no rescale, no event.
    object->transform().SetLocalScale(Vector3(3, 3, 3));
    // Cleared so that a second raise would show up as new text.
    seenAtRaise.clear();
    volume->SetData(texture);
    EXPECT_TRUE(seenAtRaise.empty());
    EXPECT_EQ(object->transform().localScale(), Vector3(3, 3, 3));

    // A new voxel size rescales from the current x scale before its event.
    std::string scaleAtRaise;
    volume->voxelDimensionsChanged().AddListener(
        [&](const Vector3&) { scaleAtRaise = Text(object->transform().localScale()); });
    volume->SetVoxelDimensions(Vector3(2, 2, 2));
    // The extents are now 1024, 512 and 200: y = 3 * 512 / 1024 = 1.5 and z = 3 * 200 / 1024 =
    // 0.5859375. The x scale is the 3 set by hand above, not the earlier 2.
    EXPECT_EQ(scaleAtRaise, "(3, 1.5, 0.5859375)");

    // Removing the data zeroes the dimensions and leaves the transform alone.
    volume->SetData(nullptr);
    EXPECT_EQ(volume->dataDimensions(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(volume->maxSlices(), 0.0f);
    EXPECT_EQ(object->transform().localScale(), Vector3(3, 1.5f, 0.5859375f));
}

TEST_F(VolumeComponentTest, ZeroVoxelWidthKeepsTheScaleFinite) {
    scene().Begin();
    volume->SetData(Texture(8, 8, 8));
    const Vector3 before = object->transform().localScale();
    // A zero voxel width makes the x extent 8 * 0 = 0, which is the divisor of the rescale. The
    // scale must stay as it was instead of becoming infinite.
    volume->SetVoxelDimensions(Vector3(0, 1, 1));
    EXPECT_EQ(object->transform().localScale(), before);
}

TEST_F(VolumeComponentTest, DataTypeFollowsTheTextureFormatWithoutAnEvent) {
    // Pairs a texture format with the data type the component has to derive from it; one-channel
    // formats give ScalarData, and three- and four-channel formats give RGBAData.
    struct Row {
        TextureFormat format;
        VolumeDataType type;
    };
    const Row rows[] = {
        {TextureFormat::Alpha8, VolumeDataType::ScalarData},
        {TextureFormat::RHalf, VolumeDataType::ScalarData},
        {TextureFormat::RFloat, VolumeDataType::ScalarData},
        {TextureFormat::RGB24, VolumeDataType::RGBAData},
        {TextureFormat::RGBA32, VolumeDataType::RGBAData},
        {TextureFormat::ARGB32, VolumeDataType::RGBAData},
        {TextureFormat::RGBAHalf, VolumeDataType::RGBAData},
        {TextureFormat::RGBAFloat, VolumeDataType::RGBAData},
    };
    scene().Begin();
    int typeEvents = 0;
    // One counter serves both the data and the overlay event. It must stay at zero although the
    // stored types change many times below.
    volume->dataTypeChanged().AddListener([&](std::int32_t) { ++typeEvents; });
    volume->overlayTypeChanged().AddListener([&](std::int32_t) { ++typeEvents; });
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Engine::ToString(row.format)));
        // Start from the other type, so that each row shows a change.
        const VolumeDataType other =
            row.type == VolumeDataType::ScalarData ? VolumeDataType::RGBAData : VolumeDataType::ScalarData;
        const TextureFormat otherFormat =
            row.type == VolumeDataType::ScalarData ? TextureFormat::RGBA32 : TextureFormat::RHalf;
        volume->SetData(Texture(2, 2, 2, otherFormat));
        volume->SetOverlay(Texture(2, 2, 2, otherFormat));
        // Proves that the opposite type was really in place, so the row's own check cannot pass on
        // a value left over from before.
        ASSERT_EQ(volume->dataType(), other);
        ASSERT_EQ(volume->overlayType(), other);
        volume->SetData(Texture(2, 2, 2, row.format));
        volume->SetOverlay(Texture(2, 2, 2, row.format));
        EXPECT_EQ(volume->dataType(), row.type);
        EXPECT_EQ(volume->overlayType(), row.type);
    }
    EXPECT_EQ(typeEvents, 0);
    // The last row left RGBAData behind, so this also shows that removing the data sets the type
    // back to ScalarData.
    volume->SetData(nullptr);
    EXPECT_EQ(volume->dataType(), VolumeDataType::ScalarData);
}

// ---- Activation ----

TEST_F(VolumeComponentTest, ActivationWithoutDataLogsAndChangesNothing) {
    scene().Begin();
    // Must exist before activate() is called, since it is what the expected message is looked up
    // in. The message contains the object's name from SetUp.
    Engine::Log::Capture log;
    int events = 0;
    // The event and the flag are static, so they belong to all volumes together and not to this
    // component.
    VolumeComponent::activeChanged().AddListener([&](bool) { ++events; });
    EXPECT_FALSE(volume->activate());
    EXPECT_TRUE(log.Contains("Activation of Volume failed. Volume data is null."));
    EXPECT_FALSE(VolumeComponent::active());
    EXPECT_EQ(events, 0);
    // The renderer had no material and still has none, so a failed activation leaves the object's
    // look alone.
    EXPECT_EQ(renderer->material(), nullptr);
}

TEST_F(VolumeComponentTest, EveryActivationRaisesAndPutsAFreshPlaceholderMaterial) {
    scene().Begin();
    object->transform().SetLocalScale(Vector3(1, 1, 1));
    volume->SetData(Texture(4, 2, 1));
    // Only the x scale of 2 should survive. With a 4 x 2 x 1 texture and equal voxel sides, y
    // becomes 2 * 2 / 4 = 1 and z becomes 2 * 1 / 4 = 0.5.
    object->transform().SetLocalScale(Vector3(2, 9, 9));  // activation rescales again
    std::vector<bool> raised;
    // The flag is checked inside the listener, so it has to be set before the event goes out.
    VolumeComponent::activeChanged().AddListener([&](bool on) {
        raised.push_back(on);
        EXPECT_TRUE(VolumeComponent::active());
    });

    ASSERT_TRUE(volume->activate());
    // Holding this pointer keeps the first material alive, so the second one cannot be given the
    // same address and the later inequality really means a new object.
    const std::shared_ptr<Engine::Material> first = renderer->material();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->shader());
    EXPECT_EQ(first->shader()->name(), "Hidden/Tessaril/VolumePlaceholder");
    // The resting material must not be drawn by the depth or culling replacement passes.
    EXPECT_NE(first->shader()->GetTag("RenderType"), "Opaque");
    EXPECT_EQ(first->shader()->GetTag("VolumeTag"), "");
    EXPECT_EQ(object->transform().localScale(), Vector3(2, 1, 0.5f));

    ASSERT_TRUE(volume->activate());
    EXPECT_NE(renderer->material(), first);
    // The second activation raises too, although the flag was already true. Listeners can
    // therefore treat each raise as a newly shown volume, not as a change of the flag.
    EXPECT_EQ(raised, (std::vector<bool>{true, true}));
}

TEST_F(VolumeComponentTest, StartClearsActiveSilentlyAndActivatesOnlyWhenAskedAndFed) {
    scene().Begin();
    volume->SetData(Texture());
    ASSERT_TRUE(volume->activate());
    ASSERT_TRUE(VolumeComponent::active());

    int events = 0;
    // Attached after the first activation, so only raises from the later start steps are counted.
    VolumeComponent::activeChanged().AddListener([&](bool) { ++events; });
    // A second volume that starts later: the flag drops without an event although a volume is shown.
    auto second = scene().CreateObject("Second");
    auto idle = second->AddComponent<VolumeComponent>();
    // Runs the start of the new component, which clears the shared flag whether or not another
    // volume had set it.
    Step();
    EXPECT_FALSE(VolumeComponent::active());
    EXPECT_EQ(events, 0);

    // Asked to activate at start but without data: no attempt (no log line), still inactive.
    auto third = scene().CreateObject("Third");
    {
        Engine::Log::Capture log;
        auto asked = third->AddComponent<VolumeComponent>();
        // Set before Step(), because the start step is where the request is read.
        asked->SetActivateOnStartup(true);
        Step();
        EXPECT_FALSE(log.Contains("Activation of"));
    }
    EXPECT_FALSE(VolumeComponent::active());

    // Asked and fed: active at start.
    auto fourth = scene().CreateObject("Fourth");
    auto fed = fourth->AddComponent<VolumeComponent>();
    fed->SetActivateOnStartup(true);
    // Both conditions are now met before the start step: the request and the data. The third
    // volume, which had only the request, stayed inactive.
    fed->SetData(Texture());
    Step();
    EXPECT_TRUE(VolumeComponent::active());
    // The counter has run since the second volume was added, so the single raise comes from the
    // fourth; clearing the flag added none.
    EXPECT_EQ(events, 1);
}

// ---- Defaults and resets ----

TEST_F(VolumeComponentTest, GuardedDefaultsTakeOnlyValuesInTheirRange) {
    // A row names a setter and its getter as member pointers, so the three defaults share one
    // loop. Opacity accepts 0 to 1 with both ends, while contrast and brightness accept -1 but not
    // 1.
    struct Row {
        const char* name;
        void (VolumeComponent::*set)(float);
        float (VolumeComponent::*get)() const;
        float value;
        bool taken;
    };
    const Row rows[] = {
        {"opacity 1.5", &VC::SetDefaultOpacity, &VC::defaultOpacity, 1.5f, false},
        {"opacity 1", &VC::SetDefaultOpacity, &VC::defaultOpacity, 1.0f, true},
        {"opacity 0", &VC::SetDefaultOpacity, &VC::defaultOpacity, 0.0f, true},
        {"opacity -0.1", &VC::SetDefaultOpacity, &VC::defaultOpacity, -0.1f, false},
        {"contrast 1", &VC::SetDefaultContrast, &VC::defaultContrast, 1.0f, false},
        {"contrast -1", &VC::SetDefaultContrast, &VC::defaultContrast, -1.0f, true},
        {"contrast 0.999", &VC::SetDefaultContrast, &VC::defaultContrast, 0.999f, true},
        {"brightness 1", &VC::SetDefaultBrightness, &VC::defaultBrightness, 1.0f, false},
        {"brightness -1.01", &VC::SetDefaultBrightness, &VC::defaultBrightness, -1.01f, false},
        {"brightness -1", &VC::SetDefaultBrightness, &VC::defaultBrightness, -1.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one component, so this is whatever the rows above left. After "opacity 0"
        // is taken, the refused -0.1 must leave 0, neither clamped nor put back to the initial
        // default.
        const float before = ((*volume).*row.get)();
        ((*volume).*row.set)(row.value);
        EXPECT_EQ(((*volume).*row.get)(), row.taken ? row.value : before);
    }
}

TEST_F(VolumeComponentTest, ColourResetRestoresDefaultsInOrderThroughTheSetters) {
    scene().Begin();
    // Setting a default does not touch the current value; brightness and contrast move only at the
    // reset, which is why their events appear there.
    volume->SetDefaultBrightness(0.25f);
    volume->SetDefaultContrast(-0.5f);
    volume->SetOpacity(0.3f);
    std::vector<std::string> order;
    volume->brightnessChanged().AddListener([&](float v) { order.push_back("brightness " + Text(v)); });
    volume->contrastChanged().AddListener([&](float v) { order.push_back("contrast " + Text(v)); });
    volume->opacityChanged().AddListener([&](float v) { order.push_back("opacity " + Text(v)); });
    volume->resetColAdjustments();
    EXPECT_EQ(order, (std::vector<std::string>{"brightness 0.25", "contrast -0.5", "opacity 1"}));
    order.clear();
    // The setters find their values already equal to the defaults, so a repeated reset is silent.
    volume->resetColAdjustments();  // nothing left to change
    EXPECT_TRUE(order.empty());
}

TEST_F(VolumeComponentTest, WindowResetRestoresTheValuesAtCreationNotTheConstructorDefaults) {
    // Scene values, stored before the creation step.
    auto other = scene().CreateObject("Scene volume");
    auto configured = other->AddComponent<VolumeComponent>();
    // These four must be stored before Begin(), as the creation step copies the current window
    // into the defaults that a reset returns to.
    configured->SetValueRangeMin(0.2f);
    configured->SetValueRangeMax(0.8f);
    configured->SetCutValueRangeMin(0.3f);
    configured->SetCutValueRangeMax(0.7f);
    scene().Begin();
    EXPECT_FLOAT_EQ(configured->defaultValRngMin(), 0.2f);
    EXPECT_FLOAT_EQ(configured->defaultCutValMax(), 0.7f);

    // All four values are moved away from their defaults, because a setter given an equal value
    // raises nothing and would be missing from the order below.
    configured->SetValueRangeMin(0.0f);
    configured->SetValueRangeMax(1.0f);
    configured->SetCutValueRangeMin(0.1f);
    configured->SetCutValueRangeMax(0.9f);
    std::vector<std::string> order;
    configured->valueRangeMinChanged().AddListener([&](float v) { order.push_back("min " + Text(v)); });
    configured->valueRangeMaxChanged().AddListener([&](float v) { order.push_back("max " + Text(v)); });
    configured->cutValueRangeMinChanged().AddListener(
        [&](float v) { order.push_back("cut min " + Text(v)); });
    configured->cutValueRangeMaxChanged().AddListener(
        [&](float v) { order.push_back("cut max " + Text(v)); });
    configured->resetWindowAdjustments();
    // The long decimals are the nearest floats to 0.2, 0.8, 0.3 and 0.7 written with nine digits.
    // The list also fixes the order: the value window first, then the cut window, each with its
    // minimum before its maximum.
    EXPECT_EQ(order, (std::vector<std::string>{"min 0.200000003", "max 0.800000012", "cut min 0.300000012",
                                               "cut max 0.699999988"}));
}

}  // namespace
