/*
 * Turns each call into one HTTP request to a change log address and the answer into a typed
 * result. A method builds an Operation from a verb and an address, chains on the query or JSON
 * body, the wanted media type and the handlers of the expected statuses, then gives it to Send
 * together with the token and returns Send's task as its own. The type named in Operation has to
 * fit what the success handler yields: Decoded where there is a body to read, NoResult where there
 * is none. The methods touch no members directly, so calls need no order among themselves.
 */
#include "service/clients/content/ChangelogManagerApi.h"

namespace Tavrisk {
namespace {
using Clients::List;
using Clients::Text;
using TextResponse = ApiResponse<Text>;
// Message of the 400 failure, shared by the three deletions so that they report it alike. A string
// literal lives for the whole run, so a description may keep the pointer while the request is
// under way.
constexpr const char* kDeletionFailed = "Error in execution. Header: [ErrorCode:<error_code>]";
}  // namespace

// One address serves both the full listing and the reading of one id, so the result is a list in
// both cases and a caller that passes an id still has to unpack it.
Engine::Task<ApiResponse<List<Changelogs>>> ChangelogManagerApi::GetApiChangelogAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // The address ends in "?" because a query may follow: id "7" gives "/api/Changelog?id=7".
    // Addresses that take no query are written without it.
    return Send(Operation<ApiResponse<List<Changelogs>>>("GET", "/api/Changelog?")
                    .Query("id", id, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<List<Changelogs>>())
                    .OAuth(),
                std::move(cancellationToken));
}

// The task yields no value, unlike the creation of an item, so a caller that needs the stored
// record has to read the change logs again.
Engine::Task<ApiResponse<>> ChangelogManagerApi::PostApiChangelogAsync(
    std::shared_ptr<Changelogs> body, Engine::CancellationToken cancellationToken) {
    // Moving the pointer gives up this call's own reference without copying the record. The caller
    // may still hold the same object and should leave it unchanged until the task ends.
    return Send(Operation<ApiResponse<>>("POST", "/api/Changelog")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

// The address carries no id, so the body alone tells the service which change log to change.
Engine::Task<ApiResponse<>> ChangelogManagerApi::PutApiChangelogAsync(
    std::shared_ptr<Changelogs> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("PUT", "/api/Changelog")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

// The id is passed without Presence::Optional, unlike in the reading at the same address, because
// a deletion has to name its target.
Engine::Task<ApiResponse<>> ChangelogManagerApi::DeleteApiChangelogAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    // A 400 makes the task fail with kDeletionFailed, and FailsDecoded<Text> reads the answer's
    // body as text to go with it.
    return Send(Operation<ApiResponse<>>("DELETE", "/api/Changelog?")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kDeletionFailed))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ChangelogItem>>> ChangelogManagerApi::GetApiChangelogItemAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<ChangelogItem>>>("GET", "/api/Changelog/Item?")
                    .Query("id", id, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<List<ChangelogItem>>())
                    .OAuth(),
                std::move(cancellationToken));
}

// Yields text rather than a ChangelogItem, so the record passed in is not refreshed from the
// answer.
Engine::Task<TextResponse> ChangelogManagerApi::PostApiChangelogItemAsync(
    std::shared_ptr<ChangelogItem> body, Engine::CancellationToken cancellationToken) {
    // Two media types are set apart here: the last argument of Json describes the body sent,
    // Accept the answer wanted back.
    return Send(Operation<TextResponse>("POST", "/api/Changelog/Item")
                    .Json("body", std::move(body), "application/json")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

// As with change logs, the item to change is known from the body alone, and success brings no
// value.
Engine::Task<ApiResponse<>> ChangelogManagerApi::PutApiChangelogItemAsync(
    std::shared_ptr<ChangelogItem> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("PUT", "/api/Changelog/Item")
                    .Json("body", std::move(body), "application/json")
                    .On({204}, NoResult())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> ChangelogManagerApi::DeleteApiChangelogItemAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("DELETE", "/api/Changelog/Item?")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kDeletionFailed))
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<List<ChangelogSubscriptionLevel>>>
ChangelogManagerApi::GetApiChangelogSubscriptionLevelAsync(Text id,
                                                           Engine::CancellationToken cancellationToken) {
    // The record type stands in both Operation and Decoded, and the two have to be changed
    // together.
    return Send(
        Operation<ApiResponse<List<ChangelogSubscriptionLevel>>>("GET", "/api/Changelog/SubscriptionLevel?")
            .Query("id", id, Presence::Optional)
            .Accept("application/json")
            .On({200}, Decoded<List<ChangelogSubscriptionLevel>>())
            .OAuth(),
        std::move(cancellationToken));
}

// These records can be read, created and deleted through this class but not updated, so replacing
// one takes a deletion and a new creation.
Engine::Task<TextResponse> ChangelogManagerApi::PostApiChangelogSubscriptionLevelAsync(
    std::shared_ptr<ChangelogSubscriptionLevel> body, Engine::CancellationToken cancellationToken) {
    return Send(Operation<TextResponse>("POST", "/api/Changelog/SubscriptionLevel")
                    .Json("body", std::move(body), "application/json")
                    .Accept("text/plain")
                    .On({200}, Decoded<Text>())
                    .OAuth(),
                std::move(cancellationToken));
}

Engine::Task<ApiResponse<>> ChangelogManagerApi::DeleteApiChangelogSubscriptionLevelAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<>>("DELETE", "/api/Changelog/SubscriptionLevel?")
                    .Query("id", id)
                    .On({204}, NoResult())
                    .On({400}, FailsDecoded<Text>(kDeletionFailed))
                    .OAuth(),
                std::move(cancellationToken));
}

// Item types can only be read through this class.
Engine::Task<ApiResponse<List<ChangelogType>>> ChangelogManagerApi::GetApiChangelogTypeAsync(
    Text id, Engine::CancellationToken cancellationToken) {
    return Send(Operation<ApiResponse<List<ChangelogType>>>("GET", "/api/Changelog/Type?")
                    .Query("id", id, Presence::Optional)
                    .Accept("application/json")
                    .On({200}, Decoded<List<ChangelogType>>())
                    .OAuth(),
                std::move(cancellationToken));
}

}  // namespace Tavrisk
