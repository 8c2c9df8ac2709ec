// VolumeComponentAsset: a stored preset of the volume's parameters, with the same types and defaults as
// VolumeComponent and no behaviour: plain fields, no change rules, no events. Nothing applies it; the loader
// only holds one. Main thread only, like the textures it refers to.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "viewer/data/VolumeBlendMode.h"
#include "viewer/data/VolumeDataType.h"
#include "viewer/data/VolumeGradientFetches.h"

namespace Engine {
class Texture2D;
class Texture3D;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponentAsset {
public:
    float resolution = 1.0f;
    std::int32_t maxSamples = 64;
    std::shared_ptr<Engine::Texture2D> rayOffset;
    std::shared_ptr<Engine::Texture3D> data;
    VolumeDataType dataType = VolumeDataType::ScalarData;
    Engine::Vector3 voxelDimensions{1.0f, 1.0f, 1.0f};
    Engine::Color dataChannelWeight{1.0f, 1.0f, 1.0f, 1.0f};
    float valueRangeMin = 0.0f;
    float valueRangeMax = 1.0f;
    float cutValueRangeMin = 0.0f;
    float cutValueRangeMax = 1.0f;
    std::shared_ptr<Engine::Texture2D> tfData;
    VolumeBlendMode tfDataBlendMode = VolumeBlendMode::Disabled;
    bool tf2D = false;
    float gradientRangeMin = 0.0f;
    float gradientRangeMax = 1.0f;
    float cutGradientRangeMin = 0.0f;
    float cutGradientRangeMax = 1.0f;
    std::shared_ptr<Engine::Texture3D> overlay;
    VolumeDataType overlayType = VolumeDataType::ScalarData;
    Engine::Color overlayChannelWeight{1.0f, 1.0f, 1.0f, 1.0f};
    VolumeBlendMode overlayBlendMode = VolumeBlendMode::Disabled;
    bool overlayVoidsCulling = false;
    std::shared_ptr<Engine::Texture2D> tfOverlay;
    VolumeBlendMode tfOverlayBlendMode = VolumeBlendMode::Disabled;
    float contrast = 0.0f;
    float brightness = 0.0f;
    float opacity = 1.0f;
    bool enableLight = false;
    float surfaceThr = 0.0f;
    float surfaceAlpha = 0.5f;
    Engine::Color ambientColor{0.1f, 0.1f, 0.1f, 1.0f};
    Engine::Color diffuseColor{0.6f, 0.6f, 0.6f, 1.0f};
    Engine::Color specularColor{1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 4.0f;
    std::int32_t maxShadedSamples = 1;
    VolumeGradientFetches surfaceGradientFetches = VolumeGradientFetches::_3;
    std::shared_ptr<Engine::Texture2D> tfLight;
    bool hideZeros = true;
    bool invertCulling = false;
};

}  // namespace Tavrisk
