/*
 * Plays a small scan store over HTTP with data made at start. Start builds a package and a
 * thumbnail for each phantom, starts the server and then registers the routes, which need both the
 * finished scans and the server's address. The route handlers work on copies of the settings and
 * on one shared State, whose mutex guards the tokens, packages, thumbnails and SMS count. A client
 * signs in for tokens, lists the scans, asks for a scan's download address and key, and then
 * fetches the package from that address.
 */
#include "support/DemoService.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>

#include "engine/graphics/ImageCodec.h"
#include "service/records/DateTime.h"
#include "support/PhantomScan.h"
#include "support/PhantomShapes.h"
#include "support/ScanPackageMaker.h"

namespace Tavrisk::Support {
namespace {

// Shared by the route and ProbeAddress, so that the two cannot drift apart.
constexpr const char* kProbePath = "/generate_204";
constexpr int kThumbnailSide = 64;

// Draws each character separately from the random device; used for the password and both tokens.
// The alphabet leaves out I, O, l, 0 and 1, which are easily misread. The distribution includes
// both its ends, hence the size minus one.
std::string RandomText(std::size_t length) {
    static constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += kLetters[pick(device)];
    return text;
}

// The middle transverse slice of a phantom as a grey PNG.
std::string Thumbnail(PhantomShapes::Kind kind, int size) {
    Engine::ImageData image{kThumbnailSide, kThumbnailSide, 4, {}};
    image.pixels.reserve(kThumbnailSide * kThumbnailSide * 4);
    for (int row = 0; row < kThumbnailSide; ++row) {
        for (int column = 0; column < kThumbnailSide; ++column) {
            // Nearest-voxel scaling in whole numbers: for size 96, column 63 reads x = 63 * 96 /
            // 64 = 94, so the index stays below size. Rows run against y: row 0 reads y = 94 and
            // row 63 reads y = 0.
            const int x = column * size / kThumbnailSide;
            const int y = (kThumbnailSide - 1 - row) * size / kThumbnailSide;
            const float v = PhantomShapes::Value(kind, size, x, y, size / 2);
            // Clamped to 0..1 first, so that the grey stays within 40..240 and the cast cannot
            // overflow a byte.
            const auto grey = static_cast<std::uint8_t>(40 + 200 * std::min(1.0f, std::max(0.0f, v)));
            image.pixels.insert(image.pixels.end(), {grey, grey, grey, 255});
        }
    }
    const std::vector<std::uint8_t> png = Engine::ImageCodec::EncodePng(image);
    return std::string(png.begin(), png.end());
}

// Random low bits in the empty voxels (values below 1e-5, far below anything the views show), so that the
// package does not shrink to almost nothing and its download takes several reads.
void AddNoise(std::vector<std::uint8_t>& vxl, std::size_t headerSize, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Walks the two-byte voxels after the header; the bound i + 1 leaves a trailing odd byte
    // alone. Only voxels with both bytes zero change, and only in their first byte, to at most
    // 127. The caller's fixed seed gives the same noise in every run.
    for (std::size_t i = headerSize; i + 1 < vxl.size(); i += 2) {
        if (vxl[i] == 0 && vxl[i + 1] == 0)
            vxl[i] = static_cast<std::uint8_t>(random() & 0x7f);
    }
}

Answer Unauthorized() {
    return Answer::Text(401, "");
}

}  // namespace

// What the routes change or read while requests run. It is held by shared pointer, so it lives as
// long as a route that captured it. Hold the mutex for every access.
struct DemoService::State {
    std::mutex mutex;
    // Every access token handed out stays good for the run, as a token stays good until it expires after a
    // refresh has issued the next one.
    std::set<std::string> accessTokens;
    std::string refreshToken;
    // Keyed by scan id, like the thumbnails; Start fills both for each scan in scans_, which is
    // why the routes can look them up with at().
    std::map<std::string, ScanPackageMaker::Package> packages;
    std::map<std::string, std::string> thumbnails;
    int smsRequests = 0;

    // Takes the mutex itself, so a handler must call it before locking. The scheme is matched
    // exactly, with its capital and one space; "Bearer " has 7 characters, so the token starts at
    // 7.
    bool Authorised(const Request& request) {
        std::lock_guard lock(mutex);
        const std::optional<std::string> header = request.Header("Authorization");
        return header && header->starts_with("Bearer ") && accessTokens.contains(header->substr(7));
    }
    // Issues a new pair of tokens. The access token joins the earlier ones, while the refresh
    // token replaces the last, so only the newest one can be used. It locks the mutex, which is
    // not recursive: a caller that still holds it would deadlock.
    Answer Tokens() {
        std::lock_guard lock(mutex);
        const std::string accessToken = RandomText(32);
        accessTokens.insert(accessToken);
        refreshToken = RandomText(32);
        nlohmann::json body = {
            {"access_token", accessToken}, {"refresh_token", refreshToken}, {"expires_in", 3600}};
        return Answer::Json(200, body.dump());
    }
};

DemoService::DemoService() : DemoService(Options{}) {
}

DemoService::DemoService(const Options& options)
    : options_(options), email_(kEmail), password_(RandomText(12)), state_(std::make_shared<State>()) {
    if (options_.secondFactor) {
        std::random_device device;
        // Starting the range at 100000 always gives six digits without a leading zero.
        code_ = std::to_string(std::uniform_int_distribution<int>(100000, 999999)(device));
    }
}

int DemoService::SmsRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->smsRequests;
}

