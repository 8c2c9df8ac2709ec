// TransferFunctionPainter: lets the user paint the volume's transfer function by hand. Each brush has a
// colour chosen from a hue strip, a shade square (strength of the hue, brightness) and an opacity strip;
// the current brush is painted as a disc into the painter's own copy of the volume's transfer-function
// texture, which is handed straight back to the volume, so the rendered volume changes while the user
// paints. The primary button paints with brush 0, the secondary one with brush 1.
//
// Until `UpdateTransferFunctionTex` has taken a copy, painting only writes "transferFunctionTex is null"
// to the log. Colour values outside 0..1 give the hue of the nearer end; a secondary press with fewer than
// two brushes keeps the current brush. The pickers, images and swatches are scene values; the operations
// are called by their controls. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace Engine {
class RawImage;
class Texture2D;
}  // namespace Engine

namespace Tavrisk {

class VolumeComponent;

class TransferFunctionPainter : public Engine::Component {
public:
    // One brush: its hue, shade and opacity, the colours they make, and its 8 x 8 swatch.
    class BrushColor {
    public:
        BrushColor(const Engine::Vector2& iShadeValue, float iColorValue, float iAlphaValue);

        float colorValue;
        float alphaValue;
        // x: colour strength (0 white, 1 the full hue); y: brightness (0 black, 1 full).
        Engine::Vector2 shadeValue;
        Engine::Color selectedColor;
        Engine::Color selectedShade;
        std::shared_ptr<Engine::Texture2D> colorTex;
        std::vector<Engine::Color> colorTexColor;
    };

    // ---- Scene values ----
    Engine::Handle<VolumeComponent> volumeComponent;
    // Each carries its picker: a Picker1D on the hue, opacity and brush-size images, a Picker2D on the shade
    // square and on the transfer function (whose handle shows the brush).
    Engine::Handle<Engine::RawImage> colorPickerImage;
    Engine::Handle<Engine::RawImage> shadePickerImage;
    Engine::Handle<Engine::RawImage> alphaPickerImage;
    Engine::Handle<Engine::RawImage> brushSizePickerImage;
    // One swatch per brush.
    std::vector<Engine::Handle<Engine::RawImage>> colorImage;
    Engine::Handle<Engine::RawImage> transferFunctionImage;
    int textureResolution = 512;
    int brushSize = 5;

    int selectedColorIndex = 0;
    int paintColorIndex = 0;
    int numColors = 0;
    std::vector<BrushColor> brushColor;
    std::array<Engine::Color, 7> baseColor{};

    std::shared_ptr<Engine::Texture2D> colorTex;
    std::vector<Engine::Color> colorTexColor;
    std::shared_ptr<Engine::Texture2D> shadeTex;
    std::vector<Engine::Color> shadeTexColor;
    std::shared_ptr<Engine::Texture2D> alphaTex;
    std::vector<Engine::Color> alphaTexColor;
    std::shared_ptr<Engine::Texture2D> transferFunctionTex;
    std::vector<Engine::Color> transferFunctionColor;

    // ---- Operations of the controls ----
    // Makes brush `value` the edited one and shows it in the pickers; an index outside the brushes is
    // ignored.
    void selectColor(int value);
    void setColorValue(float value);
    void setShadeValue(const Engine::Vector2& value);
    void setAlphaValue(float value);
    // The radius in texels (truncated); the transfer function's handle shows the brush's square.
    void setBrushSizeValue(float value);
    // Takes a fresh copy of the volume's transfer function and hands it to the volume.
    void UpdateTransferFunctionTex();
    // Paints the disc of the current brush at the normalised position `value`.
    void paintToTexture(const Engine::Vector2& value);

    // Makes the strips, the square and the brushes.
    void OnStart() override;

private:
    BrushColor* current();
    void updateSelectedColor();
    void updateSelectedShade();
    void updateShadeTexture();
    void updateColorTexture();
    void updateAlphaTexture();

    // The colour the shade square was last made for: a brush of the same colour needs no new square.
    std::optional<Engine::Color> shadeTexFor_;
};

}  // namespace Tavrisk
