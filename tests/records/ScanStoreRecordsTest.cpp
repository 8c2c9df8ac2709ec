// The scan-store records: how their bodies bind (absent, null and present members, keys in other letter case,
// arrays where one record belongs, lists named like single records, the null-allowed Info), the two date-time
// kinds of CadroScan, the texts of CadroScanStatus, and the round trip of every record.
#include <gtest/gtest.h>

#include "foundation/EnumHelper.h"
#include "service/records/Bucket.h"
#include "service/records/CadroDownloadResponse.h"
#include "service/records/CadroFinishUploadRequest.h"
#include "service/records/CadroGetMetaResponse.h"
#include "service/records/CadroGetScanResponse.h"
#include "service/records/CadroGetScansResponse.h"
#include "service/records/CadroGetSimpleResponse.h"
#include "service/records/CadroPutPublicResponse.h"
#include "service/records/CadroScan.h"
#include "service/records/CadroScanStatus.h"
#include "service/records/CadroStartUploadRequest.h"
#include "service/records/CadroStartUploadResponse.h"
#include "service/records/CadroStorageResponse.h"
#include "service/records/DecryptionKey.h"
#include "service/records/Meta.h"
#include "service/records/ObjectDetail.h"
#include "service/records/ObjectItem.h"
#include "service/records/PartETag.h"
#include "service/records/S3Event.h"
#include "tests/records/PinnedTimeZone.h"
#include "tests/records/RecordRoundTrip.h"

namespace JB = Tavrisk::JsonBinding;
using RecordRoundTrip::BindingCase;
using RecordRoundTrip::ReadThenWrite;

