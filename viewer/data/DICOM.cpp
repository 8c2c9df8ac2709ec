#include "viewer/data/DICOM.h"

#include "engine/core/StaticState.h"

namespace Tavrisk {

// Constant-initialised, so that no other file's start-up code can see it unmade.
constinit DICOM::DcmInfo DICOM::info{};

namespace {

// Tests start each case from an empty description, as a fresh process would.
[[maybe_unused]] const bool kInfoResetRegistered = [] {
    Engine::StaticState::Register([] { DICOM::info = DICOM::DcmInfo{}; });
    return true;
}();

}  // namespace

DICOM::ScanOrientation DICOM::getScanOrientation() {
    return info.ScanOrientation;
}

std::optional<std::array<std::int32_t, 9>> DICOM::getScanPlaneNormals() {
    switch (info.ScanOrientation) {
        case ScanOrientation::Sagtial:
            return std::array<std::int32_t, 9>{0, 1, 0, 0, 0, 1, 1, 0, 0};
        case ScanOrientation::Coronal:
            return std::array<std::int32_t, 9>{0, 1, 0, 1, 0, 0, 0, 0, 1};
        default:
            return std::nullopt;
    }
}

}  // namespace Tavrisk
