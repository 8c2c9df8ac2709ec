// ResultTypes: the short names that the release and content clients give their results and error bodies, as
// the records are bound to JSON (JsonBinding.h): a text that may be absent, and lists of texts or of records,
// whose elements may be null.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tavrisk::Clients {

using Text = std::optional<std::string>;
using Texts = std::optional<std::vector<Text>>;
template <class T>
using List = std::optional<std::vector<std::shared_ptr<T>>>;

}  // namespace Tavrisk::Clients
