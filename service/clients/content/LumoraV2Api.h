// LumoraV2Api: the REST client of the product's own content service, version 2 ("/api/Lumora/V2"): the
// avatar of an account, change logs, collaboration rooms, the last sign-in of a device, language packs, live
// releases, the non-conformity record of a subscription level, the privacy policy, release texts and the
// streams text.
//
// Every operation is one description on ClientBase (ClientBase.h: checks, address, statuses, threads): it
// fails as a task, never by throwing from the call, and its token reaches only the send. Several answers
// carry meanings of their own (a 204 that is a failure, a 400 with the service's text) and some operations
// treat 401 and 403 as unexpected; each declaration says so. A path value is escaped into one segment, and
// "." or ".." is refused. No request carries "Authorization". A client may serve several calls at once; set
// its properties from one thread.
#pragma once

#include <memory>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/clients/release/ResultTypes.h"
#include "service/core/ClientBase.h"
#include "service/records/ChangelogDto.h"
#include "service/records/CollabSharingV2.h"
#include "service/records/NoContentResult.h"
#include "service/records/NonConformity.h"
#include "service/records/ReleaseForProduct.h"
#include "service/records/UrlVersionMediaResponse.h"

namespace Tavrisk {

class LumoraV2Api : public ClientBase {
public:
    // ---- Accounts, change logs, collaboration and devices

    // GET "/api/Lumora/V2/Avatar?email=": the avatar's address; 400 "Invalid information." with the text.
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2AvatarAsync(
        Clients::Text email, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Changelogs": every change log (401 and 403 are unexpected here).
    virtual Engine::Task<ApiResponse<Clients::List<ChangelogDto>>> GetApiLumoraV2ChangelogsAsync(
        Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Changelogs/HardwareId?hardwareId=": the change logs for the hardware.
    virtual Engine::Task<ApiResponse<Clients::List<ChangelogDto>>> GetApiLumoraV2ChangelogsHardwareIdAsync(
        Clients::Text hardwareId, Engine::CancellationToken cancellationToken = {});
    // PUT "/api/Lumora/V2/Collab?roomCode=" with an empty body: registers the room; 200, body not read.
    virtual Engine::Task<ApiResponse<>> PutApiLumoraV2CollabAsync(
        Clients::Text roomCode, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Lumora/V2/Collab" with the sharing: 200, body not read; 204 fails "Emails not sent.".
    virtual Engine::Task<ApiResponse<>> PostApiLumoraV2CollabAsync(
        std::shared_ptr<CollabSharingV2> body, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Collab/Long?shortCode=": the long room code.
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2CollabLongAsync(
        Clients::Text shortCode, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Collab/Short?longCode=": the short room code.
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2CollabShortAsync(
        Clients::Text longCode, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Collab/Users?roomCode=": the users of the room.
    virtual Engine::Task<ApiResponse<Clients::Texts>> GetApiLumoraV2CollabUsersAsync(
        Clients::Text roomCode, Engine::CancellationToken cancellationToken = {});
    // POST "/api/Lumora/V2/Device/LastLogin?deviceId=" with an empty text body; 400 "Error in request.".
    virtual Engine::Task<ApiResponse<Clients::Text>> PostApiLumoraV2DeviceLastLoginAsync(
        Clients::Text deviceId, Engine::CancellationToken cancellationToken = {});

    // ---- Languages, releases, streams and documents (401 and 403 unexpected unless said)

    // GET "/api/Lumora/V2/Language/Download/{lang}": the pack's download; 400 "Language not supported".
    virtual Engine::Task<ApiResponse<std::shared_ptr<UrlVersionMediaResponse>>>
    GetApiLumoraV2LanguageDownload_langAsync(Clients::Text lang,
                                             Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Language/Version/{lang}": the pack's version; 400 "Language not supported".
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2LanguageVersion_langAsync(
        Clients::Text lang, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Language/Version/{lang}/{current}": the update of the pack held; 204 fails
    // "Version is latest." (NoContentResult), 400 "Language not supported".
    virtual Engine::Task<ApiResponse<std::shared_ptr<UrlVersionMediaResponse>>>
    GetApiLumoraV2LanguageVersion_lang_currentAsync(Clients::Text lang, Clients::Text current,
                                                    Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Live?platformName=": the live releases of the platform (with 401 and 403).
    virtual Engine::Task<ApiResponse<Clients::List<ReleaseForProduct>>> GetApiLumoraV2LiveAsync(
        Clients::Text platformName, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/NonConformity?subscriptionLevel=": 204 fails "No Non-Conformity Found for this
    // subscription Level.", 400 "Error in request.".
    virtual Engine::Task<ApiResponse<std::shared_ptr<NonConformity>>> GetApiLumoraV2NonConformityAsync(
        Clients::Text subscriptionLevel, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/PrivacyPolicy?lang=" ("lang" left out when absent).
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2PrivacyPolicyAsync(
        Clients::Text lang, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Release?liveReleaseId=" (with 401 and 403): 204 fails "User does not have access to
    // the resource.".
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2ReleaseAsync(
        Clients::Text liveReleaseId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Release/Diagnostic?releaseId=&hardwareId=" (with 401 and 403).
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2ReleaseDiagnosticAsync(
        Clients::Text releaseId, Clients::Text hardwareId, Engine::CancellationToken cancellationToken = {});
    // GET "/api/Lumora/V2/Streams" (with 401 and 403).
    virtual Engine::Task<ApiResponse<Clients::Text>> GetApiLumoraV2StreamsAsync(
        Engine::CancellationToken cancellationToken = {});
};

}  // namespace Tavrisk
