#include "service/records/JsonBinding.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <istream>
#include <iterator>
#include <streambuf>

namespace Tavrisk {

namespace {

bool IsIdentifier(std::string_view key) {
    if (key.empty()) {
        return false;
    }
    for (const char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

std::string DepthMessage() {
    return "The nesting of JSON objects and arrays exceeds the limit of " +
           std::to_string(JsonBinding::MaxDepth) + ".";
}

}  // namespace

JsonBindingException::JsonBindingException(const std::string& reason, std::string path)
    : std::runtime_error(path.empty() ? reason : reason + " Path '" + path + "'."),
      path_(std::make_shared<const std::string>(std::move(path))) {
}

namespace JsonBinding {

namespace Detail {

void Context::PushIndex(std::size_t index) {
    path_.push_back("[" + std::to_string(index) + "]");
}

void Context::Enter() {
    if (++depth_ > MaxDepth) {
        Fail(DepthMessage());
    }
}

void Context::Fail(const std::string& reason) const {
    std::string path;
    for (const std::string& segment : path_) {
        if (!segment.empty() && segment.front() == '[') {
            path += segment;
        } else if (IsIdentifier(segment)) {
            path += (path.empty() ? "" : ".") + segment;
        } else {
            path += "['" + segment + "']";
        }
    }
    throw JsonBindingException(reason, std::move(path));
}

bool Context::IsWriting(const void* record) const {
    for (const void* r : writing_) {
        if (r == record) {
            return true;
        }
    }
    return false;
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

const char* KindOf(const Value& json) {
    switch (json.type()) {
        case Value::value_t::null:
            return "null";
        case Value::value_t::object:
            return "an object";
        case Value::value_t::array:
            return "an array";
        case Value::value_t::string:
            return "a string";
        case Value::value_t::boolean:
            return "a bool";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
            return "an integer";
        case Value::value_t::number_float:
            return "a number with a fraction or exponent";
        default:
            return "an unsupported value";
    }
}

void CheckDepth(const Value& json, Context& ctx) {
    if (json.is_object()) {
        ctx.Enter();
        for (const auto& [key, value] : json.items()) {
            if (value.is_structured()) {
                ctx.Push(key);
                CheckDepth(value, ctx);
                ctx.Pop();
            }
        }
        ctx.Leave();
    } else if (json.is_array()) {
        ctx.Enter();
        for (std::size_t i = 0; i < json.size(); ++i) {
            if (json[i].is_structured()) {
                ctx.PushIndex(i);
                CheckDepth(json[i], ctx);
                ctx.Pop();
            }
        }
        ctx.Leave();
    }
}

void ReadInteger(const Value& json, std::int64_t min, std::int64_t max, std::int64_t& out, Context& ctx) {
    if (json.is_number_unsigned()) {
        const auto v = json.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(max)) {
            ctx.Fail("The integer " + std::to_string(v) + " is out of range.");
        }
        out = static_cast<std::int64_t>(v);
    } else if (json.is_number_integer()) {
        const auto v = json.get<std::int64_t>();
        if (v < min || v > max) {
            ctx.Fail("The integer " + std::to_string(v) + " is out of range.");
        }
        out = v;
    } else {
        // A fraction is never cut off, and a number too large for 64 bits arrives here as a float.
        ctx.Fail(std::string("Expected an integer, found ") + KindOf(json) + ".");
    }
}

void ReadUnsigned(const Value& json, std::uint64_t max, std::uint64_t& out, Context& ctx) {
    if (json.is_number_unsigned()) {
        out = json.get<std::uint64_t>();
    } else if (json.is_number_integer()) {
        ctx.Fail("The integer " + std::to_string(json.get<std::int64_t>()) + " is out of range.");
    } else {
        ctx.Fail(std::string("Expected an integer, found ") + KindOf(json) + ".");
    }
    if (out > max) {
        ctx.Fail("The integer " + std::to_string(out) + " is out of range.");
    }
}

float ReadFloat(const Value& json, Context& ctx) {
    if (!json.is_number()) {
        ctx.Fail(std::string("Expected a JSON number, found ") + KindOf(json) + ".");
    }
    const double v = json.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.Fail("The number is out of the range of a 32-bit float.");
    }
    return static_cast<float>(v);
}

Value WriteFloat(float value, Context& ctx) {
    if (!std::isfinite(value)) {
        ctx.Fail("A float that is not finite has no JSON form.");
    }
    // The shortest text that reads back as the same float (0.1f is written 0.1, not 0.10000000149011612).
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return Value(std::strtod(std::string(buffer, result.ptr).c_str(), nullptr));
}

Value WriteDouble(double value, Context& ctx) {
    if (!std::isfinite(value)) {
        ctx.Fail("A number that is not finite has no JSON form.");
    }
    return Value(value);
}

namespace {
thread_local std::vector<std::pair<const void*, const void*>> comparing;
}

bool BeginComparing(const void* a, const void* b) {
    for (const auto& pair : comparing) {
        if (pair.first == a && pair.second == b) {
            return false;
        }
    }
    comparing.emplace_back(a, b);
    return true;
}

void EndComparing() {
    comparing.pop_back();
}

}  // namespace Detail

namespace {

// Texts decoded before the library's parser sees them (by PieceReader), with the position of each among the
// texts of the JSON text (keys and values, counted from 0); the parser is handed "" in their place.
using TakenTexts = std::deque<std::pair<std::size_t, std::string>>;

// Builds the value as the library's own parser does, with four differences: the texts move out of the lexer
// rather than being copied, a text decoded beforehand takes the place of the "" the parser read for it, an
// object's members are gathered first and placed once it closes, and nesting deeper than MaxDepth is refused
// as it starts. The members wait because the object's own list keeps its keys const: each time it grows, its
// members would be copied (a long text with them), not moved.
class ValueBuilder : public nlohmann::json_sax<Value> {
public:
    explicit ValueBuilder(TakenTexts* taken = nullptr) : taken_(taken) {}
    Value Take() { return std::move(root_); }

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t&) override { return Add(value); }
    bool string(string_t& value) override { return Add(Text(value)); }
    bool binary(binary_t& value) override { return Add(std::move(value)); }
    bool start_object(std::size_t) override { return Open(Value::value_t::object); }
    bool key(string_t& key) override {
        key_ = Text(key);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Value::value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw JsonBindingException(e.what(), "");
    }

private:
    // An open array or object; a value placed in it stays where it is until it closes.
    struct Container {
        Value* value = nullptr;
        std::vector<std::pair<string_t, Value>> members;
    };

    string_t Text(string_t& lexed) {
        const std::size_t index = texts_++;
        if (taken_ != nullptr && !taken_->empty() && taken_->front().first == index) {
            string_t text = std::move(taken_->front().second);
            taken_->pop_front();
            return text;
        }
        return std::move(lexed);
    }

    template <class V>
    Value* Place(V&& value) {
        if (open_.empty()) {
            root_ = Value(std::forward<V>(value));
            return &root_;
        }
        Container& parent = open_.back();
        if (parent.value->is_array()) {
            auto& items = parent.value->get_ref<Value::array_t&>();
            items.emplace_back(std::forward<V>(value));
            return &items.back();
        }
        parent.members.emplace_back(std::move(key_), Value(std::forward<V>(value)));
        return &parent.members.back().second;
    }
    template <class V>
    bool Add(V&& value) {
        Place(std::forward<V>(value));
        return true;
    }
    bool Open(Value::value_t type) {
        if (open_.size() >= static_cast<std::size_t>(MaxDepth)) {
            throw JsonBindingException(DepthMessage(), "");
        }
        Value* placed = Place(type);
        open_.push_back(Container{placed, {}});
        return true;
    }
    bool Close() {
        Container& top = open_.back();
        if (top.value->is_object()) {
            auto& object = top.value->get_ref<Value::object_t&>();
            object.reserve(top.members.size());
            for (auto& [key, value] : top.members) {
                object[key] = std::move(value);  // a repeated key: the last one wins
            }
        }
        open_.pop_back();
        return true;
    }

    TakenTexts* taken_ = nullptr;
    std::size_t texts_ = 0;
    Value root_;
    std::vector<Container> open_;
    string_t key_;
};

// Reads the inside of a JSON text byte by byte by the library's rules (escapes, surrogate pairs, well-formed
// UTF-8, no control characters), appending what it decodes to `out` when one is given.
class TextDecoder {
public:
    enum class Step { More, End, Bad };

    Step Feed(unsigned char c, std::string* out) {
        switch (state_) {
            case State::Plain:
                return Plain(c, out);
            case State::Continuation:
                if (c < low_ || c > high_) {
                    return Step::Bad;
                }
                Emit(out, c);
                low_ = 0x80;
                high_ = 0xBF;
                if (--left_ == 0) {
                    state_ = State::Plain;
                }
                return Step::More;
            case State::Escape:
                return Escape(c, out);
            case State::Hex:
                return Hex(c, out);
            case State::LowBackslash:
                if (c != '\\') {
                    return Step::Bad;
                }
                state_ = State::LowU;
                return Step::More;
            case State::LowU:
                if (c != 'u') {
                    return Step::Bad;
                }
                StartHex();
                return Step::More;
        }
        return Step::Bad;
    }

private:
    enum class State { Plain, Continuation, Escape, Hex, LowBackslash, LowU };

    static void Emit(std::string* out, unsigned char c) {
        if (out != nullptr) {
            out->push_back(static_cast<char>(c));
        }
    }

    Step Plain(unsigned char c, std::string* out) {
        if (c == '"') {
            return Step::End;
        }
        if (c == '\\') {
            state_ = State::Escape;
            return Step::More;
        }
        if (c < 0x20) {
            return Step::Bad;
        }
        if (c < 0x80) {
            Emit(out, c);
            return Step::More;
        }
        // The lead byte names how many continuation bytes follow and the range of the first of them.
        if (c >= 0xC2 && c <= 0xDF) {
            left_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            left_ = 2;
            low_ = c == 0xE0 ? 0xA0 : 0x80;
            high_ = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            left_ = 3;
            low_ = c == 0xF0 ? 0x90 : 0x80;
            high_ = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Step::Bad;
        }
        Emit(out, c);
        state_ = State::Continuation;
        return Step::More;
    }

    Step Escape(unsigned char c, std::string* out) {
        char plain = 0;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                plain = static_cast<char>(c);
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u':
                StartHex();
                return Step::More;
            default:
                return Step::Bad;
        }
        Emit(out, static_cast<unsigned char>(plain));
        state_ = State::Plain;
        return Step::More;
    }

    void StartHex() {
        state_ = State::Hex;
        unit_ = 0;
        left_ = 4;
    }

    Step Hex(unsigned char c, std::string* out) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return Step::Bad;
        }
        unit_ = unit_ * 16 + digit;
        if (--left_ > 0) {
            return Step::More;
        }
        const bool isHigh = unit_ >= 0xD800 && unit_ <= 0xDBFF;
        const bool isLow = unit_ >= 0xDC00 && unit_ <= 0xDFFF;
        char32_t point = unit_;
        if (pendingHigh_ != 0) {
            if (!isLow) {
                return Step::Bad;
            }
            point = 0x10000 + ((static_cast<char32_t>(pendingHigh_) - 0xD800) << 10) + (unit_ - 0xDC00);
            pendingHigh_ = 0;
        } else if (isHigh) {
            pendingHigh_ = unit_;
            state_ = State::LowBackslash;
            return Step::More;
        } else if (isLow) {
            return Step::Bad;
        }
        if (out != nullptr) {
            Engine::Http::TextRules::AppendUtf8(*out, point);
        }
        state_ = State::Plain;
        return Step::More;
    }

