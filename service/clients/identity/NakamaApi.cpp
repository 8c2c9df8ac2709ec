/*
 * Sends one GET with an optional header and decodes a 200 as a list of NakamaInfo records.
 */
#include "service/clients/identity/NakamaApi.h"

namespace Tavrisk {

// Without OAuth in the description, a 401 or 403 is an unexpected status.
Engine::Task<ApiResponse<NakamaApi::Keys>> NakamaApi::GetApiNakamaKeysAsync(
    std::optional<std::string> dicom_context, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Keys>>("GET", "/api/Nakama/Keys")
                    .Header("dicom-context", "dicom_context", dicom_context, Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Keys>()),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
