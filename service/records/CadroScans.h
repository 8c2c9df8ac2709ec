// CadroScans: a stored scan with its key, public and global copies, session, sharing and events.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct BrenmoorUser;
struct CadroDecryptionKey;
struct CadroGlobal;
struct CadroMeta;
struct CadroPublic;
struct CadroSession;
struct CadroSharedWith;

struct CadroScans {
    std::optional<std::string> Id;
    std::optional<std::string> UserId;
    std::optional<std::string> FileMeta;
    std::optional<std::string> FileName;
    std::optional<std::string> Fingerprint;
    std::optional<std::string> Nickname;
    // One of the texts of CadroScanStatus.
    std::optional<std::string> Status;
    // As in CadroScan.
    std::optional<std::string> LifeDuration;
    std::optional<std::string> IpAddress;
    // Result of the virus check, when there is one.
    std::optional<bool> IsInfected;
    // Key of the scan's object in the storage.
    std::optional<std::string> S3Key;
    // Size in bytes.
    std::int64_t Size = 0;
    DateTimeOffset CreatedAt;
    std::optional<DateTimeOffset> UpdatedAt;
    std::shared_ptr<Tavrisk::BrenmoorUser> User;
    std::shared_ptr<Tavrisk::CadroPublic> CadroPublic;
    // The key record of the scan.
    std::shared_ptr<Tavrisk::CadroDecryptionKey> CadroDecryptionKey;
    std::shared_ptr<Tavrisk::CadroGlobal> CadroGlobal;
    std::shared_ptr<Tavrisk::CadroSession> CadroSession;
    std::optional<std::vector<std::shared_ptr<Tavrisk::CadroSharedWith>>> CadroSharedWiths;
    std::optional<std::vector<std::shared_ptr<Tavrisk::CadroMeta>>> CadroMetas;
};

TAVRISK_JSON_RECORD(CadroScans, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(UserId),
                    TAVRISK_JSON_MEMBER(FileMeta), TAVRISK_JSON_MEMBER(FileName),
                    TAVRISK_JSON_MEMBER(Fingerprint), TAVRISK_JSON_MEMBER(Nickname),
                    TAVRISK_JSON_MEMBER(Status), TAVRISK_JSON_MEMBER(LifeDuration),
                    TAVRISK_JSON_MEMBER(IpAddress), TAVRISK_JSON_MEMBER(IsInfected),
                    TAVRISK_JSON_MEMBER(S3Key), TAVRISK_JSON_MEMBER(Size), TAVRISK_JSON_MEMBER(CreatedAt),
                    TAVRISK_JSON_MEMBER(UpdatedAt), TAVRISK_JSON_MEMBER(User),
                    TAVRISK_JSON_MEMBER(CadroPublic), TAVRISK_JSON_MEMBER(CadroDecryptionKey),
                    TAVRISK_JSON_MEMBER(CadroGlobal), TAVRISK_JSON_MEMBER(CadroSession),
                    TAVRISK_JSON_MEMBER(CadroSharedWiths), TAVRISK_JSON_MEMBER(CadroMetas))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
