#include "service/records/JsonBinding.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <istream>
#include <iterator>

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

// Builds the value as the library's own parser does, with two differences: the texts move out of the lexer
// rather than being copied (a body with one long text costs one copy of it, not two), and nesting deeper
// than MaxDepth is refused as it starts.
class ValueBuilder : public nlohmann::json_sax<Value> {
public:
    Value Take() { return std::move(root_); }

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t value, const string_t&) override { return Add(value); }
    bool string(string_t& value) override { return Add(std::move(value)); }
    bool binary(binary_t& value) override { return Add(std::move(value)); }
    bool start_object(std::size_t) override { return Open(Value::value_t::object); }
    bool key(string_t& key) override {
        member_ = &(*open_.back())[std::move(key)];  // a repeated key: the last one wins
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Value::value_t::array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw JsonBindingException(e.what(), "");
    }

private:
    template <class V>
    Value* Place(V&& value) {
        if (open_.empty()) {
            root_ = Value(std::forward<V>(value));
            return &root_;
        }
        Value& parent = *open_.back();
        if (parent.is_array()) {
            parent.get_ref<Value::array_t&>().emplace_back(std::forward<V>(value));
            return &parent.get_ref<Value::array_t&>().back();
        }
        *member_ = Value(std::forward<V>(value));
        return member_;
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
        open_.push_back(Place(type));
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value*> open_;
    Value* member_ = nullptr;
};

template <class ParseFn>
Value ParseChecked(ParseFn&& parse) {
    ValueBuilder builder;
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
    return ParseChecked([&](ValueBuilder& builder) { Value::sax_parse(text.begin(), text.end(), &builder); });
}

Value Parse(std::istream& in) {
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
    return ParseChecked([&](ValueBuilder& builder) { Value::sax_parse(in, &builder); });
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
