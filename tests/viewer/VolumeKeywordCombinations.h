// Every keyword combination that the two volume renderers can leave on their materials, built from the
// renderers' keyword groups: each group contributes one of its states, and a combination is one state of
// every group. Shared by the checks that compile the programs, so that a new keyword or group is added in
// one place. Plain data, any thread.
#pragma once

#include <string>
#include <vector>

#include "viewer/render/VolumeShaders.h"

namespace Tavrisk::Testing {

struct KeywordCombination {
    const char* shader;                 // VolumeShaders::RayCast or VolumeShaders::RayIntersect
    std::vector<std::string> keywords;  // the keywords switched on
};

// One group: the keyword sets it can leave on (the empty set where the group can be all off).
using KeywordGroup = std::vector<std::vector<std::string>>;

// The data group with the gradient-cut keyword beside it (never with RGBA data).
inline KeywordGroup DataKeywordGroup() {
    using K = VolumeShaders;
    return {{},
            {K::GRADIENT_CUT},
            {K::RGBA_DATA},
            {K::TF_DATA},
            {K::TF_DATA, K::GRADIENT_CUT},
            {K::TF_DATA_2D},
            {K::TF_DATA_2D, K::GRADIENT_CUT}};
}

inline KeywordGroup OverlayKeywordGroup() {
    using K = VolumeShaders;
    return {{}, {K::RGBA_OVERLAY}, {K::TF_OVERLAY}};
}

// The ray caster's own groups. OVERLAY_VOIDS_CULLING keeps its state while the overlay is off, so it can
// stand beside every overlay state.
inline std::vector<KeywordGroup> RayCastOnlyKeywordGroups() {
    using K = VolumeShaders;
    return {
        {{}, {K::OVERLAY_VOIDS_CULLING}},
        {{}, {K::DEPTH_TEST}},
        {{}, {K::CULLING}, {K::INVERT_CULLING}},
        {{}, {K::LIGHT}, {K::TF_LIGHT}},
    };
}

inline std::vector<std::vector<std::string>> Product(const std::vector<KeywordGroup>& groups) {
    std::vector<std::vector<std::string>> combinations{{}};
    for (const KeywordGroup& group : groups) {
        std::vector<std::vector<std::string>> next;
        for (const auto& partial : combinations)
            for (const auto& state : group) {
                std::vector<std::string> keywords = partial;
                keywords.insert(keywords.end(), state.begin(), state.end());
                next.push_back(std::move(keywords));
            }
        combinations = std::move(next);
    }
    return combinations;
}

// The ray caster's value-table paths, which its renderer chooses only for scalar data coloured by value
// alone (no overlay, lighting or gradient): 2 x 2 x 3 x 2 x 2 x 2 = 96.
inline std::vector<KeywordGroup> ValueTableKeywordGroups() {
    using K = VolumeShaders;
    return {
        {{}, {K::TF_DATA}},
        {{}, {K::DEPTH_TEST}},
        {{}, {K::CULLING}, {K::INVERT_CULLING}},
        {{K::SAMPLE_TABLE}, {K::PREINTEGRATED}},
        {{}, {K::LEAP}},
        {{}, {K::HIDE_ZEROS}},
    };
}

// Every combination of both programs: 7 x 3 x 2 x 2 x 3 x 3 = 756 of the ray caster's general path and 96
// of its value-table paths, 7 x 3 = 21 of the slice program (which the slice renderer sets only the data
// and overlay groups of).
inline std::vector<KeywordCombination> RendererKeywordCombinations() {
    std::vector<KeywordCombination> result;
    std::vector<KeywordGroup> rayCast{DataKeywordGroup(), OverlayKeywordGroup()};
    for (KeywordGroup& group : RayCastOnlyKeywordGroups())
        rayCast.push_back(std::move(group));
    for (auto& keywords : Product(rayCast))
        result.push_back({VolumeShaders::RayCast, std::move(keywords)});
    for (auto& keywords : Product(ValueTableKeywordGroups()))
        result.push_back({VolumeShaders::RayCast, std::move(keywords)});
    for (auto& keywords : Product({DataKeywordGroup(), OverlayKeywordGroup()}))
        result.push_back({VolumeShaders::RayIntersect, std::move(keywords)});
    return result;
}

}  // namespace Tavrisk::Testing
