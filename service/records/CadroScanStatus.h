// CadroScanStatus: the states of a scan in the cloud store. The records carry the state as text (CadroScan's
// Status); each member's text, which EnumHelper::ToEnumString returns, is that text, equal to its name.
//
// Constants only: any thread may use them.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/EnumHelper.h"

namespace Tavrisk::Api {

enum class CadroScanStatus : std::int32_t {
    UPLOADED = 0,
    EXPIRED = 1,
    MOVING = 2,
    DELETED = 3,
    UPLOADING = 4,
    FAILED = 5,
};

inline constexpr EnumHelper::Member<CadroScanStatus> kCadroScanStatusTexts[] = {
    {CadroScanStatus::UPLOADED, "UPLOADED", "UPLOADED"},    {CadroScanStatus::EXPIRED, "EXPIRED", "EXPIRED"},
    {CadroScanStatus::MOVING, "MOVING", "MOVING"},          {CadroScanStatus::DELETED, "DELETED", "DELETED"},
    {CadroScanStatus::UPLOADING, "UPLOADING", "UPLOADING"}, {CadroScanStatus::FAILED, "FAILED", "FAILED"},
};

// Found by argument-dependent lookup from EnumHelper.
constexpr std::span<const EnumHelper::Member<CadroScanStatus>> EnumMembers(CadroScanStatus) {
    return kCadroScanStatusTexts;
}

}  // namespace Tavrisk::Api
