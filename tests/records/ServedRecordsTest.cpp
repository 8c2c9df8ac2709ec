// Records as the service sends them: each group's record travels from the stand-in through a client
// operation and the body reader, the way the real clients will read it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service/core/ClientBase.h"
#include "service/records/CadroGetSimpleResponse.h"
#include "service/records/CadroScan.h"
#include "service/records/CadroScanStatus.h"
#include "service/records/CadroStorageResponse.h"
#include "service/records/ProductDto.h"
#include "service/records/ReleasesDto.h"
#include "service/records/StoredEntities.h"
#include "support/ServiceStandIn.h"
#include "tests/support/ServiceFixture.h"

namespace {

using Tavrisk::ApiResponse;
using Tavrisk::Operation;
using Tavrisk::Support::Answer;

// One GET operation per record type, decoded as that record.
class RecordsApi : public Tavrisk::ClientBase {
public:
    // T cannot be deduced from the path, so the caller names it, as in Get<ProductDto>(path).
    // Status 200 is the one status given a decoder, and it yields a shared pointer that Serve can
    // test for null.
    template <class T>
    Engine::Task<ApiResponse<std::shared_ptr<T>>> Get(std::string path) {
        return Send(Operation<ApiResponse<std::shared_ptr<T>>>("GET", std::move(path))
                        .Accept("application/json")
                        .On({200}, Decoded<std::shared_ptr<T>>()),
                    {});
    }
};

class ServedRecordsTest : public Tavrisk::Testing::ServiceFixture {
protected:
    // The answer is registered before the client sends, because the request for the same path must
    // find it there. A null record is reported with EXPECT_NE and still handed back: ASSERT_NE
    // compiles only in functions that return void.
    template <class T>
    std::shared_ptr<T> Serve(const std::string& path, const std::string& json) {
        server_.On("GET", path, Answer::Json(200, json));
        RecordsApi api;
        auto record = Await(api.Get<T>(path)).Result();
        EXPECT_NE(record, nullptr);
        return record;
    }
};

TEST_F(ServedRecordsTest, ScanListWithItsScans) {
    const auto list = Serve<Tavrisk::CadroGetSimpleResponse>(
        "/api/Cadro/V2/Simple",
        R"({"storage":{},"items":[{"id":"s1","fileMeta":"vxl","status":"UPLOADED","size":123,)"
        R"("createdAt":"2026-01-02T03:04:05+00:00","expires":"0001-01-01T00:00:00"},{"id":"s2"}]})");
    // ASSERT leaves the test on failure, so the optional list and its two items are read only once
    // they are known to exist.
    ASSERT_TRUE(list->Items.has_value());
    ASSERT_EQ(list->Items->size(), 2u);
    const auto& first = *list->Items->at(0);
    EXPECT_EQ(first.Id, "s1");
    EXPECT_EQ(first.FileMeta, "vxl");
    EXPECT_EQ(first.Size, 123);
    // The enumerator's text must equal the UPLOADED of the body, so a different spelling on either
    // side fails here.
    EXPECT_EQ(first.Status, EnumHelper::ToEnumString(Tavrisk::Api::CadroScanStatus::UPLOADED));
    // The second scan carries nothing but its id, which shows that the other members may be
    // absent.
    EXPECT_EQ(list->Items->at(1)->Id, "s2");
    // An empty object still makes a record; only the pointer is checked, as it has no members to
    // compare.
    EXPECT_NE(list->Storage, nullptr);
}

TEST_F(ServedRecordsTest, CommerceProduct) {
    const auto product =
        Serve<Tavrisk::ProductDto>("/api/Product", R"({"Id":"p1","Name":"Viewer","Description":null})");
    EXPECT_EQ(product->Id, "p1");
    EXPECT_EQ(product->Name, "Viewer");
    // A JSON null reads as an empty optional, not as an empty text.
    EXPECT_FALSE(product->Description.has_value());
}

TEST_F(ServedRecordsTest, ReleaseRecord) {
    const auto release = Serve<Tavrisk::ReleasesDto>(
        "/api/Releases", R"({"fileExtension":"apk","sizeBytes":5000000000,"version":"1.2.3"})");
    EXPECT_EQ(release->FileExtension, "apk");
    // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so the size needs a
    // 64-bit member.
    EXPECT_EQ(release->SizeBytes, 5000000000);
    EXPECT_EQ(release->Version, "1.2.3");
}

TEST_F(ServedRecordsTest, StoredEntityTree) {
    const auto subscription = Serve<Tavrisk::Subscription>(
        "/api/Subscription",
        R"({"Id":"sub","Product":{"Id":"prod"},"User":{"Id":"u1"},"SubscriptionItems":[{},{}]})");
    EXPECT_EQ(subscription->Id, "sub");
    ASSERT_NE(subscription->Product, nullptr);
    EXPECT_EQ(subscription->Product->Id, "prod");
    ASSERT_NE(subscription->User, nullptr);
    EXPECT_EQ(subscription->User->Id, "u1");
    ASSERT_TRUE(subscription->SubscriptionItems.has_value());
    // Each empty object counts as one item, so the two of them give a size of 2.
    EXPECT_EQ(subscription->SubscriptionItems->size(), 2u);
}

}  // namespace
