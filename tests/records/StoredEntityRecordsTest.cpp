// The stored-entity records: how their members bind (one record against a list, absent against null, the
// required key Id), that a tree reads with every nested record held once, that a loop built in code is
// refused on writing, and, for every record, what a default and a fully set record write and read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "service/records/JsonBinding.h"
#include "service/records/StoredEntities.h"
#include "tests/records/RecordRoundTrip.h"

namespace JB = Tavrisk::JsonBinding;
using RecordRoundTrip::FailurePathOfWriting;
using Tavrisk::JsonBindingException;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Reading: one table of JSON bodies, each read as one record
// ---------------------------------------------------------------------------------------------------------------

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores; the framework refuses anything else.
    std::string name;
    // Kept as text so that a failing case can print its body; the test parses it just before
    // reading.
    std::string json;
    // Reads `json` as the case's record and checks what bound.
    std::function<void(const JB::Value&)> read;
    // The path where the reading fails, or nullptr when it succeeds.
    const char* failsAt = nullptr;
};

// The framework finds this overload through the namespace of ReadCase, so both must stay in the
// same one. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.json;
}

// Hides the record type R inside a plain function, so that cases for different records fit in one
// array. R is named by the caller, which lets a lambda convert to the std::function parameter. The
// check is captured by copy because it runs long after this call has returned. failsAt keeps its
// nullptr default, which marks the case as one that must succeed.
template <class R>
ReadCase Reads(std::string name, std::string json, std::function<void(const R&)> check) {
    return {std::move(name), std::move(json), [check](const JB::Value& j) { check(JB::Read<R>(j)); }};
}

// The record that was read is discarded, since only the failure matters. An empty path means the
// root value itself and differs from nullptr, which would mean success. Only the pointer is
// stored, so the path has to outlive the table, as a string literal does.
template <class R>
ReadCase Fails(std::string name, std::string json, const char* path) {
    return {std::move(name), std::move(json), [](const JB::Value& j) { (void)JB::Read<R>(j); }, path};
}

using namespace Tavrisk;

