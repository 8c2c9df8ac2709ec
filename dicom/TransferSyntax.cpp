/*
 * Strips the padding from a UID and matches the rest exactly against four known ones. Whatever
 * else it is, an empty text included, becomes Other, which getDcmInfo refuses.
 */
#include "dicom/TransferSyntax.h"

namespace Tavrisk {

TransferSyntax TransferSyntaxOf(std::string_view uid) {
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' '))
        uid.remove_suffix(1);
    if (uid == "1.2.840.10008.1.2")
        return TransferSyntax::ImplicitLittle;
    if (uid == "1.2.840.10008.1.2.1")
        return TransferSyntax::ExplicitLittle;
    if (uid == "1.2.840.10008.1.2.4.70")
        return TransferSyntax::JpegLossless;
    if (uid == "1.2.840.10008.1.2.4.90")
        return TransferSyntax::Jpeg2000Lossless;
    return TransferSyntax::Other;
}

}  // namespace Tavrisk
