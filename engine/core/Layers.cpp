/*
 * Stores layer names in a fixed array whose index is the layer number, and answers lookups by
 * scanning it. The static-state reset assigns a freshly built array, which undoes every rename.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/StaticState.h"

namespace Engine {
namespace {

std::array<std::string, Layers::kCount> ProjectLayers() {
    std::array<std::string, Layers::kCount> names;
    names[0] = "Default";
    names[5] = "UI";
    names[8] = "Tessaril";
    return names;
}

std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = ProjectLayers();
    static const bool registered = [] {
        StaticState::Register([] { Names() = ProjectLayers(); });
        return true;
    }();
    (void)registered;
    return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // of them, layer 1 in the project's set.
    if (name.empty())
        return -1;
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i) {
        // If two layers share a name, the lowest index wins.
        if (names[static_cast<std::size_t>(i)] == name)
            return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount)
        return {};
    return Names()[static_cast<std::size_t>(layer)];
}

void Layers::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount)
        return;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    unsigned int mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0)
            mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

}  // namespace Engine
