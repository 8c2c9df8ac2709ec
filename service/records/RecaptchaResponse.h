// RecaptchaResponse: the captcha check's answer.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct RecaptchaResponse {
    bool Success = false;
    std::optional<std::string> Challenge_ts;
    std::optional<std::string> Hostname;
};

TAVRISK_JSON_RECORD(RecaptchaResponse, TAVRISK_JSON_KEYED(Success, "success"),
                    TAVRISK_JSON_KEYED(Challenge_ts, "challenge_ts"),
                    TAVRISK_JSON_KEYED(Hostname, "hostname"))

}  // namespace Tavrisk