DemoService::~DemoService() {
    Stop();
}

void DemoService::Start() {
    struct Made {
        DemoScan scan;
        PhantomShapes::Kind kind;
    };
    // The other sizes derive from this one, with 8 voxels as the floor for each: 96 gives 96, 64
    // and 48, while 10 gives 10, 8 and 8.
    const int large = std::max(8, options_.scanSize);
    // Listed from newest to oldest; Scans() and the scan list keep this order, so a new scan
    // belongs at the place of its date.
    const Made made[] = {
        {{"head-7c41", "Head phantom.vxl", "2024-05-01T09:30:00Z", large}, PhantomShapes::Kind::Head},
        {{"sphere-2b90", "Sphere phantom.vxl", "2024-04-20T14:00:00Z", std::max(8, large * 2 / 3)},
         PhantomShapes::Kind::Sphere},
        {{"ramp-91d3", "Ramp phantom.vxl", "2024-04-11T08:15:00Z", std::max(8, large / 2)},
         PhantomShapes::Kind::Ramp},
    };
    scans_.clear();
    for (const Made& m : made) {
        std::vector<std::uint8_t> volume = PhantomShapes::Bytes(m.kind, m.scan.size);
        AddNoise(volume, PhantomScan::HeaderSize, static_cast<std::uint32_t>(m.scan.size));
        const std::string entry = std::string(PhantomShapes::Name(m.kind)) + ".vxl";
        const std::vector<std::uint8_t> zip = ScanPackageMaker::Zip({{entry, volume}});
        // Taken after the slow steps of making and zipping the volume, and released at the end of
        // each round.
        std::lock_guard lock(state_->mutex);
        state_->packages[m.scan.id] = ScanPackageMaker::Seal(zip);
        state_->thumbnails[m.scan.id] = Thumbnail(m.kind, m.scan.size);
        scans_.push_back(m.scan);
    }
    // The server starts before the routes are added because AddRoutes copies its base address into
    // them.
    server_.Start();
    AddRoutes();
}

void DemoService::Stop() {
    server_.Stop();
}

std::string DemoService::BaseUrl() const {
    return server_.BaseUrl();
}

std::string DemoService::ProbeAddress() const {
    return server_.BaseUrl() + kProbePath;
}