    State state_ = State::Plain;
    int left_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    unsigned unit_ = 0;
    unsigned pendingHigh_ = 0;
};

// The library's lexer gathers each token twice, in two buffers that grow by doubling, so a body whose bulk is
// one text would cost about three times that text. Texts at least this long are decoded here instead,
// straight from the pieces into a text of their exact size.
constexpr std::size_t kLongText = 64 * 1024;
// Pieces at least this long have their pages handed back as soon as the reader is past them.
constexpr std::size_t kReleasedPiece = 256 * 1024;

// Hands a JSON text held in pieces to the library's parser, letting each piece go once it is past it. A long
// text that decodes cleanly is taken out whole (into `taken`) and passed on as ""; any other text goes
// through as it is, so that the parser judges it and words its errors as for a text read whole.
class PieceReader : public std::streambuf {
public:
    PieceReader(std::deque<std::string> pieces, TakenTexts& taken)
        : pieces_(std::move(pieces)), taken_(taken) {}

protected:
    int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        if (!SkipSpentPieces()) {
            return traits_type::eof();
        }
        std::string& piece = pieces_.front();
        char* const at = piece.data() + offset_;
        const std::size_t available = piece.size() - offset_;
        if (!passAll_ && passLeft_ == 0) {
            if (*at != '"') {
                // Up to the next text: outside texts a quote always opens one.
                const auto* quote = static_cast<const char*>(std::memchr(at, '"', available));
                return Give(at, quote != nullptr ? static_cast<std::size_t>(quote - at) : available);
            }
            const std::size_t index = texts_++;
            const Scan scan = ScanText();
            if (scan.closed && scan.clean && scan.length >= kLongText) {
                taken_.emplace_back(index, DecodeText(scan.length));
                setg(emptyText_, emptyText_, emptyText_ + 2);
                return traits_type::to_int_type(*gptr());
            }
            passAll_ = !scan.closed || !scan.clean;
            passLeft_ = scan.length + 2;
        }
        const std::size_t count = passAll_ ? available : std::min(passLeft_, available);
        if (!passAll_) {
            passLeft_ -= count;
        }
        return Give(at, count);
    }

