// Ref: a holder through which a routine that runs over several frames hands back a result or its completion.
//
// A frame-driven routine returns no value, so its caller gives it one or more holders, the routine writes
// `value`, and the caller reads it once the routine has ended. A new holder has `value` at T's default
// (false, 0, empty or null), never indeterminate. Used on the main thread, like the routines it serves.
#pragma once

namespace Tavrisk {

template <class T>
class Ref {
public:
    T value{};
};

}  // namespace Tavrisk
