// libFuzzer target of the VXL reader: each input is written as a scan file and read by VXL2Volume, as the
// loader reads a downloaded scan. Seeds: phantom scans from PhantomScan and PhantomShapes, and headers that
// sit on the reader's limits. With TAVRISK_FUZZ_SEEDS naming a folder, the target writes its seeds there and
// ends. The texture is uploaded through the engine's graphics context (llvmpipe), whose driver keeps
// allocations across inputs: leaks are checked once at exit rather than after every input, which would
// scan the driver's heap each time and slow the run tenfold.
// fuzz flags: -detect_leaks=0
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/ScratchFolder.h"
#include "support/PhantomScan.h"
#include "support/PhantomShapes.h"
#include "viewer/volume/VXL2Volume.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::PhantomScan;
using Tavrisk::Support::PhantomShapes;

class Host : public Engine::Component {};

std::vector<std::vector<std::uint8_t>> Seeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    PhantomScan::Options small;
    small.nx = 4;
    small.ny = 3;
    small.nz = 2;
    seeds.push_back(PhantomScan::Bytes(small));
    small.noise = true;
    small.dx = 0.5f;
    small.dz = 2.5f;
    seeds.push_back(PhantomScan::Bytes(small));
    for (PhantomShapes::Kind kind :
         {PhantomShapes::Kind::Sphere, PhantomShapes::Kind::Ramp, PhantomShapes::Kind::Head})
        seeds.push_back(PhantomShapes::Bytes(kind, 8));
    // A header alone, counts of 2048 and 2049, a negative count.
    std::vector<std::uint8_t> header(seeds[0].begin(), seeds[0].begin() + Tavrisk::VXL2Volume::HeaderSize);
    seeds.push_back(header);
    for (std::uint16_t count : {std::uint16_t{2048}, std::uint16_t{2049}, std::uint16_t{0xFFFD}}) {
        std::vector<std::uint8_t> edge = seeds[0];
        edge[17] = static_cast<std::uint8_t>(count & 0xFF);
        edge[18] = static_cast<std::uint8_t>(count >> 8);
        seeds.push_back(edge);
    }
    return seeds;
}

struct Reader {
    Engine::Scene scene;
    Engine::Handle<Host> host;
    Tavrisk::Fuzz::ScratchFolder scratch;

    Reader() {
        host = scene.CreateObject("Loader")->AddComponent<Host>();
        scene.Begin();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tavrisk::Fuzz::WriteSeedsIfAsked(Seeds());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Reader reader;
    static Engine::Log::Quiet quiet;
    const fs::path file = reader.scratch.Write("scan.vxl", {data, size});
    Tavrisk::VXL2Volume vxl;
    Tavrisk::Ref<bool> completed;
    Tavrisk::Ref<int> returned;
    reader.host->StartRoutine(vxl.LoadFile(file.string(), Tavrisk::VolumeTextureFormat::Native, nullptr,
                                           Tavrisk::PlanarConfiguration::Native, completed, returned));
    // The read ends within the call, whatever the bytes, with 0 or 1; a texture only with 1.
    if (!completed.value || (returned.value != 0 && returned.value != 1) ||
        (returned.value == 1) != static_cast<bool>(vxl.Volume.texture))
        std::abort();
    return 0;
}
