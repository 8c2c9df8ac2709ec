/*
 * Describes each REST call under /api/Cadro/V2 as an Operation and hands it to Send with the
 * caller's cancellation token. An Operation gathers the verb, the path, query values, header or
 * body, the accepted content type, and a table from status code to handler. Success rows are set
 * by each method; the shared failure rows come from Standard, which wraps every operation except
 * the event webhook. The handlers decide what the caller's task yields or fails with, so a change
 * in the service's answer codes means changing rows here. These methods keep no state between
 * calls and enforce no order among them.
 */
#include "service/access/CadroV2Api.h"

#include <utility>

namespace Tavrisk {
namespace {
// Serves for request bodies, for requests with an empty body and for the accepted answer type, so
// changing it alters both directions of nearly every call.
constexpr const char* kJson = "application/json";
// Passed on exactly as written: no code here replaces the <error_code> part with a number.
constexpr const char* kExecutionError = "Error in execution. Header: [ErrorCode:<error_code>]";
}  // namespace

// Adds the failure rows shared by the calls. A caller may replace the 400 handler through
// `badRequest`; the 401 and 403 rows are added regardless, so an operation that must not have them
// has to bypass this function.
template <class R>
Operation<R> CadroV2Api::Standard(Operation<R> operation, FailureHandler badRequest) {
    // An empty handler selects the default, which decodes the 400 body as Text. The test comes
    // before the move, so a supplied handler is still intact when it is checked.
    operation.On({400}, badRequest ? std::move(badRequest) : FailsDecoded<Text>(kExecutionError))
        .On({401}, Fails("OAuth - Unauthorized"))
        .On({403}, Fails("OAuth - Forbidden"));
    // The rows were added to this function's own parameter, so it is that object, not the
    // temporary the caller built, that must go on to Send.
    return operation;
}

// Success is 200 with a decoded body, not 201: a POST answered 201 would match none of the rows
// set here. The body is moved into the operation, which then holds this function's share of it.
CadroV2Api::Call<std::shared_ptr<CadroStartUploadResponse>> CadroV2Api::PostApiCadroV2Async(
    std::shared_ptr<CadroStartUploadRequest> body, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroStartUploadResponse>>;
    return Send(Standard(Operation<Result>("POST", "/api/Cadro/V2")
                             .Json("body", std::move(body), kJson)
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroStartUploadResponse>>())),
                std::move(cancellationToken));
}

// Uses the same path as the start of an upload and differs by verb and body type. Success is 204
// and yields no value, so there is no Accept either.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2Async(std::shared_ptr<CadroFinishUploadRequest> body,
                                                      Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2")
                             .Json("body", std::move(body), kJson)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// The scan is named in the query and no body is declared, not even an empty one as the PUT calls
// without content do. Only 204 has a success row; a 200 would not count as one here.
CadroV2Api::Call<void> CadroV2Api::DeleteApiCadroV2Async(Text scanId, Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("DELETE", "/api/Cadro/V2")
                             .Query("scanId", scanId)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// One of four operations that ask for Bearer, with Scan/Info, Simple and Thumbnails. Keep that
// step when copying or merging these definitions, since Standard does not add it.
CadroV2Api::Call<std::shared_ptr<CadroDownloadResponse>> CadroV2Api::GetApiCadroV2Async(
    Text scanId, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroDownloadResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2")
                             .Query("scanId", scanId)
                             .Accept(kJson)
                             .Bearer()
                             .On({200}, Decoded<std::shared_ptr<CadroDownloadResponse>>())),
                std::move(cancellationToken));
}

