// Parsing the headers of a CT-like series of 300 slices of 512 x 512 (16-bit, about 150 MiB), beside DCMTK's
// dcmdump reading the same files in one run (-M: long values such as the pixel data are not loaded, as the
// parser does not read them either). The series is written once, before the first run. Goal: the parser at
// least twice as fast as dcmdump.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "support/DicomFileMaker.h"
#include "viewer/data/DICOM.h"

namespace {

namespace fs = std::filesystem;
using Tavrisk::DICOM;
using Tavrisk::Support::DicomFileMaker;

constexpr int kSlices = 300;
constexpr int kSide = 512;

struct Series {
    fs::path folder;
    std::vector<fs::path> files;

    Series() {
        std::string pattern = (fs::temp_directory_path() / "dicom-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        // Slices 106 to 405 of a 512^3 head phantom, each with its position and numbers.
        DicomFileMaker::PhantomOptions options;
        options.size = kSide;
        for (int z = 0; z < kSlices; ++z) {
            const fs::path file = folder / ("slice" + std::to_string(z) + ".dcm");
            DicomFileMaker::Write(file, DicomFileMaker::PhantomSlice(options, (kSide - kSlices) / 2 + z)
                                            .Part10(DicomFileMaker::Encoding::ExplicitLittle));
            files.push_back(file);
        }
    }
    ~Series() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Series& TheSeries() {
    static Series series;
    return series;
}

void BM_ParseSeries(benchmark::State& state) {
    const Series& series = TheSeries();
    std::size_t elements = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const fs::path& file : series.files) {
            const auto map = DICOM::getElementsOfFile(file.string(), false);
            if (!map || !map->contains("PixelDataAt"))
                throw std::runtime_error("a slice did not parse");
            elements += map->size();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(elements);
    state.counters["slices"] = kSlices;
    state.counters["slices/s"] = benchmark::Counter(kSlices, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Dcmdump(benchmark::State& state) {
    const Series& series = TheSeries();
    std::string command = "dcmdump -q -M";
    for (const fs::path& file : series.files)
        command += " '" + file.string() + "'";
    command += " > /dev/null";
    for (auto _ : state)
        state.SetIterationTime(Bench::Tool({"sh", "-c", command}).seconds);
    state.counters["slices"] = kSlices;
    state.counters["slices/s"] = benchmark::Counter(kSlices, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ParseSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Dcmdump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
