// CadroScan: one scan in the cloud store, as the scan listings and the scan information carry it.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/DateTime.h"
#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroScan {
    // The scan belongs to the signed-in user.
    bool Own = false;
    // Lifetime of the cloud copy, in the service's text form.
    std::optional<std::string> LifeDuration;
    std::optional<DateTimeOffset> UpdatedAt;
    // Without an offset: "Z" reads as UTC, an offset as local time, neither as no zone.
    DateTime Expires;
    std::optional<std::string> OwnerEmail;
    // The scanId of the other scan-store calls; also names the download folder and package.
    std::optional<std::string> Id;
    // In bytes.
    std::int64_t Size = 0;
    std::optional<std::string> FileName;
    std::optional<std::string> Fingerprint;
    std::optional<std::string> Nickname;
    // One of the texts of Api::CadroScanStatus.
    std::optional<std::string> Status;
    // Kind of scan data; "vxl" for a VXL volume.
    std::optional<std::string> FileMeta;
    // Upload time.
    DateTimeOffset CreatedAt;
};

TAVRISK_JSON_RECORD(CadroScan, TAVRISK_JSON_MEMBER(Own), TAVRISK_JSON_MEMBER(LifeDuration),
                    TAVRISK_JSON_MEMBER(UpdatedAt), TAVRISK_JSON_MEMBER(Expires),
                    TAVRISK_JSON_MEMBER(OwnerEmail), TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(Size),
                    TAVRISK_JSON_MEMBER(FileName), TAVRISK_JSON_MEMBER(Fingerprint),
                    TAVRISK_JSON_MEMBER(Nickname), TAVRISK_JSON_MEMBER(Status), TAVRISK_JSON_MEMBER(FileMeta),
                    TAVRISK_JSON_MEMBER(CreatedAt))

}  // namespace Tavrisk