namespace {

// Pointers to instances of ReadThenWrite, one for each record type that the table reads at the top
// level. The choice decides how a failure path begins: a null Size is reported as "Size" when read
// with kScan, but as "Items[1].Size" when the scan is the second one in a list read with kSimple.
const auto kSimple = ReadThenWrite<Tavrisk::CadroGetSimpleResponse>;
const auto kScan = ReadThenWrite<Tavrisk::CadroScan>;
const auto kScanInfo = ReadThenWrite<Tavrisk::CadroGetScanResponse>;
const auto kMeta = ReadThenWrite<Tavrisk::CadroGetMetaResponse>;
const auto kDownload = ReadThenWrite<Tavrisk::CadroDownloadResponse>;
const auto kFinish = ReadThenWrite<Tavrisk::CadroFinishUploadRequest>;
const auto kEvent = ReadThenWrite<Tavrisk::S3Event>;

// What a CadroScan writes whose only members set are those given, each slot in table order: the members
// before Expires (LifeDuration, UpdatedAt), those between Expires and Size (OwnerEmail, Id), and those
// between Size and CreatedAt.
std::string ScanWritten(const std::string& beforeExpires = "", const std::string& beforeSize = "",
                        const std::string& size = "0", const std::string& afterSize = "") {
    // Own, Expires, Size and CreatedAt are written whatever was read, so they are fixed here. Each
    // fragment passed in must end with its own comma, while size is the bare number, as text,
    // because its comma is added here. For example, a beforeSize of "Id":"a", gives
    // {"Own":false,"Expires":"0001-01-01T00:00:00","Id":"a","Size":0,"CreatedAt":"0001-01-01T00:00:00+00:00"}.
    // The default Expires has no zone and so no suffix; CreatedAt always carries an offset.
    return R"({"Own":false,)" + beforeExpires + R"("Expires":"0001-01-01T00:00:00",)" + beforeSize +
           R"("Size":)" + size + "," + afterSize + R"("CreatedAt":"0001-01-01T00:00:00+00:00"})";
}

// The one member an S3Event writes even when the body leaves it out. It has neither braces nor
// commas, so a row adds them: a body with no known key comes back as this text between two braces.
const std::string kEventTime = R"("time":"0001-01-01T00:00:00+00:00")";

// Rows have the form that RunCases expects: a text to be written back, or std::nullopt and the
// path of the failure. Paths join member names with dots and count list elements from 0, so in a
// list of an empty scan and one with a null Size the failure is at Items[1].Size. They use the key
// of the JSON, as in detail.object.size, not the name of the C++ member.
const std::vector<BindingCase>& ScanStoreCases() {
    // Null is treated by the kind of member. A text or UpdatedAt becomes no value and is left out
    // when written, a null inside a list of texts stays there as null, and numbers, Expires and
    // the nested records Storage, CadroScan and DecryptionKey refuse it. Info alone accepts null
    // and is written as null when there is none. The Size 8589934593 is twice 2 to the power 32,
    // plus 1, so a value cut to 32 bits would show up as 1. Keys match regardless of letter case,
    // but a dash counts: DetailType does not bind to detail-type.
    static const std::vector<BindingCase> cases = {
        // The scan list.
        {"absent Items stays no list, not an empty one", kSimple, R"({"Storage":{"UsedSpace":5}})",
         R"({"Storage":{"UsedSpace":5,"TotalSpace":0}})"},
        {"empty Items stays an empty list", kSimple, R"({"Items":[]})", R"({"Items":[]})"},
        {"null Storage fails", kSimple, R"({"Storage":null,"Items":[]})", std::nullopt, "Storage"},
        {"null storage figure fails", kSimple, R"({"Storage":{"TotalSpace":null}})", std::nullopt,
         "Storage.TotalSpace"},
        {"Storage given an array fails", kSimple, R"({"Storage":[{"UsedSpace":1}]})", std::nullopt,
         "Storage"},
        {"Items given one scan fails", kSimple, R"({"Items":{"Id":"a"}})", std::nullopt, "Items"},
        {"keys in other letter case bind", kSimple, R"({"items":[{"ID":"a","filemeta":"vxl"}]})",
         R"({"Items":[)" + ScanWritten("", R"("Id":"a",)", "0", R"("FileMeta":"vxl",)") + "]}"},
        {"a failure names the scan in the list", kSimple, R"({"Items":[{},{"Size":null}]})", std::nullopt,
         "Items[1].Size"},
        // One scan.
        {"absent Size reads 0", kScan, R"({"Id":"a"})", ScanWritten("", R"("Id":"a",)")},
        {"null Size fails", kScan, R"({"Size":null})", std::nullopt, "Size"},
        {"Size beyond 32 bits reads whole", kScan, R"({"Size":8589934593})",
         ScanWritten("", "", "8589934593")},
        {"null UpdatedAt is no value", kScan, R"({"UpdatedAt":null})", ScanWritten()},
        {"UpdatedAt keeps its offset", kScan, R"({"UpdatedAt":"2023-05-04T10:11:12.5-03:30"})",
         ScanWritten(R"("UpdatedAt":"2023-05-04T10:11:12.5-03:30",)")},
        {"null Expires fails", kScan, R"({"Expires":null})", std::nullopt, "Expires"},
        {"null text is no text", kScan, R"({"Status":null,"FileName":null})", ScanWritten()},
        {"status text is taken as sent", kScan, R"({"Status":"ARCHIVED"})",
         ScanWritten("", "", "0", R"("Status":"ARCHIVED",)")},
        // Scan information: Info may be absent or null, and an empty one is written as null.
        {"absent Info reads none and writes null", kScanInfo, R"({"CadroScan":{"Id":"a"}})",
         R"({"CadroScan":)" + ScanWritten("", R"("Id":"a",)") + R"(,"Info":null})"},
        {"null Info reads none", kScanInfo, R"({"Info":null})", R"({"Info":null})"},
        {"present Info reads", kScanInfo, R"({"info":{"SharedWith":["b@c.d"]}})",
         R"({"Info":{"SharedWith":["b@c.d"]}})"},
        {"Info given an array fails", kScanInfo, R"({"Info":[]})", std::nullopt, "Info"},
        {"null CadroScan fails", kScanInfo, R"({"CadroScan":null})", std::nullopt, "CadroScan"},
        // Meta is a list although its name is singular.
        {"Meta binds as a list", kMeta, R"({"Meta":[{"Type":"share","Actor":"a"}],"Status":"UPLOADED"})",
         R"({"Meta":[{"Type":"share","Actor":"a","CreatedAt":"0001-01-01T00:00:00+00:00"}],"Status":"UPLOADED"})"},
        {"Meta given one record fails", kMeta, R"({"Meta":{"Type":"share"}})", std::nullopt, "Meta"},
        {"null in the shared-with texts is no text", kMeta, R"({"SharedWith":["a",null]})",
         R"({"SharedWith":["a",null]})"},
        // Download: the key texts are not checked here.
        {"key texts that are not Base64 read", kDownload,
         R"({"Url":"https://x/p.zip","decryptionKey":{"iv":"%%%","Key":"not base64"}})",
         R"({"Url":"https://x/p.zip","DecryptionKey":{"Iv":"%%%","Key":"not base64"}})"},
        {"null DecryptionKey fails", kDownload, R"({"DecryptionKey":null})", std::nullopt, "DecryptionKey"},
        // Uploads and storage events.
        {"parts bind as a list", kFinish, R"({"ScanId":"s","Parts":[{"PartNumber":2,"ETag":"\"e\""}]})",
         R"({"ScanId":"s","Parts":[{"PartNumber":2,"ETag":"\"e\""}]})"},
        {"null part number fails", kFinish, R"({"Parts":[{"PartNumber":null}]})", std::nullopt,
         "Parts[0].PartNumber"},
        {"event keys bind, also in other letter case", kEvent,
         R"({"detail-type":"Object Created","SOURCE":"aws.s3","detail":{"Bucket":{"name":"b"},)"
         R"("object":{"key":"k","size":3},"source-ip-address":"127.0.0.1"}})",
         R"({"detail-type":"Object Created","source":"aws.s3",)" + kEventTime +
             R"(,"detail":{"bucket":{"name":"b"},"object":{"key":"k","size":3},)"
             R"("source-ip-address":"127.0.0.1"}})"},
        {"member names in place of event keys are skipped", kEvent,
         R"({"DetailType":"Object Created","SourceIpAddress":"x"})", "{" + kEventTime + "}"},
        {"event time keeps its offset", kEvent, R"({"time":"2023-05-04T10:11:12Z"})",
         R"({"time":"2023-05-04T10:11:12+00:00"})"},
        {"null object size fails", kEvent, R"({"detail":{"object":{"size":null}}})", std::nullopt,
         "detail.object.size"},
    };
    return cases;
}

}  // namespace

