// VolumeInfo: the process-wide record of each slice view's mirror flag, quarter turns and rotation, and plane
// offset, which the slice renderer keeps up to date, with notifications for listeners.
//
// Starts with every flag false, every rotation and offset 0, the transverse and coronal quarter-turn counts 0
// and the sagittal count 1 (so a first relative turn of the sagittal view before any reset gives 180
// degrees); the counts are kept out of sight and show only through the rotations. `CurrentView` is the view
// drawn full screen: the full-screen controller writes it whenever it switches, and the current-view getters
// read it. The test reset of the static state restores all of this and removes every listener. Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/Event.h"
#include "viewer/data/ScanView.h"

namespace Tavrisk {

class VolumeInfo {
public:
    VolumeInfo() = delete;

    // ---- Notifications ----

    // (view, flip): a mirror flag was set.
    class FlipChange : public Engine::Event<ScanView, bool> {};
    // (view, rotation in degrees): a view was turned.
    class RotationChange : public Engine::Event<ScanView, float> {};
    // (view, plane offset): a view's plane was moved.
    class PlaneOffsetChange : public Engine::Event<ScanView, float> {};

    // The listener side of a notification: add and remove, while raising stays with VolumeInfo.
    template <class E>
    class Listeners {
    public:
        explicit Listeners(E& event) : event_(event) {}
        Engine::ListenerToken AddListener(typename E::Listener listener) {
            return event_.AddListener(std::move(listener));
        }
        void RemoveListener(Engine::ListenerToken token) { event_.RemoveListener(token); }
        std::size_t ListenerCount() const { return event_.ListenerCount(); }

    private:
        E& event_;
    };

    static Listeners<FlipChange> onFlipChange();
    static Listeners<RotationChange> onRotationChange();
    static Listeners<PlaneOffsetChange> onPlaneOffsetChange();

    // ---- State ----

    static bool TranFlip;  // mirror flags of the transverse, coronal and sagittal views
    static bool CorFlip;
    static bool SagFlip;
    static float TranRotation;  // rotations in degrees (quarter turns x 90)
    static float CorRotation;
    static float SagRotation;
    static float TranPlaneOffset;  // plane offsets
    static float CorPlaneOffset;
    static float SagPlaneOffset;

    // The view now drawn full screen; `Volume` at start. Written by the full-screen controller.
    static ScanView CurrentView;

    // ---- Updates (called by the slice renderer) ----

    // Stores `angle` as the view's mirror flag (nothing for `Volume`), then notifies in every case.
    static void UpdateFlip(ScanView view, bool angle);
    // Slice views only (any other view: nothing, no notification). `total` false: adds `count` quarter turns
    // to the view's count, the sum reduced modulo 4 with the sign of the sum (-1 stays -1, 5 gives 1);
    // `total` true: `count` becomes the view's count as given. Then the rotation := count x 90 and notifies
    // with it.
    static void UpdateRotation(ScanView view, std::int32_t count, bool total);
    // Stores `slice` as the view's plane offset (nothing for `Volume`), then notifies in every case.
    static void UpdateSlice(ScanView view, float slice);

    // Raise the notifications (no listeners: nothing happens).
    static void FlipChanged(ScanView view, bool flip);
    static void RotationChanged(ScanView view, float slice);
    static void PlaneOffsetChanged(ScanView view, float slice);

    // ---- Getters: the full-screen view, or the given one; false or 0 for `Volume` ----

    static bool GetCurrentFlip();
    static float GetCurrentRotation();
    static float GetCurrentSlice();
    static bool GetCurrentFlip(ScanView view);
    static float GetCurrentRotation(ScanView view);
    static float GetCurrentSlice(ScanView view);
};

}  // namespace Tavrisk
