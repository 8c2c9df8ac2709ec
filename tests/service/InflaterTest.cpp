/*
 * Checks the streaming raw-deflate decoder against zlib, which is the reference for both the
 * compressed input and the CRC. Sample builds repeatable data, Deflate compresses it, and Feed
 * drives one Inflater through it in chosen piece sizes and returns the bytes with the last status.
 * The parameterised cases run once for each engine that Inflater::Available() reports, while the
 * CRC case at the end needs no inflater object.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "service/core/Inflater.h"

using Tavrisk::Api::Inflater;

namespace {

// Raw deflate of `data` (no zlib header), as a ZIP entry stores it.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below can end the
    // stream; resize then trims the buffer to total_out.
    std::vector<std::uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text that compresses, with enough variety to need several blocks.
std::vector<std::uint8_t> Sample(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        // The fixed seed and wrapping unsigned arithmetic give the same bytes on every run. The
        // letter base shifts by 0, 1 or 2 from one 4096-byte stretch to the next, so values stay
        // within 'a' to 'i' (at most 6 + 2 above 'a').
        state = state * 1103515245u + 12345u;
        data[i] = static_cast<std::uint8_t>('a' + (state >> 16) % 7 + (i / 4096) % 3);
    }
    return data;
}

struct Outcome {
    std::vector<std::uint8_t> out;
    Inflater::Status last;
};

// Feeds `in` in pieces of `inPiece` bytes and takes the output in pieces of `outPiece`, as the unpacking
// does.
Outcome Feed(Inflater& inflater, const std::vector<std::uint8_t>& in, std::size_t inPiece,
             std::size_t outPiece) {
    Outcome outcome{{}, Inflater::Status::NeedsInput};
    std::vector<std::uint8_t> buffer(outPiece);
    std::size_t at = 0;
    // The bound ends a run whose engine makes no progress. Taking 300,000 bytes one at a time
    // needs roughly 300,000 passes, well below it.
    for (int guard = 0; guard < 1'000'000; ++guard) {
        // Once the input is used up this is 0, and the loop goes on so that output still held
        // inside the inflater can be drained.
        const std::size_t length = std::min(inPiece, in.size() - at);
        const Inflater::Step step = inflater.Inflate(in.data() + at, length, buffer.data(), buffer.size());
        at += step.consumed;
        outcome.out.insert(outcome.out.end(), buffer.begin(),
                           buffer.begin() + static_cast<long>(step.produced));
        outcome.last = step.status;
        if (step.status == Inflater::Status::Finished || step.status == Inflater::Status::Invalid)
            break;
        if (step.status == Inflater::Status::NeedsInput && at == in.size() && step.produced == 0)
            break;  // the stream ends early
    }
    return outcome;
}

class InflaterTest : public ::testing::TestWithParam<Inflater::Engine> {};

TEST_P(InflaterTest, InflatesInAnyPiecesWithTheZipCrc) {
    const std::vector<std::uint8_t> data = Sample(300'000);
    const std::vector<std::uint8_t> deflated = Deflate(data);
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
    struct Pieces {
        std::size_t in, out;
    };
    for (const Pieces pieces :
         {Pieces{1 << 20, 1 << 20}, Pieces{7, 1000}, Pieces{4096, 1}, Pieces{1, 65536}}) {
        SCOPED_TRACE(std::to_string(pieces.in) + " in, " + std::to_string(pieces.out) + " out");
        Inflater inflater(GetParam());
        const Outcome outcome = Feed(inflater, deflated, pieces.in, pieces.out);
        EXPECT_EQ(outcome.last, Inflater::Status::Finished);
        EXPECT_EQ(outcome.out, data);
        EXPECT_EQ(inflater.crc(), crc);
    }
}

TEST_P(InflaterTest, AnEmptyStreamFinishesWithTheCrcOfNothing) {
    Inflater inflater(GetParam());
    const Outcome outcome = Feed(inflater, Deflate({}), 64, 64);
    EXPECT_EQ(outcome.last, Inflater::Status::Finished);
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_EQ(inflater.crc(), 0u);
}

TEST_P(InflaterTest, DamagedAndTruncatedStreamsNeverFinish) {
    const std::vector<std::uint8_t> deflated = Deflate(Sample(100'000));
    // Block type 3 does not exist.
    std::vector<std::uint8_t> invalid = deflated;
    // 0x07 is binary 111: the lowest bit marks the final block and the next two hold type 3.
    invalid[0] = 0x07;
    Inflater first(GetParam());
    EXPECT_EQ(Feed(first, invalid, 4096, 4096).last, Inflater::Status::Invalid);
    // The first half lacks the end of the final block, so the engine has to ask for more input
    // rather than finish.
    const std::vector<std::uint8_t> truncated(deflated.begin(),
                                              deflated.begin() + static_cast<long>(deflated.size() / 2));
    Inflater second(GetParam());
    EXPECT_EQ(Feed(second, truncated, 4096, 4096).last, Inflater::Status::NeedsInput);
}

// The CRC of stored data, in any pieces, is the one the engines keep of what they inflate.
TEST(InflaterCrcTest, Crc32InPiecesIsTheZipCrc) {
    const std::vector<std::uint8_t> data = Sample(100'003);
    EXPECT_EQ(Inflater::Crc32(0, data.data(), 0), 0u);
    EXPECT_EQ(Inflater::Crc32(0, data.data(), 1), static_cast<std::uint32_t>(crc32_z(0, data.data(), 1)));
    std::uint32_t pieces = 0;
    // 100,003 bytes make 24 pieces of 4097 and a last one of 1675; each result seeds the next
    // call.
    for (std::size_t at = 0; at < data.size(); at += 4097)
        pieces = Inflater::Crc32(pieces, data.data() + at, std::min<std::size_t>(4097, data.size() - at));
    EXPECT_EQ(pieces, static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size())));
}

INSTANTIATE_TEST_SUITE_P(Engines, InflaterTest, ::testing::ValuesIn(Inflater::Available()),
                         [](const auto& info) {
                             return info.param == Inflater::Engine::Isal ? "Isal" : "Zlib";
                         });

}  // namespace