// Needs no pinned time zone: the dates in the rows either carry an offset that is kept or are the
// constructor's defaults. A row that reads a CreatedAt without an offset, or an Expires with one,
// would depend on the machine's zone and belongs in a test that pins it.
TEST(ScanStoreRecordsTest, BodiesBindByTheRulesOfEachMember) {
    RecordRoundTrip::RunCases(ScanStoreCases());
}

// Gives the same text to both date members of a scan, in the three forms a date can take (Z, a
// numeric offset, neither), and checks what each member makes of it. Expires holds a kind and no
// offset, CreatedAt holds an offset, so they agree on the instant but not on the text they write.
TEST(ScanStoreRecordsTest, ExpiresTakesTheKindOfItsTextWhileCreatedAtKeepsItsOffset) {
    // Has to be a named object declared before the first read: the zone is consulted while texts
    // are read and again when a local time is written, and an unnamed temporary would restore the
    // old zone at the end of this statement. The destructor puts the old zone back even if a read
    // throws.
    PinnedTimeZone zone;  // +02:00 in May
    // Pastes the two texts between quotes without escaping them, so they must not contain a quote
    // or a backslash. It reads into the record itself and not through a shared_ptr, so the result
    // can be used without a null check.
    const auto read = [](const char* expires, const char* createdAt) {
        return JB::Read<Tavrisk::CadroScan>(
            JB::Parse(std::string(R"({"Expires":")") + expires + R"(","CreatedAt":")" + createdAt + "\"}"));
    };
    const Tavrisk::CadroScan utc = read("2023-05-04T10:11:12Z", "2023-05-04T10:11:12Z");
    EXPECT_EQ(utc.Expires.Kind(), Tavrisk::DateTimeKind::Utc);
    // The hour stays as written. A conversion to the pinned zone would have made it 12.
    EXPECT_EQ(utc.Expires.Hour(), 10);
    EXPECT_EQ(utc.CreatedAt.OffsetMinutes(), 0);

    // An offset on Expires gives the same instant in the device's time; CreatedAt keeps the offset written.
    const Tavrisk::CadroScan offset = read("2023-05-04T10:11:12-05:00", "2023-05-04T10:11:12-05:00");
    EXPECT_EQ(offset.Expires.Kind(), Tavrisk::DateTimeKind::Local);
    // 10:11:12 at -05:00 is 15:11:12 in UTC, which is 17:11:12 at the +02:00 that the pinned zone
    // has in May.
    EXPECT_EQ(offset.Expires.ToIso8601(), "2023-05-04T17:11:12+02:00");
    EXPECT_EQ(offset.CreatedAt.ToIso8601(), "2023-05-04T10:11:12-05:00");
    // Compares instants, not clock readings: 17:11:12+02:00 and 10:11:12-05:00 both come to
    // 15:11:12 UTC, so the ticks must be equal although the texts above differ.
    EXPECT_EQ(offset.Expires.ToUniversalTime().Ticks(), offset.CreatedAt.UtcTicks());

    // Neither: Expires is of no zone and is written back without a suffix; CreatedAt takes the device's
    // offset.
    const Tavrisk::CadroScan plain = read("2023-05-04T10:11:12", "2023-05-04T10:11:12");
    EXPECT_EQ(plain.Expires.Kind(), Tavrisk::DateTimeKind::Unspecified);
    // 120 minutes is the summer offset of the pinned zone on that date; a date in January would
    // give 60.
    EXPECT_EQ(plain.CreatedAt.OffsetMinutes(), 120);
    const JB::Value written = JB::Write(plain);
    // With no suffix the text reads back as Unspecified again, so a scan that is read and written
    // does not gain a zone it never had. CreatedAt cannot keep that distinction: once read, the
    // offset it was given is written out.
    EXPECT_EQ(written["Expires"], "2023-05-04T10:11:12");
    EXPECT_EQ(written["CreatedAt"], "2023-05-04T10:11:12+02:00");
}

