/*
 * Keeps the requested pointer shape in one static value; the first access also registers, once,
 * the reset that puts it back to Default.
 */
#include "engine/window/Cursor.h"

#include <cassert>

#include "engine/async/Dispatcher.h"
#include "engine/core/StaticState.h"

namespace Engine {
namespace {

CursorShape& Shape() {
    static CursorShape* shape = [] {
        static CursorShape s = CursorShape::Default;
        StaticState::Register([] { s = CursorShape::Default; });
        return &s;
    }();
    return *shape;
}

}  // namespace

void Cursor::Set(CursorShape shape) {
    assert(Dispatcher::IsMainThread());
    Shape() = shape;
}

CursorShape Cursor::current() {
    return Shape();
}

}  // namespace Engine