// Many cases come in pairs: the shape that binds and the opposite shape that must be refused. In a
// refused pair the path names the member and not an item in it: an array given for UserInfos fails
// at "UserInfos", not at "UserInfos[0]", because the array itself is the wrong kind.
const ReadCase kReadCases[] = {
    // One record under a name that sounds like a list, and lists under names that sound like one record.
    Reads<UserType>("UserTypeUserInfosIsOneRecord", R"({"Id":3,"UserInfos":{"Id":"info","UserTypeId":3}})",
                    [](const UserType& r) {
                        EXPECT_EQ(r.Id, 3);
                        // Inside a check, ASSERT leaves only the lambda, which is enough to keep
                        // the lines below from following a null pointer.
                        ASSERT_TRUE(r.UserInfos);
                        EXPECT_EQ(r.UserInfos->Id, "info");
                        EXPECT_EQ(r.UserInfos->UserTypeId, 3);
                    }),
    Fails<UserType>("UserTypeUserInfosAsArray", R"({"UserInfos":[{"Id":"info"}]})", "UserInfos"),
    Reads<Countries>("CountriesUserInfoIsAList", R"({"Code":"DE","UserInfo":[{"Id":"a"},{"Id":"b"}]})",
                     [](const Countries& r) {
                         EXPECT_EQ(r.Code, "DE");
                         ASSERT_TRUE(r.UserInfo);
                         ASSERT_EQ(r.UserInfo->size(), 2u);
                         // Reading the second item shows that the whole list was bound in order,
                         // not just its first entry.
                         EXPECT_EQ(r.UserInfo->at(1)->Id, "b");
                     }),
    Fails<Countries>("CountriesUserInfoAsObject", R"({"UserInfo":{"Id":"a"}})", "UserInfo"),
    Reads<BrenmoorUser>("UserAclRoleControlIsAListAgreementsOne",
                        R"({"AclRoleControl":[{"RoleId":"r"}],"Agreements":{"DidAgree":true}})",
                        [](const BrenmoorUser& r) {
                            ASSERT_TRUE(r.AclRoleControl);
                            ASSERT_EQ(r.AclRoleControl->size(), 1u);
                            EXPECT_EQ(r.AclRoleControl->front()->RoleId, "r");
                            ASSERT_TRUE(r.Agreements);
                            EXPECT_TRUE(r.Agreements->DidAgree);
                        }),
    Fails<BrenmoorUser>("UserAgreementsAsArray", R"({"Agreements":[]})", "Agreements"),
    Fails<AclControl>("ControlAclRoleControlAsArray", R"({"AclRoleControl":[]})", "AclRoleControl"),
    Reads<ChangelogItem>("ChangelogItemOneLogAndAListOfLevels",
                         R"({"ChangelogSubscriptionLevel":[{"Id":"s"}],"Changelogs":{"Version":"1.2"}})",
                         [](const ChangelogItem& r) {
                             ASSERT_TRUE(r.ChangelogSubscriptionLevel);
                             EXPECT_EQ(r.ChangelogSubscriptionLevel->front()->Id, "s");
                             ASSERT_TRUE(r.Changelogs);
                             EXPECT_EQ(r.Changelogs->Version, "1.2");
                         }),
    Fails<ChangelogItem>("ChangelogItemChangelogsNull", R"({"Changelogs":null})", "Changelogs"),
    Fails<ChangelogItem>("ChangelogItemChangelogsAsArray", R"({"Changelogs":[{}]})", "Changelogs"),
    Reads<Changelogs>("ChangelogsEntriesAreAList", R"({"ChangelogItem":[{"Description":"fixed"}]})",
                      [](const Changelogs& r) {
                          ASSERT_TRUE(r.ChangelogItem);
                          EXPECT_EQ(r.ChangelogItem->front()->Description, "fixed");
                      }),
    Reads<ProductSubscriptionLevel>("LevelSubscriptionLevelsHoldAddons",
                                    R"({"SubscriptionLevels":[{"Name":"extra","QuantityAllowed":5}]})",
                                    [](const ProductSubscriptionLevel& r) {
                                        ASSERT_TRUE(r.SubscriptionLevels);
                                        EXPECT_EQ(r.SubscriptionLevels->front()->Name, "extra");
                                        // QuantityAllowed is a key of SubscriptionAddon and not of
                                        // SubscriptionLevel, so a 5 arriving here proves that the
                                        // list holds add-ons despite its name.
                                        EXPECT_EQ(r.SubscriptionLevels->front()->QuantityAllowed, 5);
                                    }),
    Fails<Subscription>("SubscriptionAsArray", R"([{"Id":"s"}])", ""),

    // A nested record may be absent but never null; keys match in any letter case.
    Fails<Subscription>("SubscriptionSeatNull", R"({"Seat":null})", "Seat"),
    Reads<Subscription>("SubscriptionWithoutSeat", R"({"Id":"s"})",
                        [](const Subscription& r) {
                            EXPECT_EQ(r.Id, "s");
                            // An absent nested record leaves a null pointer, and an absent list
                            // leaves an empty optional; neither is created empty.
                            EXPECT_FALSE(r.Seat);
                            EXPECT_FALSE(r.DeviceMetadatas);
                        }),
    Reads<Subscription>("SubscriptionKeysInOtherCase", R"({"seat":{"DESKTOP":2,"mobile":3},"id":"s"})",
                        [](const Subscription& r) {
                            EXPECT_EQ(r.Id, "s");
                            ASSERT_TRUE(r.Seat);
                            // The letter case differs at both depths, "seat" and then "DESKTOP",
                            // so the matching has to hold for nested records too.
                            EXPECT_EQ(r.Seat->Desktop, 2);
                            EXPECT_EQ(r.Seat->Mobile, 3);
                        }),
    Reads<Subscription>("SubscriptionOptionalDatesNullOrWithOffset",
                        R"({"RenewalDate":null,"CreatedAt":"2023-05-04T10:11:12+02:00"})",
                        [](const Subscription& r) {
                            EXPECT_FALSE(r.RenewalDate);
                            ASSERT_TRUE(r.CreatedAt);
                            // The last argument is the offset in minutes: +02:00 is 2 * 60 = 120.
                            EXPECT_EQ(*r.CreatedAt, DateTimeOffset(2023, 5, 4, 10, 11, 12, 120));
                        }),

    // Absent, null and present members of every kind on one record.
    Reads<CadroScans>("ScanAbsentMembersKeepDefaults", R"({})",
                      [](const CadroScans& r) {
                          EXPECT_FALSE(r.Nickname);
                          EXPECT_FALSE(r.IsInfected);
                          EXPECT_FALSE(r.CadroMetas);
                          EXPECT_EQ(r.Size, 0);
                          // A member that is not optional keeps its starting value when its key is
                          // absent. For a date this is the default DateTimeOffset, which is
                          // written as 0001-01-01T00:00:00+00:00.
                          EXPECT_EQ(r.CreatedAt, DateTimeOffset());
                      }),
    Reads<CadroScans>("ScanNullTextsListsAndOptionals",
                      R"({"Nickname":null,"IsInfected":null,"UpdatedAt":null,"CadroMetas":null})",
                      [](const CadroScans& r) {
                          // For members that can be empty, null ends in the same state as an
                          // absent key. Members without an empty state refuse null instead, as the
                          // cases for Size and CreatedAt show.
                          EXPECT_FALSE(r.Nickname);
                          EXPECT_FALSE(r.IsInfected);
                          EXPECT_FALSE(r.UpdatedAt);
                          EXPECT_FALSE(r.CadroMetas);
                      }),
    Reads<CadroScans>("ScanPresentFalseEmptyListAndLargeSize",
                      R"({"IsInfected":false,"CadroMetas":[],"Nickname":"","Size":5000000000})",
                      [](const CadroScans& r) {
                          // The comparison with false holds only if a value is present and is
                          // false. EXPECT_FALSE on the optional would ask whether it is empty,
                          // which is the opposite of what this case needs.
                          EXPECT_EQ(r.IsInfected, false);
                          ASSERT_TRUE(r.CadroMetas);
                          // An empty array gives a present list without items, which stays
                          // distinct from the missing list that null or an absent key gives.
                          EXPECT_TRUE(r.CadroMetas->empty());
                          EXPECT_EQ(r.Nickname, "");
                          // Size takes numbers beyond 32 bits, while the Id of UserType refuses
                          // 4294967296, which is 2 to the power of 32, instead of wrapping it to
                          // 0.
                          EXPECT_EQ(r.Size, 5000000000);
                      }),
    Fails<CadroScans>("ScanSizeNull", R"({"Size":null})", "Size"),
    Fails<CadroScans>("ScanCreatedAtNull", R"({"CreatedAt":null})", "CreatedAt"),
    Fails<CadroScans>("ScanUserNull", R"({"User":null})", "User"),
    Fails<CadroScans>("ScanIsInfectedAsText", R"({"IsInfected":"false"})", "IsInfected"),
    Fails<UserType>("UserTypeIdBeyond32Bits", R"({"Id":4294967296})", "Id"),

    // The key record's Id must be there, also where the key is nested.
    Reads<CadroDecryptionKey>("KeyIdInOtherCase", R"({"id":"k","Iv":"aXY=","Key":"a2V5"})",
                              [](const CadroDecryptionKey& r) {
                                  // The required key is also matched in any letter case. When it
                                  // is absent, the failure is placed at the record that lacks it:
                                  // "" at the root, "CadroDecryptionKey" inside a scan. When it is
                                  // there but null, the path goes one step further, to "Id".
                                  EXPECT_EQ(r.Id, "k");
                                  EXPECT_EQ(r.Key, "a2V5");
                              }),
    Fails<CadroDecryptionKey>("KeyWithoutId", R"({"Iv":"aXY=","Key":"a2V5"})", ""),
    Fails<CadroDecryptionKey>("KeyIdNull", R"({"Id":null})", "Id"),
    Fails<CadroScans>("ScanWithKeyWithoutId", R"({"Id":"c","CadroDecryptionKey":{"Key":"a2V5"}})",
                      "CadroDecryptionKey"),
    Fails<BrenmoorUser>("UserWithScanKeyIdNull", R"({"CadroScans":[{"CadroDecryptionKey":{"Id":null}}]})",
                        "CadroScans[0].CadroDecryptionKey.Id"),
};

