// AnatomySessionDto: a saved anatomy-viewer session: hidden objects, rotation and camera.
//
// A plain service record bound to JSON by its table below (see JsonBinding.h). Not synchronised: use one
// object from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/records/JsonBinding.h"
#include "service/records/SerializableVector3Dto.h"

namespace Tavrisk {

struct AnatomySessionDto {
    std::optional<std::string> Code;
    std::optional<std::vector<std::optional<std::string>>> HiddenObjects;
    std::shared_ptr<::Tavrisk::SerializableVector3Dto> ObjectRotation;
    float CameraDistance = 0;
    std::shared_ptr<::Tavrisk::SerializableVector3Dto> CameraPanned;
    bool IsFemale = false;
};

TAVRISK_JSON_RECORD(AnatomySessionDto, TAVRISK_JSON_MEMBER(Code), TAVRISK_JSON_MEMBER(HiddenObjects),
                    TAVRISK_JSON_MEMBER(ObjectRotation), TAVRISK_JSON_MEMBER(CameraDistance),
                    TAVRISK_JSON_MEMBER(CameraPanned), TAVRISK_JSON_MEMBER(IsFemale))

}  // namespace Tavrisk