private:
    struct Scan {
        std::size_t length = 0;  // the raw bytes between the quotes
        bool closed = false;
        bool clean = false;
    };

    bool SkipSpentPieces() {
        while (!pieces_.empty() && offset_ >= pieces_.front().size()) {
            ReleasePages(pieces_.front());
            pieces_.pop_front();
            offset_ = 0;
        }
        return !pieces_.empty();
    }

    // A piece the allocator took from a heap shared with other blocks (rather than mapping it on its own)
    // stays resident once freed, and a long text decoded beside the rest of the body would then cost the
    // body twice. Its whole pages are handed back to the system first; they are not read again.
    static void ReleasePages(std::string& piece) {
        static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto begin = reinterpret_cast<std::uintptr_t>(piece.data());
        const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
        const std::uintptr_t last = (begin + piece.size()) / pageSize * pageSize;
        if (piece.size() >= kReleasedPiece && last > first) {
            madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        }
    }

    int_type Give(char* at, std::size_t count) {
        setg(at, at, at + count);
        offset_ += count;
        return traits_type::to_int_type(*at);
    }

    // The text whose opening quote is at the reading position, judged without decoding it.
    Scan ScanText() const {
        Scan scan;
        TextDecoder decoder;
        std::size_t skip = offset_ + 1;
        for (const std::string& piece : pieces_) {
            for (std::size_t i = skip; i < piece.size(); ++i) {
                const TextDecoder::Step step = decoder.Feed(static_cast<unsigned char>(piece[i]), nullptr);
                if (step == TextDecoder::Step::End) {
                    scan.closed = true;
                    scan.clean = true;
                    return scan;
                }
                if (step == TextDecoder::Step::Bad) {
                    return scan;
                }
                ++scan.length;
            }
            skip = 0;
        }
        return scan;
    }

    // Decodes the text that ScanText judged clean, leaving the reading position past its closing quote.
    std::string DecodeText(std::size_t rawLength) {
        std::string text;
        text.reserve(rawLength);  // a decoded text is never longer than its raw form
        TextDecoder decoder;
        ++offset_;
        for (;;) {
            SkipSpentPieces();
            const std::string& piece = pieces_.front();
            while (offset_ < piece.size()) {
                if (decoder.Feed(static_cast<unsigned char>(piece[offset_++]), &text) ==
                    TextDecoder::Step::End) {
                    return text;
                }
            }
        }
    }

    std::deque<std::string> pieces_;
    std::size_t offset_ = 0;  // in the front piece: the end of what has been handed on
    TakenTexts& taken_;
    std::size_t texts_ = 0;
    std::size_t passLeft_ = 0;  // bytes of a short text still to go through as they are
    bool passAll_ = false;      // a text the parser must judge itself: everything goes through from here
    char emptyText_[2] = {'"', '"'};
};

