// TypeTraits: the few type tests that generic code over records and request values needs (which members can
// be absent, which are lists). Compile time only.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace Engine {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

}  // namespace Engine
