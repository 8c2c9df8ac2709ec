// Cursor: the pointer's shape over the window, set by the controls under the pointer (a cross that can be
// dragged shows the move cursor). The window shows the shape last set from its next frame on; headless, the
// shape is only kept. Static state, reset between tests. Main thread only.
#pragma once

namespace Engine {

enum class CursorShape { Default, Move };

class Cursor {
public:
    static void Set(CursorShape shape);
    static CursorShape current();
};

}  // namespace Engine