// Registers the handlers. They run on the server's threads, so each captures copies and the shared
// state rather than this object; a later change to the members does not reach them.
void DemoService::AddRoutes() {
    const std::shared_ptr<State> state = state_;
    const std::string base = server_.BaseUrl();
    const std::string email = email_;
    const std::string password = password_;
    const std::vector<DemoScan> scans = scans_;
    const std::chrono::milliseconds pause = options_.packagePause;

    server_.On("GET", kProbePath, Answer::Empty(204));

    const std::string code = code_;
    server_.On("POST", "/api/Me/AccessToken", [state, email, password, code](const Request& request) {
        // Parsing without exceptions turns malformed JSON into a discarded value, which fails the
        // object check below and is answered with 400.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || body.value("Email", "") != email || body.value("Password", "") != password)
            return Answer::Text(400, "").WithHeader("access_attempts", "1");
        // An empty code means that the account has no second factor. Otherwise the password has
        // already been checked here: a request without a code or provider gets 204 and the phone
        // mask, a wrong code or a provider other than 1 or 2 gets 400, and the right code falls
        // through to the tokens.
        if (!code.empty()) {
            const nlohmann::json token = body.value("Token", nlohmann::json());
            const int provider = body.value("TokenProvider", 0);
            if (!token.is_string() || token.get<std::string>().empty() || provider == 0)
                return Answer::Empty(204).WithHeader("phone_mask", "+44 **** ***789");
            if (token.get<std::string>() != code || (provider != 1 && provider != 2))
                return Answer::Text(400, "").WithHeader("access_attempts", "1");
        }
        return state->Tokens();
    });
    // Without a second factor this route does not exist. The handler only counts the request; the
    // code stays the one made in the constructor.
    if (!code.empty()) {
        server_.On("GET", "/api/MFA/SMS", [state](const Request&) {
            std::lock_guard lock(state->mutex);
            ++state->smsRequests;
            return Answer::Empty(204);
        });
    }
    server_.On("POST", "/api/Me/RefreshToken", [state](const Request& request) {
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        {
            // The block ends the lock before Tokens() takes the same mutex. Until a first sign-in
            // has stored a refresh token, every refresh is refused.
            std::lock_guard lock(state->mutex);
            if (!body.is_object() || state->refreshToken.empty() ||
                body.value("Token", "") != state->refreshToken)
                return Unauthorized();
        }
        return state->Tokens();
    });
    server_.On("GET", "/api/Me", [state, email](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        const nlohmann::json user = {
            {"Email", email}, {"FirstName", "Demo"}, {"LastName", "Reader"}, {"EmailConfirmed", true}};
        return Answer::Json(200, user.dump());
    });
    server_.On("GET", "/api/Me/Avatar", [state, base](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        // The answer is a bare JSON string with the picture's address, not an object and not the
        // picture.
        return Answer::Json(200, nlohmann::json(base + "/avatars/demo").dump());
    });
    server_.On("GET", "/avatars/demo", [state](const Request&) {
        std::lock_guard lock(state->mutex);
        Answer answer;
        answer.headers = {{"Content-Type", "image/png"}};
        // The map is ordered by id, so the first thumbnail is that of "head-7c41". begin() needs a
        // filled map, which Start guarantees before it adds the routes.
        answer.body = state->thumbnails.begin()->second;
        return answer;
    });

    server_.On("GET", "/api/Cadro/V2/Simple", [state, scans, email](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        // Thirty days from the request, so the scans never appear expired however long the store
        // runs.
        const std::string expires = DateTime::UtcNow().AddSeconds(30.0 * 86400).ToIso8601();
        nlohmann::json items = nlohmann::json::array();
        std::int64_t used = 0;
        for (const DemoScan& scan : scans) {
            std::int64_t bytes = 0;
            {
                // Locked only while one size is read; the JSON is built outside the lock.
                std::lock_guard lock(state->mutex);
                // The size of the sealed package, which is what a download transfers, not the size
                // of the volume inside.
                bytes = static_cast<std::int64_t>(state->packages.at(scan.id).bytes.size());
            }
            used += bytes;
            items.push_back({{"Own", true},
                             {"Id", scan.id},
                             {"FileName", scan.fileName},
                             {"Size", bytes},
                             {"Status", "UPLOADED"},
                             {"FileMeta", "vxl"},
                             {"CreatedAt", scan.createdAt},
                             {"Expires", expires},
                             {"OwnerEmail", email}});
        }
        // The total is 5 * 2^30 bytes, written as a 64-bit value because it does not fit into 32
        // bits.
        const nlohmann::json body = {{"Storage", {{"UsedSpace", used}, {"TotalSpace", 5LL << 30}}},
                                     {"Items", items}};
        return Answer::Json(200, body.dump());
    });
    server_.On("POST", "/api/Cadro/V2/Thumbnails", [state, base](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        const nlohmann::json ids = nlohmann::json::parse(request.body, nullptr, false);
        nlohmann::json addresses = nlohmann::json::array();
        // One address per id in the order asked, so the caller can pair them by position; an entry
        // that is not a string still keeps its place. A body that is not an array yields an empty
        // list.
        if (ids.is_array()) {
            for (const auto& id : ids)
                addresses.push_back(base + "/thumbnails/" + (id.is_string() ? id.get<std::string>() : ""));
        }
        return Answer::Json(200, addresses.dump());
    });
    server_.On("GET", "/api/Cadro/V2", [state, base](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        const std::string prefix = "scanId=";
        // Everything after the prefix is the id, without decoding or splitting, so a further query
        // parameter makes the lookup fail with 404.
        const std::string id = request.query.starts_with(prefix) ? request.query.substr(prefix.size()) : "";
        std::lock_guard lock(state->mutex);
        const auto package = state->packages.find(id);
        if (package == state->packages.end())
            return Answer::Text(404, "");
        const nlohmann::json body = {
            {"Url", base + "/packages/" + id},
            {"DecryptionKey", {{"Iv", package->second.iv}, {"Key", package->second.key}}}};
        // The address and the key come from the same package entry, so they always belong
        // together.
        return Answer::Json(200, body.dump());
    });
    server_.On("GET", "/api/Cadro/V2/Scan/Info", [state, scans](const Request& request) {
        if (!state->Authorised(request))
            return Unauthorized();
        for (const DemoScan& scan : scans) {
            if (request.query == "scanId=" + scan.id) {
                const nlohmann::json body = {{"CadroScan", {{"Id", scan.id}, {"Status", "UPLOADED"}}}};
                return Answer::Json(200, body.dump());
            }
        }
        return Answer::Text(404, "");
    });
    for (const DemoScan& scan : scans) {
        // The id is copied into the handler because the loop variable is gone when a request
        // arrives. The body is a copy made under the lock. With the default pause of 40 ms, the 20
        // pieces take about 0.8 seconds.
        server_.On("GET", "/packages/" + scan.id, [state, id = scan.id, pause](const Request&) {
            std::lock_guard lock(state->mutex);
            const auto& bytes = state->packages.at(id).bytes;
            Answer answer;
            answer.headers = {{"Content-Type", "application/octet-stream"}};
            answer.body.assign(bytes.begin(), bytes.end());
            return answer.Slow(kPackageSegments, pause);
        });
        server_.On("GET", "/thumbnails/" + scan.id, [state, id = scan.id](const Request&) {
            std::lock_guard lock(state->mutex);
            Answer answer;
            answer.headers = {{"Content-Type", "image/png"}};
            answer.body = state->thumbnails.at(id);
            return answer;
        });
    }
}

}  // namespace Tavrisk::Support