// Goes straight to Send, because Standard would add the 401 and 403 rows. The hyphenated name is
// the header's and the underscored one matches the parameter; the header may be absent. Success is
// 200, unlike the other calls without a result, which expect 204.
CadroV2Api::Call<void> CadroV2Api::PostApiCadroV2EventBridgeAsync(Text aws_eventbridge,
                                                                  std::shared_ptr<S3Event> body,
                                                                  Token cancellationToken) {
    // The webhook's own 400 text, and no rows for 401 and 403.
    return Send(Operation<ApiResponse<>>("POST", "/api/Cadro/V2/EventBridge")
                    .Header("aws-eventbridge", "aws_eventbridge", aws_eventbridge, Presence::Optional)
                    .Json("body", std::move(body), kJson)
                    .On({200}, NoResult())
                    .On({400}, FailsDecoded<Text>("Error in webhook setup")),
                std::move(cancellationToken));
}

// Both values travel in the query, so the PUT declares an empty JSON body. `lifeDuration` is
// passed on as text: its format is not checked or converted here, and a malformed one is left for
// the service to answer.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2ExtendAsync(Text scanId, Text lifeDuration,
                                                            Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2/Extend")
                             .Query("scanId", scanId)
                             .Query("lifeDuration", lifeDuration)
                             .Empty(kJson)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// Takes no scan id or filter. It gives the same response type as the Shared call, so one consumer
// can handle both lists.
CadroV2Api::Call<std::shared_ptr<CadroGetScansResponse>> CadroV2Api::GetApiCadroV2MyAsync(
    Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroGetScansResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/My")
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroGetScansResponse>>())),
                std::move(cancellationToken));
}

// Yields nothing on its 204, whereas the Public counterpart answers 200 with a record. The two are
// therefore not interchangeable behind one result type.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2PrivateAsync(Text scanId, Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2/Private")
                             .Query("scanId", scanId)
                             .Empty(kJson)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// The only PUT here that returns data, hence the Accept and the decoded 200 row beside the empty
// request body.
CadroV2Api::Call<std::shared_ptr<CadroPutPublicResponse>> CadroV2Api::PutApiCadroV2PublicAsync(
    Text scanId, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroPutPublicResponse>>;
    return Send(Standard(Operation<Result>("PUT", "/api/Cadro/V2/Public")
                             .Query("scanId", scanId)
                             .Empty(kJson)
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroPutPublicResponse>>())),
                std::move(cancellationToken));
}

// The scan goes in the query and the list in the JSON body. The body is marked optional, so a call
// without a list is accepted here; what that means for the scan is the service's decision.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2RevokeAsync(Text scanId, Texts body,
                                                            Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2/Revoke")
                             .Query("scanId", scanId)
                             .Json("body", std::move(body), kJson, Presence::Optional)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// The answer is plain text rather than JSON, so the 200 row uses AsText to make the bool. Passing
// a handler to Standard swaps only the 400 row; 401 and 403 keep their usual messages.
CadroV2Api::Call<bool> CadroV2Api::GetApiCadroV2ScanAvAsync(Text scanId, Token cancellationToken) {
    // The 400 body is read as text too, with no test for null.
    return Send(Standard(Operation<ApiResponse<bool>>("GET", "/api/Cadro/V2/Scan/AV")
                             .Query("scanId", scanId, Presence::Optional)
                             .Accept("text/plain")
                             .On({200}, AsText<bool>()),
                         FailsAsText<Text>(kExecutionError)),
                std::move(cancellationToken));
}

// The scan id is optional here, as in the other Scan/ reads, while calls that change a scan leave
// it at the default presence.
CadroV2Api::Call<std::shared_ptr<CadroGetScanResponse>> CadroV2Api::GetApiCadroV2ScanInfoAsync(
    Text scanId, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroGetScanResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Scan/Info")
                             .Query("scanId", scanId, Presence::Optional)
                             .Accept(kJson)
                             .Bearer()
                             .On({200}, Decoded<std::shared_ptr<CadroGetScanResponse>>())),
                std::move(cancellationToken));
}

// Built like Scan/Info but without the Bearer step, and with its own record type.
CadroV2Api::Call<std::shared_ptr<CadroGetMetaResponse>> CadroV2Api::GetApiCadroV2ScanMetaAsync(
    Text scanId, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroGetMetaResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Scan/Meta")
                             .Query("scanId", scanId, Presence::Optional)
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroGetMetaResponse>>())),
                std::move(cancellationToken));
}