// CadroScan keeps its status as plain text, so this test alone covers the enumeration: the number
// of each member and the text it converts to.
TEST(ScanStoreRecordsTest, ScanStatusTextsEqualTheirNames) {
    using Tavrisk::Api::CadroScanStatus;
    const struct {
        CadroScanStatus status;
        std::int32_t number;
        const char* text;
    } cases[] = {
        {CadroScanStatus::UPLOADED, 0, "UPLOADED"},   {CadroScanStatus::EXPIRED, 1, "EXPIRED"},
        {CadroScanStatus::MOVING, 2, "MOVING"},       {CadroScanStatus::DELETED, 3, "DELETED"},
        {CadroScanStatus::UPLOADING, 4, "UPLOADING"}, {CadroScanStatus::FAILED, 5, "FAILED"},
    };
    // A member added to the enumeration without a row here fails at this point. It is an ASSERT,
    // so the rows are not checked once the counts differ.
    ASSERT_EQ(EnumHelper::Members<CadroScanStatus>().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(static_cast<std::int32_t>(c.status), c.number);
        // Two separate lookups, the text meant for output and the name of the member, are each
        // compared with the same literal, so a change to either one is noticed.
        EXPECT_EQ(EnumHelper::ToEnumString(c.status), c.text);
        EXPECT_EQ(EnumHelper::EnumName(c.status), c.text);
    }
    // 6 is the first number after FAILED, so no member has it. The conversion must throw and not
    // return an empty text or the digits; a new member numbered 6 would need another value here.
    EXPECT_THROW(EnumHelper::ToEnumString(static_cast<CadroScanStatus>(6)), std::invalid_argument);
}

