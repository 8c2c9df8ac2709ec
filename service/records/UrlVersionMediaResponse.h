// UrlVersionMediaResponse: the answer about a language pack: a code, a message and the pack's address.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"
#include "service/records/UrlVersion.h"

namespace Tavrisk {

struct UrlVersionMediaResponse {
    std::int32_t Code = 0;
    std::optional<std::string> Message;
    std::shared_ptr<::Tavrisk::UrlVersion> Data;
};

TAVRISK_JSON_RECORD(UrlVersionMediaResponse, TAVRISK_JSON_MEMBER(Code), TAVRISK_JSON_MEMBER(Message),
                    TAVRISK_JSON_MEMBER(Data))

}  // namespace Tavrisk
