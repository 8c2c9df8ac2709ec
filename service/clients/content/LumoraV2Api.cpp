/*
 * Sends one request for each call and lets the status decide the outcome: a handler registered
 * with On either yields the result or makes the returned task fail with a fixed message. The
 * aliases below name result types that several methods share, and each has to match the type its
 * 200 handler decodes. Query values follow an address that ends in "?", while path values replace
 * a slot named in braces. Chains that end in OAuth() expect 401 and 403 as well; the plain change
 * log listing, the language packs, the non-conformity record and the privacy policy leave it off.
 * The methods touch no members directly, so one call does not prepare another.
 */
#include "service/clients/content/LumoraV2Api.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using Clients::Texts;
using TextResponse = ApiResponse<Text>;
using PackResponse = ApiResponse<std::shared_ptr<UrlVersionMediaResponse>>;
using ChangelogsResponse = ApiResponse<List<ChangelogDto>>;
}  // namespace

// ---- Accounts, change logs, collaboration and devices ----

Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2AvatarAsync(
    Text email, Engine::CancellationToken cancellationToken) {
    // This is the one operation of the class that accepts "application/json"; the others that read
    // a body ask for "text/plain". The result is still a single text.
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Avatar?")
                    .Query("email", email)
                    .Accept("application/json")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Invalid information."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ChangelogsResponse> LumoraV2Api::GetApiLumoraV2ChangelogsAsync(
    Engine::CancellationToken cancellationToken) {
    // Accept asks for "text/plain" although the answer becomes a list of records: Decoded is told
    // only the target type, so the two are set independently.
    return Send(Operation<ChangelogsResponse>("GET", "/api/Lumora/V2/Changelogs")
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ChangelogDto>>()),
                std::move(cancellationToken));
}

