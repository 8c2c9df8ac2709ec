// CadroV2Api: the REST client of the scan store under "/api/Cadro/V2": uploads, deletion, life duration, the
// AV check, storage space and storage events; the scan list, scan information and meta information, download
// addresses with their key material, thumbnails; listings, public and private, sharing.
//
// Each operation is one description on the client template (ClientBase.h), as a pair: the form without a
// cancellation token calls the form with it, passing the token that is never cancelled. Every operation sends
// Accept only where its success carries a body, and shares the standard answers: 400 a decoded JSON text
// ("Error in execution. Header: [ErrorCode:<error_code>]"), 401 and 403 the service's texts, any other status
// the unexpected-status failure; the storage-event webhook has its own 400 text and no 401 or 403 rows. Only
// the four operations the app calls (download address, scan information, scan list, thumbnails) carry the
// bearer header.
//
// Threads: the request is built on the calling thread; the answer is handled on pool workers (ClientBase.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "service/core/ApiResponse.h"
#include "service/core/ClientBase.h"
#include "service/records/CadroDownloadResponse.h"
#include "service/records/CadroFinishUploadRequest.h"
#include "service/records/CadroGetMetaResponse.h"
#include "service/records/CadroGetScanResponse.h"
#include "service/records/CadroGetScansResponse.h"
#include "service/records/CadroGetSimpleResponse.h"
#include "service/records/CadroPutPublicResponse.h"
#include "service/records/CadroStartUploadRequest.h"
#include "service/records/CadroStartUploadResponse.h"
#include "service/records/CadroStorageResponse.h"
#include "service/records/S3Event.h"

namespace Tavrisk {

class CadroV2Api : public ClientBase {
public:
    using Text = std::optional<std::string>;
    using Texts = std::optional<std::vector<std::string>>;
    template <class T>
    using Call = Engine::Task<ApiResponse<T>>;
    using Token = Engine::CancellationToken;

    CadroV2Api() = default;

    // ---- Uploads and storage
    virtual Call<std::shared_ptr<CadroStartUploadResponse>> PostApiCadroV2Async(
        std::shared_ptr<CadroStartUploadRequest> body) {
        return PostApiCadroV2Async(std::move(body), Token());
    }
    virtual Call<std::shared_ptr<CadroStartUploadResponse>> PostApiCadroV2Async(
        std::shared_ptr<CadroStartUploadRequest> body, Token cancellationToken);

    virtual Call<void> PutApiCadroV2Async(std::shared_ptr<CadroFinishUploadRequest> body) {
        return PutApiCadroV2Async(std::move(body), Token());
    }
    virtual Call<void> PutApiCadroV2Async(std::shared_ptr<CadroFinishUploadRequest> body,
                                          Token cancellationToken);

    virtual Call<void> DeleteApiCadroV2Async(Text scanId) {
        return DeleteApiCadroV2Async(std::move(scanId), Token());
    }
    virtual Call<void> DeleteApiCadroV2Async(Text scanId, Token cancellationToken);

    // The package address of one scan with its key and initialisation vector (called by the app).
    virtual Call<std::shared_ptr<CadroDownloadResponse>> GetApiCadroV2Async(Text scanId) {
        return GetApiCadroV2Async(std::move(scanId), Token());
    }
    virtual Call<std::shared_ptr<CadroDownloadResponse>> GetApiCadroV2Async(Text scanId,
                                                                            Token cancellationToken);

    // "aws-eventbridge" goes out as given, and only when present.
    virtual Call<void> PostApiCadroV2EventBridgeAsync(Text aws_eventbridge, std::shared_ptr<S3Event> body) {
        return PostApiCadroV2EventBridgeAsync(std::move(aws_eventbridge), std::move(body), Token());
    }
    virtual Call<void> PostApiCadroV2EventBridgeAsync(Text aws_eventbridge, std::shared_ptr<S3Event> body,
                                                      Token cancellationToken);

    virtual Call<void> PutApiCadroV2ExtendAsync(Text scanId, Text lifeDuration) {
        return PutApiCadroV2ExtendAsync(std::move(scanId), std::move(lifeDuration), Token());
    }
    virtual Call<void> PutApiCadroV2ExtendAsync(Text scanId, Text lifeDuration, Token cancellationToken);

    // ---- Listings, public and private, sharing
    virtual Call<std::shared_ptr<CadroGetScansResponse>> GetApiCadroV2MyAsync() {
        return GetApiCadroV2MyAsync(Token());
    }
    virtual Call<std::shared_ptr<CadroGetScansResponse>> GetApiCadroV2MyAsync(Token cancellationToken);

    virtual Call<void> PutApiCadroV2PrivateAsync(Text scanId) {
        return PutApiCadroV2PrivateAsync(std::move(scanId), Token());
    }
    virtual Call<void> PutApiCadroV2PrivateAsync(Text scanId, Token cancellationToken);