// Holds no state of its own: everything a test needs comes from its ReadCase, so the cases can run
// alone or in any order.
class StoredEntityReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(StoredEntityReadTest, BindsOrFailsAtItsPath) {
    const ReadCase& c = GetParam();
    // Parsed outside the try block, so that a malformed body in the table ends the test as an
    // error and is never taken for the binding failure a case expects.
    const JB::Value json = JB::Parse(c.json);
    if (c.failsAt == nullptr) {
        // Turns an exception into a failure of this case. The values are checked by the
        // expectations inside read.
        EXPECT_NO_THROW(c.read(json));
        return;
    }
    try {
        c.read(json);
        // Reached only when read returned normally. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "reading did not fail";
    } catch (const JsonBindingException& e) {
        // Comparing the path, and not just the fact of failing, keeps a case from passing because
        // some other member was refused. The exception's own text is added to explain a mismatch.
        EXPECT_EQ(e.Path(), c.failsAt) << e.what();
    }
}

// Each test is named after its case, for example
// Cases/StoredEntityReadTest.BindsOrFailsAtItsPath/ScanSizeNull. Without this function the names
// would end in an index, and a row inserted in the table would rename those after it.
INSTANTIATE_TEST_SUITE_P(Cases, StoredEntityReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------------------------

TEST(StoredEntityWriteTest, EmptyNestedRecordsAreLeftOutAndTheKeyIdIsRequired) {
    ChangelogItem item;
    item.Id = "e";
    // A null nested record has to be left out rather than written as null, because reading refuses
    // a null for Changelogs and the text could not be read back.
    EXPECT_EQ(JB::Dump(JB::Write(item)), R"({"Id":"e"})");
    // Once the pointer is set the record is written, even though nothing in it was filled in; its
    // Date shows up because a date that is not optional has a value from the start.
    item.Changelogs = std::make_shared<Changelogs>();
    EXPECT_EQ(JB::Dump(JB::Write(item)), R"({"Id":"e","Changelogs":{"Date":"0001-01-01T00:00:00+00:00"}})");

    // The key has no Id yet, and it is shared: the scan holds this same object and the user holds
    // that scan. All three can therefore be used to write the one incomplete key.
    auto key = std::make_shared<CadroDecryptionKey>();
    key->Key = "a2V5";
    auto scan = std::make_shared<CadroScans>();
    scan->CadroDecryptionKey = key;
    BrenmoorUser user;
    user.CadroScans = std::vector{scan};
    // The path is counted from whatever is being written, so it grows with each outer record. A
    // pointer adds no step of its own: the scan is passed as a pointer, yet its path starts at the
    // member name. A list adds the index of the item.
    EXPECT_EQ(FailurePathOfWriting(*key), "Id");
    EXPECT_EQ(FailurePathOfWriting(scan), "CadroDecryptionKey.Id");
    EXPECT_EQ(FailurePathOfWriting(user), "CadroScans[0].CadroDecryptionKey.Id");

    // An empty text is a value, not a missing one.
    key->Id = "";
    // Setting the Id through key also completes the scan and the user above. Iv is still unset and
    // stays out of the text.
    EXPECT_EQ(JB::Dump(JB::Write(key)), R"({"Id":"","Key":"a2V5"})");
    // The record read back has nested objects of its own, so the two can be equal only if the
    // comparison looks through the pointers at the values.
    EXPECT_EQ(JB::Read<BrenmoorUser>(JB::Write(user)), user);
}

TEST(StoredEntityWriteTest, AGraphThatLoopsBackIsRefusedWhereItCloses) {
    // Held by a shared pointer because the subscription has to point back at this same object.
    auto user = std::make_shared<BrenmoorUser>();
    user->Id = "u";
    auto subscription = std::make_shared<Subscription>();
    subscription->Id = "s";
    user->Subscriptions = std::vector{subscription};
    // Closes the first loop: the user leads to Subscriptions[0], whose User is that user again.
    subscription->User = user;

    auto scan = std::make_shared<CadroScans>();
    auto key = std::make_shared<CadroDecryptionKey>();
    key->Id = "k";
    scan->CadroDecryptionKey = key;
    // Closes a second loop, from the scan to its key and back. It is not attached to the user, so
    // each loop is met on its own.
    key->Scan = scan;

    // Each entry pairs a writing with the path where it must be refused. The writings are wrapped
    // in functions so that they run inside the try block below and not while the list is built.
    for (const auto& [written, path] : std::vector<std::pair<std::function<void()>, std::string>>{
             {[&] { (void)JB::Write(user); }, "Subscriptions[0].User"},
             // Only records reached through pointers are tracked: from one passed by value the loop closes at
             // the user, met again.
             {[&] { (void)JB::Write(*subscription); }, "User.Subscriptions[0].User"},
             {[&] { (void)JB::Write(scan); }, "CadroDecryptionKey.Scan"},
         }) {
        try {
            written();
            ADD_FAILURE() << "writing did not fail at " << path;
        } catch (const JsonBindingException& e) {
            // The message must speak of a loop, so that a refusal for another reason, such as a
            // missing required Id, does not pass for this one.
            EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
            // The path ends at the member that leads back to a record still being written, not at
            // the place where that record was first entered.
            EXPECT_EQ(e.Path(), path);
        }
    }
    // Break both loops so that every record is freed.
    subscription->User.reset();
    // The key and the scan hold each other, so their counts would never reach zero without this
    // line.
    key->Scan.reset();

    // One record named twice, but not on its own path, is no loop.
    auto product = std::make_shared<Product>();
    product->Id = "p";
    auto other = std::make_shared<Subscription>();
    other->Id = "t";
    subscription->Product = product;
    other->Product = product;
    // The user now has two subscriptions that hold the same product object.
    user->Subscriptions->push_back(other);
    // Succeeds for two reasons: the subscription no longer points back at the user, and the
    // product has been left again by the time the second subscription reaches it. A check that
    // remembered every record ever written, instead of those on the current path, would refuse
    // this graph.
    const std::string written = JB::Dump(JB::Write(user));
    // The product must appear in full under both subscriptions, not just under the first. The
    // fragment also relies on the order of keys: the unset members between Id and
    // CancelAtPeriodEnd, and between that and Product, are left out.
    EXPECT_NE(written.find(R"("Id":"s","CancelAtPeriodEnd":false,"Product":{"Id":"p"})"), std::string::npos)
        << written;
    EXPECT_NE(written.find(R"("Id":"t","CancelAtPeriodEnd":false,"Product":{"Id":"p"})"), std::string::npos)
        << written;
}

// ---------------------------------------------------------------------------------------------------------------
// A tree read whole
// ---------------------------------------------------------------------------------------------------------------

// Counts the records reachable from `value`, and fails where one is held by more than one owner (a record
// shared or looped back to).
template <class T>
void CountOwnedOnce(const T& value, int& count) {
    // The branches are chosen at compile time, so the code for pointers, lists and records is
    // compiled only for types that support it. Texts, numbers and dates match no branch and end
    // the descent. The value is passed by reference throughout, because a copied pointer would
    // raise use_count to 2 and fail the check below.
    if constexpr (JB::Detail::IsSharedPtr<T>::value) {
        if (value) {
            EXPECT_EQ(value.use_count(), 1) << JB::TypeName<T>();
            CountOwnedOnce(*value, count);
        }
    } else if constexpr (JB::Detail::IsOptional<T>::value) {
        if (value) {
            CountOwnedOnce(*value, count);
        }
    } else if constexpr (JB::Detail::IsVector<T>::value) {
        // Null items are visited like the others, but the pointer branch passes over them, so they
        // do not add to the count.
        for (const auto& item : value) {
            CountOwnedOnce(item, count);
        }
    } else if constexpr (JB::IsRecord<T>) {
        // The only place that counts, so pointers, optionals and lists add nothing themselves.
        ++count;
        // Walks the same member table that describes the record for binding, so a member added to
        // that table is followed here without a change.
        JB::Detail::ForEachMember(JB::TableOf<T>().members, [&](const auto& m, std::size_t) {
            CountOwnedOnce(value.*m.member, count);
        });
    }
}

TEST(StoredEntityTreeTest, ATreeReadsWithEachRecordHeldOnceAndWritesBackEqual) {
    // As the service sends a user: the records that name the user back hold copies, not the user itself.
    const char* body = R"({
        "Id": "u1", "Email": "ada@example.org", "LockoutEnd": "2024-01-02T03:04:05Z",
        "UserInfos": {"Id": "i1", "UserType": {"Id": 2, "Name": "Clinician"}, "Country": {"Code": "DE"}},
        "Subscriptions": [{
            "Id": "s1", "Seat": {"Desktop": 1, "Mobile": 2},
            "Product": {"Id": "p1", "Releases": [{"Version": "1.0", "Platform": {"Name": "Android"}}]},
            "User": {"Id": "u1"}
        }],
        "CadroScans": [{
            "Id": "c1", "Size": 1024, "CreatedAt": "2023-05-04T10:11:12.5+02:00",
            "CadroDecryptionKey": {"Id": "k1", "Iv": "aXY=", "Key": "a2V5", "Scan": {"Id": "c1"}},
            "CadroMetas": [{"Actor": "ada", "CadroMetaType": {"Name": "Upload"}}, null]
        }]
    })";
    // Read as a shared pointer so that the root is checked like the nested records; this variable
    // is its one owner.
    const auto user = JB::Read<std::shared_ptr<BrenmoorUser>>(JB::Parse(body));
    ASSERT_TRUE(user);
    int count = 0;
    CountOwnedOnce(user, count);
    // The user with UserInfos, UserType and Country makes 4. The subscription adds 6: itself,
    // Seat, Product, the release, its Platform and the inner User. The scan adds 5: itself, its
    // key, the key's Scan, one CadroMetas entry and its CadroMetaType. The null entry is not
    // counted, so 4 + 6 + 5 = 15.
    EXPECT_EQ(count, 15);

    EXPECT_EQ(user->LockoutEnd, DateTimeOffset(2024, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(user->UserInfos->UserType->Name, "Clinician");
    EXPECT_EQ(user->UserInfos->Country->Code, "DE");
    const auto& subscription = user->Subscriptions->at(0);
    EXPECT_EQ(subscription->Seat->Mobile, 2);
    EXPECT_EQ(subscription->Product->Releases->at(0)->Platform->Name, "Android");
    EXPECT_EQ(subscription->User->Id, "u1");
    // The inner user has just the Id it was sent with; nothing links it to the outer user or fills
    // in the rest.
    EXPECT_FALSE(subscription->User->Subscriptions);
    const auto& scan = user->CadroScans->at(0);
    // The offset of the text is kept as 120 minutes and is not turned into UTC.
    EXPECT_EQ(scan->CreatedAt.OffsetMinutes(), 120);
    EXPECT_EQ(scan->CadroDecryptionKey->Scan->Id, "c1");
    // Both scans have the Id "c1", yet they must be two objects: reading does not join records by
    // their Id.
    EXPECT_NE(scan->CadroDecryptionKey->Scan, scan);
    EXPECT_EQ(scan->CadroMetas->at(0)->CadroMetaType->Name, "Upload");
    // A null inside a list is accepted and keeps its place, unlike a null for a nested record such
    // as Seat, which is refused.
    EXPECT_FALSE(scan->CadroMetas->at(1));

    // The text cannot be compared with the body above, because writing follows the order of the
    // member table and adds values such as ForceMfa that the body leaves out. It is read and
    // written once more instead, and the two written texts must agree.
    const std::string written = JB::Dump(JB::Write(user));
    const auto again = JB::Read<std::shared_ptr<BrenmoorUser>>(JB::Parse(written));
    EXPECT_EQ(*again, *user);
    EXPECT_EQ(JB::Dump(JB::Write(again)), written);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Every record
// ---------------------------------------------------------------------------------------------------------------

// Their types name each other in cycles, so the fully set record nests one level deep.
#define EXPECTATION(Type, ...) RECORD_EXPECTATION_NESTED(Type, 1, __VA_ARGS__)

// After the type come the text of a default record and then the keys in the order they are
// written. Optional dates stay out of the default text while plain ones appear: UserInfo writes
// CreatedAt but not TrialEnd. CadroDecryptionKey has nullptr in place of a text, because a default
// key lacks its required Id and writing it fails. A member added to a record needs its key here,
// at the position it is written.
EXPECTATION(UserType, R"({"Id":0})", "Id", "Name", "UserInfos")
EXPECTATION(UserInfo, R"({"UserTypeId":0,"PrimaryMfa":0,"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id",
            "UserId", "UserTypeId", "CountryId", "PrimaryMfa", "TrialEnd", "CreatedAt", "User", "UserType",
            "Country", "CompanyName", "ExternalAvatarUrl", "StripeCustomerId")
EXPECTATION(
    BrenmoorUser,
    R"({"ForceMfa":false,"EmailConfirmed":false,"PhoneNumberConfirmed":false,"TwoFactorEnabled":false,"LockoutEnabled":false,"AccessFailedCount":0})",
    "FullName", "FirstName", "LastName", "ForceMfa", "Address", "Subscriptions", "UserStreams",
    "DeviceMetadatas", "CadroScans", "AclRoleControl", "ScheduledEmailsSent", "UserInfos", "Agreements",
    "UserActivity", "AppleId", "Id", "UserName", "NormalizedUserName", "Email", "NormalizedEmail",
    "EmailConfirmed", "PasswordHash", "SecurityStamp", "ConcurrencyStamp", "PhoneNumber",
    "PhoneNumberConfirmed", "TwoFactorEnabled", "LockoutEnd", "LockoutEnabled", "AccessFailedCount")
EXPECTATION(BrenmoorRole, R"({})", "Description", "AclRoleControl", "Id", "Name", "NormalizedName",
            "ConcurrencyStamp")
EXPECTATION(AclControl, R"({})", "Id", "Name", "Description", "AclRoleControl")
EXPECTATION(AclRoleControl, R"({})", "Id", "RoleId", "ControlId", "UserId", "User", "Role", "Control")
EXPECTATION(Agreements, R"({"DidAgree":false,"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id", "UserId",
            "AgreementName", "DidAgree", "Country", "CreatedAt", "User")
EXPECTATION(AppleId, R"({})", "Id", "UserId", "User")
EXPECTATION(UserActivity, R"({"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id", "UserId", "CreatedAt", "User")
EXPECTATION(ScheduledEmailsSent, R"({"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id", "UserId",
            "EmailTemplate", "UniqueAttribution", "CreatedAt", "User")
EXPECTATION(DeviceMetadata, R"({"LastLogin":"0001-01-01T00:00:00+00:00"})", "Id", "Name", "LastLogin",
            "UserId", "HardwareId", "SubscriptionId", "Type", "User", "Subscription")
EXPECTATION(CadroScans, R"({"Size":0,"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id", "UserId", "FileMeta",
            "FileName", "Fingerprint", "Nickname", "Status", "LifeDuration", "IpAddress", "IsInfected",
            "S3Key", "Size", "CreatedAt", "UpdatedAt", "User", "CadroPublic", "CadroDecryptionKey",
            "CadroGlobal", "CadroSession", "CadroSharedWiths", "CadroMetas")
EXPECTATION(CadroPublic, R"({})", "Id", "ScanId", "Scan")
EXPECTATION(CadroDecryptionKey, nullptr, "Id", "ScanId", "Iv", "Key", "Scan")
EXPECTATION(CadroGlobal, R"({})", "Id", "ScanId", "Scan")
EXPECTATION(CadroSession, R"({})", "Id", "ScanId", "SessionId", "Scan")
EXPECTATION(CadroSharedWith, R"({})", "Id", "ScanId", "Email", "Scan")
EXPECTATION(CadroMeta, R"({"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Id", "ScanId", "TypeId", "Actor",
            "Acted", "CreatedAt", "Scan", "CadroMetaType")
EXPECTATION(CadroMetaType, R"({})", "Id", "Name", "Description", "CadroMetas")
EXPECTATION(Subscription, R"({"CancelAtPeriodEnd":false})", "Id", "ProductId", "SubscriptionLevelId",
            "UserId", "RenewalDate", "State", "StripeSubscriptionId", "StripeSetupIntentId",
            "CancelAtPeriodEnd", "CreatedAt", "Product", "Seat", "SubscriptionLevel", "DeviceMetadatas",
            "SubscriptionItems", "User")
EXPECTATION(Seat, R"({"Desktop":0,"Mobile":0})", "Id", "SubscriptionId", "Desktop", "Mobile", "Subscription")
EXPECTATION(SubscriptionItems, R"({"Quantity":0})", "Subscription", "SubscriptionAddon", "Id",
            "SubscriptionAddonId", "SubscriptionId", "Quantity")
EXPECTATION(SubscriptionAddon, R"({"QuantityAllowed":0})", "ProductSubscriptionLevel", "SubscriptionItems",
            "Id", "Name", "ProductReference", "ProductSubscriptionLevelId", "StripeProductId",
            "QuantityAllowed")
EXPECTATION(SubscriptionLevel, R"({"SizeBytes":0,"IsDiagnostic":false})", "Id", "Name", "Description",
            "SizeBytes", "IsDiagnostic", "AutoStreams", "DiagnosticReleases", "Subscriptions",
            "ProductSubscriptionLevels", "ChangelogSubscriptionLevel", "SubscriptionLevelWhitelists")
EXPECTATION(SubscriptionLevelWhitelist, R"({})", "Id", "SubscriptionLevelId", "CountryCode", "CountryName",
            "SubscriptionLevel")
EXPECTATION(Product, R"({})", "Id", "Name", "Description", "Subscriptions", "Releases",
            "ProductSubscriptionLevels", "Changelogs")
EXPECTATION(ProductSubscriptionLevel, R"({})", "Id", "ProductId", "SubscriptionLevelId", "StripeId",
            "NonConformityId", "Product", "SubscriptionLevel", "NonConformity",
            "ProductSubscriptionLevelFeatures", "SubscriptionLevels", "GoogleAdsConversions")
EXPECTATION(ProductSubscriptionLevelFeature, R"({})", "Id", "ProductSubscriptionLevelId", "FeatureId",
            "ProductSubscriptionLevel", "Feature")
EXPECTATION(Feature, R"({})", "Id", "Name", "Description", "ProductSubscriptionLevelFeatures")
EXPECTATION(GoogleAdsConversion, R"({})", "Id", "ProductSubscriptionLevelId", "Interval",
            "GoogleConversionCode", "ProductSubscriptionLevel")
EXPECTATION(Bloc, R"({"Rank":0})", "Id", "Name", "Description", "Rank", "BlocPrices", "BlocCountries")
EXPECTATION(BlocCountry, R"({})", "Id", "BlocId", "CountryId", "Bloc", "Country")
EXPECTATION(BlocPrice, R"({})", "Id", "BlocId", "StripePriceId", "Bloc")
EXPECTATION(Release, R"({"SizeBytes":0})", "Id", "ProductId", "PlatformId", "Version", "FileExtension",
            "SizeBytes", "UploadedAt", "UpdatedAt", "Product", "Platform", "ReleasesLives",
            "DiagnosticReleases")
EXPECTATION(Platform, R"({})", "Id", "Name", "Description", "Releases")
EXPECTATION(Stream, R"({})", "Id", "Name", "Description", "AutoStreams", "UserStreams", "ReleasesLives")
EXPECTATION(AutoStream, R"({})", "Id", "SubscriptionLevelId", "StreamId", "SubscriptionLevel", "Stream")
EXPECTATION(UserStream, R"({})", "Id", "UserId", "StreamId", "Stream", "User")
EXPECTATION(ReleasesLive, R"({"LiveAt":"0001-01-01T00:00:00+00:00","CreatedAt":"0001-01-01T00:00:00+00:00"})",
            "Id", "ReleaseId", "StreamId", "LiveAt", "CreatedAt", "Release", "Stream")
EXPECTATION(DiagnosticRelease, R"({})", "Id", "SubscriptionLevelId", "ReleaseId", "CountryId",
            "SubscriptionLevel", "Release", "Country")
EXPECTATION(Countries, R"({})", "Name", "Code", "DiagnosticReleases", "UserInfo", "BlocCountries", "Id")
EXPECTATION(
    NonConformity,
    R"({"SendEmail":false,"PauseSubscriptions":false,"CancelLaunch":false,"PullFromSale":false,"CreatedAt":"0001-01-01T00:00:00+00:00"})",
    "Id", "Name", "Description", "Link", "DisplayTitle", "DisplayText", "JsmTicket", "SendEmail",
    "PauseSubscriptions", "CancelLaunch", "PullFromSale", "CreatedAt", "ProductSubscriptionLevels")
EXPECTATION(Changelogs, R"({"Date":"0001-01-01T00:00:00+00:00"})", "Id", "ProductId", "Version", "Date",
            "ChangelogItem", "Product")
EXPECTATION(ChangelogItem, R"({})", "Id", "ChangelogId", "TypeId", "Description", "ChangelogType",
            "Changelogs", "ChangelogSubscriptionLevel")
EXPECTATION(ChangelogType, R"({})", "Id", "Name", "Description", "ChangelogItem")
EXPECTATION(ChangelogSubscriptionLevel, R"({})", "Id", "ChangelogItemId", "SubscriptionLevelId",
            "SubscriptionLevel", "ChangelogItem")

#undef EXPECTATION

namespace RecordRoundTrip {

using StoredEntityRecords = testing::Types<
    Tavrisk::UserType, Tavrisk::UserInfo, Tavrisk::BrenmoorUser, Tavrisk::BrenmoorRole, Tavrisk::AclControl,
    Tavrisk::AclRoleControl, Tavrisk::Agreements, Tavrisk::AppleId, Tavrisk::UserActivity,
    Tavrisk::ScheduledEmailsSent, Tavrisk::DeviceMetadata, Tavrisk::CadroScans, Tavrisk::CadroPublic,
    Tavrisk::CadroDecryptionKey, Tavrisk::CadroGlobal, Tavrisk::CadroSession, Tavrisk::CadroSharedWith,
    Tavrisk::CadroMeta, Tavrisk::CadroMetaType, Tavrisk::Subscription, Tavrisk::Seat,
    Tavrisk::SubscriptionItems, Tavrisk::SubscriptionAddon, Tavrisk::SubscriptionLevel,
    Tavrisk::SubscriptionLevelWhitelist, Tavrisk::Product, Tavrisk::ProductSubscriptionLevel,
    Tavrisk::ProductSubscriptionLevelFeature, Tavrisk::Feature, Tavrisk::GoogleAdsConversion, Tavrisk::Bloc,
    Tavrisk::BlocCountry, Tavrisk::BlocPrice, Tavrisk::Release, Tavrisk::Platform, Tavrisk::Stream,
    Tavrisk::AutoStream, Tavrisk::UserStream, Tavrisk::ReleasesLive, Tavrisk::DiagnosticRelease,
    Tavrisk::Countries, Tavrisk::NonConformity, Tavrisk::Changelogs, Tavrisk::ChangelogItem,
    Tavrisk::ChangelogType, Tavrisk::ChangelogSubscriptionLevel>;

// A record is tested only if its type is in the list above, so a new one needs both an EXPECTATION
// entry and a place there. The instantiation stays in this namespace because the macro looks for
// the registered suite in it.
INSTANTIATE_TYPED_TEST_SUITE_P(StoredEntityRecordTest, RecordRoundTripTest, StoredEntityRecords, RecordNames);

}  // namespace RecordRoundTrip
