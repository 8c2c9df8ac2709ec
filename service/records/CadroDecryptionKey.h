// CadroDecryptionKey: the key record of a stored scan; its Id is required both ways.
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

struct CadroDecryptionKey {
    // Required: present and not null when read, never empty when written.
    std::optional<std::string> Id;
    std::optional<std::string> ScanId;
    // As in DecryptionKey.
    std::optional<std::string> Iv;
    // As in DecryptionKey.
    std::optional<std::string> Key;
    std::shared_ptr<Tavrisk::CadroScans> Scan;
};

TAVRISK_JSON_RECORD(CadroDecryptionKey, TAVRISK_JSON_MEMBER(Id, ::Tavrisk::JsonBinding::Rule::Required),
                    TAVRISK_JSON_MEMBER(ScanId), TAVRISK_JSON_MEMBER(Iv), TAVRISK_JSON_MEMBER(Key),
                    TAVRISK_JSON_MEMBER(Scan))

}  // namespace Tavrisk

#include "service/records/StoredEntities.h"