// Key is assigned before Iv on purpose of the check: the order written must come from the record's
// member table and not from the order of assignment. The whole text is compared, so swapped keys
// fail even though they would mean the same as JSON.
TEST(ScanStoreRecordsTest, DownloadKeyIsWrittenIvFirst) {
    Tavrisk::CadroDownloadResponse download;
    download.Url = "https://127.0.0.1/p";
    // The nested record is held by pointer and a new response has none, which is why its default
    // form is written as {}. It must be created before its members are set through the pointer.
    download.DecryptionKey = std::make_shared<Tavrisk::DecryptionKey>();
    download.DecryptionKey->Key = "a2V5";
    download.DecryptionKey->Iv = "aXY=";
    EXPECT_EQ(JB::Dump(JB::Write(download)),
              R"({"Url":"https://127.0.0.1/p","DecryptionKey":{"Iv":"aXY=","Key":"a2V5"}})");
}

// ---------------------------------------------------------------------------------------------------------------
// Every record
// ---------------------------------------------------------------------------------------------------------------

RECORD_EXPECTATION(CadroGetSimpleResponse, R"({})", "Storage", "Items")
RECORD_EXPECTATION(CadroStorageResponse, R"({"UsedSpace":0,"TotalSpace":0})", "UsedSpace", "TotalSpace")
RECORD_EXPECTATION(
    CadroScan,
    R"({"Own":false,"Expires":"0001-01-01T00:00:00","Size":0,"CreatedAt":"0001-01-01T00:00:00+00:00"})",
    "Own", "LifeDuration", "UpdatedAt", "Expires", "OwnerEmail", "Id", "Size", "FileName", "Fingerprint",
    "Nickname", "Status", "FileMeta", "CreatedAt")
RECORD_EXPECTATION(CadroGetScanResponse, R"({"Info":null})", "CadroScan", "Info")
RECORD_EXPECTATION(CadroGetMetaResponse, R"({})", "Meta", "SharedWith", "Status")
RECORD_EXPECTATION(Meta, R"({"CreatedAt":"0001-01-01T00:00:00+00:00"})", "Type", "Actor", "Acted",
                   "CreatedAt")
RECORD_EXPECTATION(CadroDownloadResponse, R"({})", "Url", "DecryptionKey")
RECORD_EXPECTATION(DecryptionKey, R"({})", "Iv", "Key")
RECORD_EXPECTATION(CadroGetScansResponse, R"({})", "Items")
RECORD_EXPECTATION(CadroPutPublicResponse, R"({})", "Uuid")
RECORD_EXPECTATION(CadroStartUploadRequest, R"({"NumberOfParts":0})", "Fingerprint", "FileName",
                   "NumberOfParts", "DecryptionKey", "LifeDuration", "Nickname", "Emails", "FileMeta",
                   "SessionId")
RECORD_EXPECTATION(CadroStartUploadResponse, R"({})", "Id", "UploadId", "Urls", "ThumbnailUrl")
RECORD_EXPECTATION(CadroFinishUploadRequest, R"({})", "ScanId", "UploadId", "Parts")
RECORD_EXPECTATION(PartETag, R"({"PartNumber":0})", "PartNumber", "ETag")
RECORD_EXPECTATION(S3Event, R"({"time":"0001-01-01T00:00:00+00:00"})", "version", "id", "detail-type",
                   "source", "account", "time", "region", "resources", "detail")
RECORD_EXPECTATION(ObjectDetail, R"({})", "version", "bucket", "object", "request-id", "requester",
                   "source-ip-address", "reason", "deletion-type")
RECORD_EXPECTATION(ObjectItem, R"({"size":0})", "key", "size", "sequencer")
RECORD_EXPECTATION(Bucket, R"({})", "name")

namespace RecordRoundTrip {

using ScanStoreRecords =
    testing::Types<Tavrisk::CadroGetSimpleResponse, Tavrisk::CadroStorageResponse, Tavrisk::CadroScan,
                   Tavrisk::CadroGetScanResponse, Tavrisk::CadroGetMetaResponse, Tavrisk::Meta,
                   Tavrisk::CadroDownloadResponse, Tavrisk::DecryptionKey, Tavrisk::CadroGetScansResponse,
                   Tavrisk::CadroPutPublicResponse, Tavrisk::CadroStartUploadRequest,
                   Tavrisk::CadroStartUploadResponse, Tavrisk::CadroFinishUploadRequest, Tavrisk::PartETag,
                   Tavrisk::S3Event, Tavrisk::ObjectDetail, Tavrisk::ObjectItem, Tavrisk::Bucket>;
// Runs both typed tests for each record listed, so a new record needs an expectation above and an
// entry in the list. These expectations set no bound on nesting, which works only while no record
// leads back to itself through its members; one that does needs RECORD_EXPECTATION_NESTED, or Fill
// would not come to an end in practice. No zone is pinned here: Fill gives Expires a time without
// a zone, which reads back the same anywhere, and the other date kind is filled with a fixed
// offset.
INSTANTIATE_TYPED_TEST_SUITE_P(ScanStore, RecordRoundTripTest, ScanStoreRecords, RecordNames);

}  // namespace RecordRoundTrip
