// TextAnchor: where content sits in a rectangle: the alignments of text labels and of layout groups'
// children. Any thread.
#pragma once

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace Engine