// Reads its bool from plain text as the AV call does. The Accept type, the 200 handler and the 400
// handler belong together: switching one to JSON means switching all three.
CadroV2Api::Call<bool> CadroV2Api::GetApiCadroV2ScanPublicAsync(Text scanId, Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<bool>>("GET", "/api/Cadro/V2/Scan/Public")
                             .Query("scanId", scanId, Presence::Optional)
                             .Accept("text/plain")
                             .On({200}, AsText<bool>()),
                         FailsAsText<Text>(kExecutionError)),
                std::move(cancellationToken));
}

// Gives the same download record as the call by scan id, but is keyed by a session id and has no
// Bearer step.
CadroV2Api::Call<std::shared_ptr<CadroDownloadResponse>> CadroV2Api::GetApiCadroV2SessionAsync(
    Text sessionId, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroDownloadResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Session")
                             .Query("sessionId", sessionId)
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroDownloadResponse>>())),
                std::move(cancellationToken));
}

// Mirrors Revoke: same query, same optional list in the body, same 204. Only the path tells them
// apart.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2ShareAsync(Text scanId, Texts body, Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2/Share")
                             .Query("scanId", scanId)
                             .Json("body", std::move(body), kJson, Presence::Optional)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

// Carries no list, unlike Share: the scan id is the only input, and the body is declared empty.
CadroV2Api::Call<void> CadroV2Api::PutApiCadroV2ShareMeAsync(Text scanId, Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<>>("PUT", "/api/Cadro/V2/Share/Me")
                             .Query("scanId", scanId)
                             .Empty(kJson)
                             .On({204}, NoResult())),
                std::move(cancellationToken));
}

CadroV2Api::Call<std::shared_ptr<CadroGetScansResponse>> CadroV2Api::GetApiCadroV2SharedAsync(
    Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroGetScansResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Shared")
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroGetScansResponse>>())),
                std::move(cancellationToken));
}

// `activeOnly` has three states: true, false and not given. Being optional, it may be left unset,
// which is not the same as passing false.
CadroV2Api::Call<std::shared_ptr<CadroGetSimpleResponse>> CadroV2Api::GetApiCadroV2SimpleAsync(
    std::optional<bool> activeOnly, Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroGetSimpleResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Simple")
                             .Query("activeOnly", activeOnly, Presence::Optional)
                             .Accept(kJson)
                             .Bearer()
                             .On({200}, Decoded<std::shared_ptr<CadroGetSimpleResponse>>())),
                std::move(cancellationToken));
}

// Takes no input beyond the cancellation token; the figures arrive as one decoded record.
CadroV2Api::Call<std::shared_ptr<CadroStorageResponse>> CadroV2Api::GetApiCadroV2SpaceAsync(
    Token cancellationToken) {
    using Result = ApiResponse<std::shared_ptr<CadroStorageResponse>>;
    return Send(Standard(Operation<Result>("GET", "/api/Cadro/V2/Space")
                             .Accept(kJson)
                             .On({200}, Decoded<std::shared_ptr<CadroStorageResponse>>())),
                std::move(cancellationToken));
}

// A read sent as POST, since its input is a list carried in the JSON body. The answer has the same
// list type; neither its length nor its order is compared with the request here, so pairing
// entries is up to the caller.
CadroV2Api::Call<CadroV2Api::Texts> CadroV2Api::PostApiCadroV2ThumbnailsAsync(Texts body,
                                                                              Token cancellationToken) {
    return Send(Standard(Operation<ApiResponse<Texts>>("POST", "/api/Cadro/V2/Thumbnails")
                             .Json("body", std::move(body), kJson)
                             .Accept(kJson)
                             .Bearer()
                             .On({200}, Decoded<Texts>())),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
