// TransferSyntax: the transfer syntaxes the reader knows, told apart by their UID text. A UID of odd length
// is padded to even with a NUL, and some writers pad with a space or not at all: the padding at the end is
// not part of the UID. Stateless; any thread.
#pragma once

#include <string_view>

namespace Tavrisk {

enum class TransferSyntax { ImplicitLittle, ExplicitLittle, JpegLossless, Jpeg2000Lossless, Other };

// The syntax named by `uid`, with trailing NUL and space bytes removed.
TransferSyntax TransferSyntaxOf(std::string_view uid);

}  // namespace Tavrisk
