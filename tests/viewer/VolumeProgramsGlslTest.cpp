// The volume programs checked by glslangValidator for the GLSL ES 3.2 profile, every keyword variant the
// renderers can set, as the engine compiles them (no graphics context needed): a tool's verdict beside the
// driver's, which llvmpipe alone would give more leniently.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Shader.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/viewer/VolumeKeywordCombinations.h"
#include "viewer/render/VolumeShaders.h"

namespace Tavrisk {
namespace {

using Engine::Shader;
using Engine::ShaderPart;

struct Variant {
    std::string label;  // the shader, the stage and the keywords, for the failure message
    std::string stage;  // "vert" or "frag"
    std::string text;
};

// Both stages of every program without keywords, and the fragment stage of the ray caster and the slice
// program in every combination the renderers can leave on.
std::vector<Variant> AllVariants() {
    std::vector<Variant> variants;
    for (const char* name :
         {VolumeShaders::RayCast, VolumeShaders::RayIntersect, VolumeShaders::BlendVolume,
          VolumeShaders::VolumePlaceholder, VolumeShaders::OpaqueDepth, VolumeShaders::CullingDepthFront,
          VolumeShaders::CullingDepthBack, VolumeShaders::BrickRanges}) {
        const ShaderPart& part = Shader::Find(name)->part(0);
        variants.push_back({std::string(name) + " vertex", "vert", Shader::VariantSource(part.vertex, {})});
        variants.push_back(
            {std::string(name) + " fragment", "frag", Shader::VariantSource(part.fragment, {})});
    }
    for (const Testing::KeywordCombination& c : Testing::RendererKeywordCombinations()) {
        std::string label = std::string(c.shader) + " fragment with";
        for (const std::string& k : c.keywords)
            label += " " + k;
        variants.push_back(
            {label, "frag", Shader::VariantSource(Shader::Find(c.shader)->part(0).fragment, c.keywords)});
    }
    return variants;
}

// Runs the validator once over `files`; its exit status and everything it printed.
std::pair<int, std::string> Validate(const std::vector<std::string>& files) {
    std::string command = std::string(TAVRISK_GLSLANG_VALIDATOR) + " --glsl-version 320es";
    for (const std::string& f : files)
        command += " '" + f + "'";
    command += " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return {-1, "cannot run " + command};
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe.release());
    return {status, output};
}

// In shards, so that ctest runs them side by side: one validator run over each shard's variants.
constexpr std::size_t kShards = 8;

class VolumeProgramsGlslTest : public Engine::Testing::SceneFixture,
                               public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        VolumeShaders::Register();
    }
};

TEST_P(VolumeProgramsGlslTest, EveryVariantPassesTheValidatorForGlslEs32) {
    const std::vector<Variant> variants = AllVariants();
    ASSERT_EQ(variants.size(), 16u + 756u + 96u + 21u);
    const Testing::TempFolder folder;
    std::vector<std::string> files;
    std::vector<const Variant*> written;
    for (std::size_t i = GetParam(); i < variants.size(); i += kShards) {
        const std::string file = (folder / (std::to_string(i) + "." + variants[i].stage)).string();
        std::ofstream(file) << variants[i].text;
        files.push_back(file);
        written.push_back(&variants[i]);
    }
    const auto [status, output] = Validate(files);
    if (status == 0)
        return;
    // Name the variants whose file the validator complained about.
    std::string failing;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::size_t at = output.find(files[k] + "\n");
        if (at != std::string::npos && output.compare(at + files[k].size() + 1, 6, "ERROR:") == 0)
            failing += "  " + written[k]->label + "\n";
    }
    ADD_FAILURE() << "glslangValidator failed for:\n" << failing << output;
}

INSTANTIATE_TEST_SUITE_P(Shards, VolumeProgramsGlslTest, ::testing::Range<std::size_t>(0, kShards));

}  // namespace
}  // namespace Tavrisk
