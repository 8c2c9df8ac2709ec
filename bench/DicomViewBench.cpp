// `tavrisk view` of a DICOM series end to end, beside pydicom reading the same pixels into a volume, and the
// peak memory of `tavrisk view` on a small file that claims a gigabyte of pixel data beside a valid 8 x 8
// file.
//
// The series is a CT-like one of 300 slices of 512 x 512 (16-bit), written once before the first run.
// pydicom's run reads every file of the folder, orders the slices by position, applies each one's rescale
// and stacks them into one float volume (numpy), which is what the viewer's load does before it draws.
// Goals: `tavrisk view` of the series at most 1.0 times pydicom's time (time_per_pydicom, medians of
// interleaved rounds); the claim's peak at most 2 times the 8 x 8 file's (peak_per_valid).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "support/DicomFileMaker.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::Support::DicomFileMaker;

constexpr int kSlices = 300;
constexpr int kSide = 512;

const char* kPydicomVolume = R"(
import sys, os, numpy, pydicom
folder = sys.argv[1]
slices = []
for name in os.listdir(folder):
    if not name.endswith('.dcm'):
        continue
    ds = pydicom.dcmread(os.path.join(folder, name))
    slices.append(ds)
slices.sort(key=lambda ds: float(ds.ImagePositionPatient[2]))
volume = numpy.empty((len(slices), slices[0].Rows, slices[0].Columns), dtype=numpy.float32)
for z, ds in enumerate(slices):
    volume[z] = ds.pixel_array * float(getattr(ds, 'RescaleSlope', 1)) + float(getattr(ds, 'RescaleIntercept', 0))
print(volume.shape, float(volume.min()), float(volume.max()))
)";

struct Fixture {
    fs::path folder, series, claim, valid, script;
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "dicom-view-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        series = folder / "series";
        fs::create_directories(series);
        DicomFileMaker::PhantomOptions options;
        options.size = kSide;
        for (int z = 0; z < kSlices; ++z)
            DicomFileMaker::Write(series / ("slice" + std::to_string(z) + ".dcm"),
                                  DicomFileMaker::PhantomSlice(options, (kSide - kSlices) / 2 + z)
                                      .Part10(DicomFileMaker::Encoding::ExplicitLittle));
        // A header that claims 1 GiB of 16-bit pixel data in 64 x 64 frames, and a valid 8 x 8 file.
        auto header = [](int side) {
            DicomFileMaker m;
            m.Text(0x0008, 0x0060, "CS", "CT")
                .US(0x0028, 0x0002, {1})
                .Text(0x0028, 0x0004, "CS", "MONOCHROME2")
                .US(0x0028, 0x0010, {static_cast<std::uint16_t>(side)})
                .US(0x0028, 0x0011, {static_cast<std::uint16_t>(side)})
                .US(0x0028, 0x0100, {16})
                .US(0x0028, 0x0101, {16})
                .US(0x0028, 0x0103, {1});
            return m;
        };
        fs::create_directories(folder / "claim");
        fs::create_directories(folder / "valid");
        claim = folder / "claim" / "claim.dcm";
        valid = folder / "valid" / "valid.dcm";
        DicomFileMaker::Write(claim, header(64)
                                         .Header(0x7FE0, 0x0010, "OW", 1u << 30)
                                         .Raw(std::vector<std::uint8_t>(64, 0))
                                         .Part10(DicomFileMaker::Encoding::ExplicitLittle));
        std::vector<std::uint8_t> pixels(128);
        for (std::size_t i = 0; i < pixels.size(); i += 2)
            pixels[i] = static_cast<std::uint8_t>(i);
        DicomFileMaker::Write(
            valid,
            header(8).Bytes(0x7FE0, 0x0010, "OW", pixels).Part10(DicomFileMaker::Encoding::ExplicitLittle));
        script = folder / "volume.py";
        std::ofstream(script) << kPydicomVolume;
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

fs::path Tavrisk() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tavrisk";
}

double gValidPeak = 0;

// The command's time and peak. A refusal (exit 1: the claim) counts; a command that did not run does not.
Bench::Run View(const fs::path& executable, const fs::path& file, const fs::path& out) {
    return Bench::Tool({"sh", "-c", "\"$0\" view \"$1\" --out \"$2\" > /dev/null 2>&1; [ $? -le 1 ]",
                        executable.string(), file.string(), out.string()});
}
Bench::Run View(const fs::path& file, const fs::path& out) {
    return View(Tavrisk(), file, out);
}

using Bench::Median;

// Round by round in one run, so that a change of the machine's load falls on both sides alike: pydicom,
// then `tavrisk view`, then (when TAVRISK_VIEW_BEFORE names another build's executable) that one too.
// The iteration's time is tavrisk's median; the ratios are of medians.
void BM_TavriskViewSeriesAgainstPydicom(benchmark::State& state) {
    const Fixture& f = TheFixture();
    if (!fs::exists(Tavrisk())) {
        state.SkipWithError("no tavrisk executable beside the bench");
        return;
    }
    const char* before = std::getenv("TAVRISK_VIEW_BEFORE");
    std::vector<double> pydicom, ours, theirs;
    double peak = 0, peakBefore = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            pydicom.push_back(
                Bench::Tool({"/usr/bin/python3", f.script.string(), f.series.string()}).seconds);
            const Bench::Run run = View(f.series / "slice0.dcm", f.folder / "views");
            ours.push_back(run.seconds);
            peak = std::max(peak, run.peakMiB);
            if (before) {
                const Bench::Run old = View(before, f.series / "slice0.dcm", f.folder / "views-before");
                theirs.push_back(old.seconds);
                peakBefore = std::max(peakBefore, old.peakMiB);
            }
        }
        state.SetIterationTime(Median(ours));
    }
    if (!fs::exists(f.folder / "views" / "volume.png"))
        state.SkipWithError("the series did not load");
    state.counters["pydicom_ms"] = 1000 * Median(pydicom);
    state.counters["view_ms"] = 1000 * Median(ours);
    state.counters["peak_MiB"] = peak;
    state.counters["time_per_pydicom"] = Median(ours) / Median(pydicom);
    if (before) {
        state.counters["before_ms"] = 1000 * Median(theirs);
        state.counters["before_peak_MiB"] = peakBefore;
        state.counters["before_per_pydicom"] = Median(theirs) / Median(pydicom);
    }
}

// Views `file` once an iteration; gives the highest peak.
double ViewPeak(benchmark::State& state, const fs::path& file, const fs::path& views) {
    double peak = 0;
    for (auto _ : state) {
        const Bench::Run run = View(file, views);
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    return peak;
}

void BM_TavriskViewValid8x8(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const double peak = ViewPeak(state, f.valid, f.folder / "views-valid");
    gValidPeak = peak;
    state.counters["peak_MiB"] = peak;
}

void BM_TavriskViewClaimOf1GiB(benchmark::State& state) {
    const Fixture& f = TheFixture();
    const double peak = ViewPeak(state, f.claim, f.folder / "views-claim");
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(f.claim));
    state.counters["peak_MiB"] = peak;
    if (gValidPeak > 0)
        state.counters["peak_per_valid"] = peak / gValidPeak;
}

BENCHMARK(BM_TavriskViewSeriesAgainstPydicom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TavriskViewValid8x8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TavriskViewClaimOf1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
