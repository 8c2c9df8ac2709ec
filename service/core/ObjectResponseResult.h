// ObjectResponseResult: what a client's body reader hands back: the decoded body and the text that was read.
//
// `Object` is the empty value of T (an empty pointer or optional, false) when nothing was decoded; `Text` is
// the body text when the body was read as text, "" when it was decoded straight from the stream or had no
// content. An immutable value; any thread may read it.
#pragma once

#include <string>
#include <utility>

namespace Tavrisk {

template <class T>
class ObjectResponseResult {
public:
    ObjectResponseResult(T responseObject, std::string responseText)
        : object_(std::move(responseObject)), text_(std::move(responseText)) {}

    const T& Object() const { return object_; }
    const std::string& Text() const { return text_; }

private:
    T object_;
    std::string text_;
};

}  // namespace Tavrisk