// Yields the same type as the plain listing, so callers can treat both alike, but this one ends in
// OAuth() and so has 401 and 403 among its expected statuses.
Engine::Task<ChangelogsResponse> LumoraV2Api::GetApiLumoraV2ChangelogsHardwareIdAsync(
    Text hardwareId, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ChangelogsResponse>("GET", "/api/Lumora/V2/Changelogs/HardwareId?")
                    .Query("hardwareId", hardwareId)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ChangelogDto>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> LumoraV2Api::PutApiLumoraV2CollabAsync(
    Text roomCode, Engine::CancellationToken cancellationToken) {
    // The room code travels in the query, which leaves nothing for the body. Empty still names a
    // media type for it, and there is no Accept because NoResult reads nothing back.
    return Send(Operation<ApiResponse<>>("PUT", "/api/Lumora/V2/Collab?")
                    .Query("roomCode", roomCode)
                    .Empty("application/json")
                    .On({200}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> LumoraV2Api::PostApiLumoraV2CollabAsync(
    std::shared_ptr<CollabSharingV2> body, Engine::CancellationToken cancellationToken) {
    // The body is the whole sharing record, sent under the "application/json-patch+json" media
    // type. A 2xx status is not enough for success here: 200 completes the task, while 204 has its
    // own failing handler, so a task that ends normally means that the answer was 200.
    return Send(Operation<ApiResponse<>>("POST", "/api/Lumora/V2/Collab")
                    .Json("body", std::move(body), "application/json-patch+json")
                    .On({200}, NoResult())
                    .On({204}, FailsDecoded<Text>("Emails not sent."))
                    .OAuth(),
                std::move(cancellationToken));
}

// Goes from the short code to the long one; GetApiLumoraV2CollabShortAsync is its counterpart in
// the other direction. Both take and yield plain text, so the compiler will not notice if they are
// swapped.
Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2CollabLongAsync(
    Text shortCode, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Collab/Long?")
                    .Query("shortCode", shortCode)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2CollabShortAsync(
    Text longCode, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Collab/Short?")
                    .Query("longCode", longCode)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Yields several texts instead of one, hence Texts in both the result type and the decoder.
Engine::Task<ApiResponse<Texts>> LumoraV2Api::GetApiLumoraV2CollabUsersAsync(
    Text roomCode, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<Texts>>("GET", "/api/Lumora/V2/Collab/Users?")
                    .Query("roomCode", roomCode)
                    .Accept("text/plain")
                    .On({200}, Decoded<Texts>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> LumoraV2Api::PostApiLumoraV2DeviceLastLoginAsync(
    Text deviceId, Engine::CancellationToken cancellationToken) {
    // The two "text/plain" values have different roles: the one in Empty belongs to the body sent,
    // the one in Accept to the answer. The device is named by the query alone.
    return Send(Operation<TextResponse>("POST", "/api/Lumora/V2/Device/LastLogin?")
                    .Query("deviceId", deviceId)
                    .Empty("text/plain")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Error in request."))
                    .OAuth(),
                std::move(cancellationToken));
}

// ---- Languages, releases, streams and documents ----

Engine::Task<PackResponse> LumoraV2Api::GetApiLumoraV2LanguageDownload_langAsync(
    Text lang, Engine::CancellationToken cancellationToken) {
    // Path fills the slot by name, so its first argument has to match the word in braces: lang
    // "de" gives "/api/Lumora/V2/Language/Download/de". With no query to follow, the address has
    // no "?".
    return Send(Operation<PackResponse>("GET", "/api/Lumora/V2/Language/Download/{lang}")
                    .Path("lang", lang)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<UrlVersionMediaResponse>>())
                    .On({400}, FailsDecoded<Text>("Language not supported")),
                std::move(cancellationToken));
}

// Yields only the version text; the download comes from the two operations whose result is
// PackResponse.
Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2LanguageVersion_langAsync(
    Text lang, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Language/Version/{lang}")
                    .Path("lang", lang)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({400}, FailsDecoded<Text>("Language not supported")),
                std::move(cancellationToken));
}

// Takes the version the caller already holds, so one request both checks for an update and fetches
// its description.
Engine::Task<PackResponse> LumoraV2Api::GetApiLumoraV2LanguageVersion_lang_currentAsync(
    Text lang, Text current, Engine::CancellationToken cancellationToken) {
    // Each slot has its own Path call: "de" and "12" give "/api/Lumora/V2/Language/Version/de/12".
    // An up-to-date pack reaches the caller as a failed task, which has to be told apart from a
    // real error. The types help: 204 carries a NoContentResult, 400 a text.
    return Send(Operation<PackResponse>("GET", "/api/Lumora/V2/Language/Version/{lang}/{current}")
                    .Path("lang", lang)
                    .Path("current", current)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<UrlVersionMediaResponse>>())
                    .On({204}, FailsDecoded<std::shared_ptr<NoContentResult>>("Version is latest."))
                    .On({400}, FailsDecoded<Text>("Language not supported")),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ReleaseForProduct>>> LumoraV2Api::GetApiLumoraV2LiveAsync(
    Text platformName, Engine::CancellationToken cancellationToken) {
    // A platform name is required, so there is no way to ask for the releases of all platforms by
    // leaving it out.
    return Send(Operation<ApiResponse<List<ReleaseForProduct>>>("GET", "/api/Lumora/V2/Live?")
                    .Query("platformName", platformName)
                    .Accept("text/plain")
                    .On({200}, Decoded<List<ReleaseForProduct>>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<std::shared_ptr<NonConformity>>> LumoraV2Api::GetApiLumoraV2NonConformityAsync(
    Text subscriptionLevel, Engine::CancellationToken cancellationToken) {
    // Fails takes only a message and no type, so nothing is decoded for a 204, whereas
    // FailsDecoded<Text> reads the body of a 400. A level without a record therefore ends as a
    // failure, not as a null result.
    return Send(Operation<ApiResponse<std::shared_ptr<NonConformity>>>("GET", "/api/Lumora/V2/NonConformity?")
                    .Query("subscriptionLevel", subscriptionLevel)
                    .Accept("text/plain")
                    .On({200}, Decoded<std::shared_ptr<NonConformity>>())
                    .On({204}, Fails("No Non-Conformity Found for this subscription Level."))
                    .On({400}, FailsDecoded<Text>("Error in request.")),
                std::move(cancellationToken));
}

// The language is the one query value in this class that may be absent; the others are passed
// without Presence::Optional.
Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2PrivacyPolicyAsync(
    Text lang, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/PrivacyPolicy?")
                    .Query("lang", lang, Presence::Optional)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>()),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2ReleaseAsync(
    Text liveReleaseId, Engine::CancellationToken cancellationToken) {
    // Refused access can show in two ways: as a 204, which fails with the message given here, or
    // as a 401 or 403, which OAuth() covers. Code that reacts to missing rights has to consider
    // both.
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Release?")
                    .Query("liveReleaseId", liveReleaseId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .On({204}, Fails("User does not have access to the resource."))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2ReleaseDiagnosticAsync(
    Text releaseId, Text hardwareId, Engine::CancellationToken cancellationToken) {
    // The "?" is written once in the address and the pairs follow in the order of the calls: "r1"
    // and "h2" give "?releaseId=r1&hardwareId=h2". Both values are required.
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Release/Diagnostic?")
                    .Query("releaseId", releaseId)
                    .Query("hardwareId", hardwareId)
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Hands the streams over as one undivided text, so any splitting is left to the caller.
Engine::Task<TextResponse> LumoraV2Api::GetApiLumoraV2StreamsAsync(
    Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("GET", "/api/Lumora/V2/Streams")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
