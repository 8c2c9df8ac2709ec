// Layers: the 32 named layers that scene objects sit on and cameras select by mask (bit i = layer i).
//
// The project's layers: "Default" = 0, "UI" = 5 and "Tessaril" = 8; the others are unnamed. Names can be
// changed (tests remove "Tessaril" to see how callers cope); the static-state reset restores the project's
// layers. Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;

    // The index of the layer named `name`; -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of layer `layer`; empty for an unnamed layer or an index outside 0..31.
    static std::string LayerToName(int layer);
    // Names (or, with an empty name, unnames) layer `layer`; ignored outside 0..31.
    static void SetLayerName(int layer, std::string name);
    // The mask of the named layers (names that name no layer add nothing).
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace Engine