    virtual Call<std::shared_ptr<CadroPutPublicResponse>> PutApiCadroV2PublicAsync(Text scanId) {
        return PutApiCadroV2PublicAsync(std::move(scanId), Token());
    }
    virtual Call<std::shared_ptr<CadroPutPublicResponse>> PutApiCadroV2PublicAsync(Text scanId,
                                                                                   Token cancellationToken);

    // An absent body is sent as the JSON text null.
    virtual Call<void> PutApiCadroV2RevokeAsync(Text scanId, Texts body) {
        return PutApiCadroV2RevokeAsync(std::move(scanId), std::move(body), Token());
    }
    virtual Call<void> PutApiCadroV2RevokeAsync(Text scanId, Texts body, Token cancellationToken);

    // The AV check's answer, read as text.
    virtual Call<bool> GetApiCadroV2ScanAvAsync(Text scanId) {
        return GetApiCadroV2ScanAvAsync(std::move(scanId), Token());
    }
    virtual Call<bool> GetApiCadroV2ScanAvAsync(Text scanId, Token cancellationToken);

    // The record and meta information of one scan (called by the app).
    virtual Call<std::shared_ptr<CadroGetScanResponse>> GetApiCadroV2ScanInfoAsync(Text scanId) {
        return GetApiCadroV2ScanInfoAsync(std::move(scanId), Token());
    }
    virtual Call<std::shared_ptr<CadroGetScanResponse>> GetApiCadroV2ScanInfoAsync(Text scanId,
                                                                                   Token cancellationToken);

    virtual Call<std::shared_ptr<CadroGetMetaResponse>> GetApiCadroV2ScanMetaAsync(Text scanId) {
        return GetApiCadroV2ScanMetaAsync(std::move(scanId), Token());
    }
    virtual Call<std::shared_ptr<CadroGetMetaResponse>> GetApiCadroV2ScanMetaAsync(Text scanId,
                                                                                   Token cancellationToken);

    // Whether the scan is public, read as text.
    virtual Call<bool> GetApiCadroV2ScanPublicAsync(Text scanId) {
        return GetApiCadroV2ScanPublicAsync(std::move(scanId), Token());
    }
    virtual Call<bool> GetApiCadroV2ScanPublicAsync(Text scanId, Token cancellationToken);

    virtual Call<std::shared_ptr<CadroDownloadResponse>> GetApiCadroV2SessionAsync(Text sessionId) {
        return GetApiCadroV2SessionAsync(std::move(sessionId), Token());
    }
    virtual Call<std::shared_ptr<CadroDownloadResponse>> GetApiCadroV2SessionAsync(Text sessionId,
                                                                                   Token cancellationToken);

    // An absent body is sent as the JSON text null.
    virtual Call<void> PutApiCadroV2ShareAsync(Text scanId, Texts body) {
        return PutApiCadroV2ShareAsync(std::move(scanId), std::move(body), Token());
    }
    virtual Call<void> PutApiCadroV2ShareAsync(Text scanId, Texts body, Token cancellationToken);

    virtual Call<void> PutApiCadroV2ShareMeAsync(Text scanId) {
        return PutApiCadroV2ShareMeAsync(std::move(scanId), Token());
    }
    virtual Call<void> PutApiCadroV2ShareMeAsync(Text scanId, Token cancellationToken);

    virtual Call<std::shared_ptr<CadroGetScansResponse>> GetApiCadroV2SharedAsync() {
        return GetApiCadroV2SharedAsync(Token());
    }
    virtual Call<std::shared_ptr<CadroGetScansResponse>> GetApiCadroV2SharedAsync(Token cancellationToken);

    // The account's scan list with its storage figures (called by the app).
    virtual Call<std::shared_ptr<CadroGetSimpleResponse>> GetApiCadroV2SimpleAsync(
        std::optional<bool> activeOnly) {
        return GetApiCadroV2SimpleAsync(activeOnly, Token());
    }
    virtual Call<std::shared_ptr<CadroGetSimpleResponse>> GetApiCadroV2SimpleAsync(
        std::optional<bool> activeOnly, Token cancellationToken);

    virtual Call<std::shared_ptr<CadroStorageResponse>> GetApiCadroV2SpaceAsync() {
        return GetApiCadroV2SpaceAsync(Token());
    }
    virtual Call<std::shared_ptr<CadroStorageResponse>> GetApiCadroV2SpaceAsync(Token cancellationToken);

    // The thumbnail addresses of the listed scans, in their order (called by the app).
    virtual Call<Texts> PostApiCadroV2ThumbnailsAsync(Texts body) {
        return PostApiCadroV2ThumbnailsAsync(std::move(body), Token());
    }
    virtual Call<Texts> PostApiCadroV2ThumbnailsAsync(Texts body, Token cancellationToken);

private:
    // The standard answers for 400 (unless `badRequest` replaces it), 401 and 403.
    template <class R>
    static Operation<R> Standard(Operation<R> operation, FailureHandler badRequest = nullptr);
};

}  // namespace Tavrisk
