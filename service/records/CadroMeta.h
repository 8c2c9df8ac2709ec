// CadroMeta: one event in the history of a stored scan.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/DateTimeOffset.h"
#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroMetaType;
struct CadroScans;

struct CadroMeta {
    std::optional<std::string> Id;
    std::optional<std::string> ScanId;
    // The Id of its CadroMetaType.
    std::optional<std::string> TypeId;
    std::optional<std::string> Actor;
    std::optional<std::string> Acted;
    DateTimeOffset CreatedAt;
    std::shared_ptr<Tavrisk::CadroScans> Scan;
    // Its kind.
    std::shared_ptr<Tavrisk::CadroMetaType> CadroMetaType;
};

TAVRISK_JSON_RECORD(CadroMeta, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ScanId),
                    TAVRISK_JSON_MEMBER(TypeId), TAVRISK_JSON_MEMBER(Actor), TAVRISK_JSON_MEMBER(Acted),
                    TAVRISK_JSON_MEMBER(CreatedAt), TAVRISK_JSON_MEMBER(Scan),
                    TAVRISK_JSON_MEMBER(CadroMetaType))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
