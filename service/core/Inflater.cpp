/*
 * Inflates raw deflate data step by step through ISA-L or zlib, chosen at construction, and maps
 * both libraries' results to one set of statuses. The library state lives on between calls, so the
 * caller moves its buffers on by the consumed and produced counts and calls Inflate again until it
 * reports Finished or Invalid. Each decoding step also brings crc_ up to date.
 */
#include "service/core/Inflater.h"

#include <zlib.h>
#if TAVRISK_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include <climits>
#include <new>
#include <stdexcept>

namespace Tavrisk::Api {

struct Inflater::State {
    // Zeroed, so zlib uses its default allocators.
    z_stream zlib{};
    // Tells the destructor whether inflateEnd is due; it stays false when ISA-L does the work.
    bool zlibOpen = false;
#if TAVRISK_HAVE_ISAL
    inflate_state isal{};
#endif
};

std::vector<Inflater::Engine> Inflater::Available() {
#if TAVRISK_HAVE_ISAL
    return {Engine::Isal, Engine::Zlib};
#else
    return {Engine::Zlib};
#endif
}

std::uint32_t Inflater::Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
#if TAVRISK_HAVE_ISAL
    return crc32_gzip_refl(crc, data, length);
#else
    return static_cast<std::uint32_t>(crc32_z(crc, data, length));
#endif
}

Inflater::Inflater(Engine engine) : engine_(engine), state_(std::make_unique<State>()) {
    if (engine_ == Engine::Isal) {
#if TAVRISK_HAVE_ISAL
        isal_inflate_init(&state_->isal);
        // Raw deflate, as a ZIP entry stores it; ISA-L keeps the gzip CRC-32 of the output as it goes.
        state_->isal.crc_flag = ISAL_GZIP_NO_HDR;
        return;
#else
        throw std::invalid_argument("This build has no ISA-L inflate.");
#endif
    }
    // A negative window size: raw deflate, no zlib header or trailer.
    if (inflateInit2(&state_->zlib, -MAX_WBITS) != Z_OK) {
        throw std::bad_alloc();
    }
    state_->zlibOpen = true;
}

Inflater::~Inflater() {
    if (state_->zlibOpen) {
        inflateEnd(&state_->zlib);
    }
}

Inflater::Step Inflater::Inflate(const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
                                 std::size_t outLength) {
    // Once the stream has ended nothing more is consumed, so bytes after it stay with the caller.
    if (finished_) {
        return {Status::Finished, 0, 0};
    }
    // Both engines count in 32 bits.
    const auto inAvail = static_cast<unsigned>(std::min<std::size_t>(inLength, UINT_MAX));
    // Longer buffers are offered in part: of 5 GiB at most 4,294,967,295 bytes are used in one
    // call, and the counts in Step tell the caller where to resume.
    const auto outAvail = static_cast<unsigned>(std::min<std::size_t>(outLength, UINT_MAX));
#if TAVRISK_HAVE_ISAL
    if (engine_ == Engine::Isal) {
        inflate_state& s = state_->isal;
        s.next_in = const_cast<std::uint8_t*>(in);
        s.avail_in = inAvail;
        s.next_out = out;
        s.avail_out = outAvail;
        const int result = isal_inflate(&s);
        const Step step{Status::NeedsInput, inAvail - s.avail_in, outAvail - s.avail_out};
        crc_ = s.crc;
        if (result < 0) {
            return {Status::Invalid, step.consumed, step.produced};
        }
        // Tested before avail_out, because the last bytes may fill the output exactly and that is
        // still the end.
        if (s.block_state == ISAL_BLOCK_FINISH) {
            finished_ = true;
            return {Status::Finished, step.consumed, step.produced};
        }
        return {s.avail_out == 0 ? Status::OutputFull : Status::NeedsInput, step.consumed, step.produced};
    }
#endif
    z_stream& z = state_->zlib;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = inAvail;
    z.next_out = out;
    z.avail_out = outAvail;
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t consumed = inAvail - z.avail_in;
    const std::size_t produced = outAvail - z.avail_out;
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, out, produced));
    if (result == Z_STREAM_END) {
        finished_ = true;
        return {Status::Finished, consumed, produced};
    }
    // Z_BUF_ERROR is not among these: it means no progress was possible with the given buffers,
    // and the status below then asks for more input or more room.
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR ||
        result == Z_STREAM_ERROR) {
        return {Status::Invalid, consumed, produced};
    }
    return {z.avail_out == 0 ? Status::OutputFull : Status::NeedsInput, consumed, produced};
}

}  // namespace Tavrisk::Api
