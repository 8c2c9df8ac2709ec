// Api::Inflater: streaming inflate of raw deflate data (a ZIP entry's compressed bytes) with the CRC-32 of
// what comes out, so that an entry can be checked as the ZIP reader would check it.
//
// Two engines do the same work: ISA-L's inflate, several times faster than zlib's, where the build found it,
// and zlib's as the fallback. Input and output are the caller's buffers; nothing grows with the data. One
// thread at a time per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tavrisk::Api {

class Inflater {
public:
    enum class Engine { Isal, Zlib };

    // The engines this build has, the fastest first.
    static std::vector<Engine> Available();

    explicit Inflater(Engine engine = Available().front());
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    enum class Status { NeedsInput, OutputFull, Finished, Invalid };
    struct Step {
        Status status;
        std::size_t consumed;  // input bytes taken
        std::size_t produced;  // output bytes written
    };

    // Inflates from `in` into `out` until the input is used up, the output is full, or the stream ends.
    // Finished: the last block has been decoded and everything written out (crc() is then complete).
    // Invalid: the data is not a deflate stream.
    Step Inflate(const std::uint8_t* in, std::size_t inLength, std::uint8_t* out, std::size_t outLength);

    // CRC-32 (the ZIP and gzip one) of everything produced so far.
    std::uint32_t crc() const { return crc_; }

    // The same CRC-32 of `length` bytes, going on from `crc` (0 to start), by the fastest engine: for data
    // that is stored rather than deflated.
    static std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length);

private:
    struct State;
    Engine engine_;
    std::unique_ptr<State> state_;
    std::uint32_t crc_ = 0;
    bool finished_ = false;
};

}  // namespace Tavrisk::Api
