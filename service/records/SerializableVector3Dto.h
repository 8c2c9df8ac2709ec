// SerializableVector3Dto: a 3D vector of an AnatomySessionDto; every member is always written.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <cstdint>

#include "service/records/JsonBinding.h"

namespace Tavrisk {

struct SerializableVector3Dto {
    std::int64_t Id = 0;
    float X = 0;
    float Y = 0;
    float Z = 0;
};

TAVRISK_JSON_RECORD(SerializableVector3Dto, TAVRISK_JSON_MEMBER(Id), TAVRISK_JSON_MEMBER(X),
                    TAVRISK_JSON_MEMBER(Y), TAVRISK_JSON_MEMBER(Z))

}  // namespace Tavrisk
