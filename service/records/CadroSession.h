// CadroSession: a session that a stored scan is open in.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h), one of the stored entities,
// which name each other in cycles: nested records are shared pointers, and the header includes the whole
// group (StoredEntities.h) after it. Not synchronised: use one object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct CadroScans;

struct CadroSession {
    std::optional<std::string> Id;
    std::optional<std::string> ScanId;
    std::optional<std::string> SessionId;
    std::shared_ptr<Tavrisk::CadroScans> Scan;
};

TAVRISK_JSON_RECORD(CadroSession, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(ScanId),
                    TAVRISK_JSON_MEMBER(SessionId), TAVRISK_JSON_MEMBER(Scan))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