template <class ParseFn>
Value ParseChecked(TakenTexts* taken, ParseFn&& parse) {
    ValueBuilder builder(taken);
    try {
        parse(builder);
    } catch (const Value::exception& e) {
        throw JsonBindingException(e.what(), "");
    }
    return builder.Take();
}

bool HoldsNoValue(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

Value Parse(std::string_view text) {
    if (HoldsNoValue(text)) {
        return Value(nullptr);
    }
    return ParseChecked(nullptr,
                        [&](ValueBuilder& builder) { Value::sax_parse(text.begin(), text.end(), &builder); });
}

namespace {

Value ParseStream(std::istream& in, TakenTexts* taken) {
    // Look past a byte-order mark and white space to tell an empty body from a value.
    std::string lead;
    int c = in.peek();
    if (c == 0xEF) {
        for (int i = 0; i < 3 && in.peek() != std::char_traits<char>::eof(); ++i) {
            lead.push_back(static_cast<char>(in.get()));
        }
        if (lead != "\xEF\xBB\xBF") {
            throw JsonBindingException("The JSON text does not start with a value.", "");
        }
        lead.clear();
    }
    while ((c = in.peek()) == ' ' || c == '\t' || c == '\r' || c == '\n') {
        in.get();
    }
    if (c == std::char_traits<char>::eof()) {
        return Value(nullptr);
    }
    return ParseChecked(taken, [&](ValueBuilder& builder) { Value::sax_parse(in, &builder); });
}

}  // namespace

Value Parse(std::istream& in) {
    return ParseStream(in, nullptr);
}

Value Parse(std::deque<std::string> pieces) {
    TakenTexts taken;
    PieceReader reader(std::move(pieces), taken);
    std::istream in(&reader);
    return ParseStream(in, &taken);
}

std::string Dump(const Value& value) {
    try {
        return value.dump();
    } catch (const Value::exception& e) {
        throw JsonBindingException(e.what(), "");
    }
}

}  // namespace JsonBinding

}  // namespace Tavrisk
