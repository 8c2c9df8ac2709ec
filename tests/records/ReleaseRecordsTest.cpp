// The release, device and content records: how their bodies bind (absent, null and present members, keys in
// other letter case, arrays where one record belongs, lists named like single records, vectors that are
// always written whole), and the round trip of every record.
#include <gtest/gtest.h>

#include "service/records/AddUserStream.h"
#include "service/records/AnatomySessionDto.h"
#include "service/records/ChangelogDto.h"
#include "service/records/ChangelogItemDto.h"
#include "service/records/CollabSharingV2.h"
#include "service/records/DeviceMetadataAssign.h"
#include "service/records/PlatformDto.h"
#include "service/records/ReleaseForProduct.h"
#include "service/records/ReleasesDto.h"
#include "service/records/ReleasesId.h"
#include "service/records/ReleasesLiveDto.h"
#include "service/records/SerializableVector3Dto.h"
#include "service/records/StreamDto.h"
#include "service/records/UrlVersion.h"
#include "service/records/UrlVersionMediaResponse.h"
#include "service/records/UsersInStream.h"
#include "tests/records/RecordRoundTrip.h"

namespace JB = Tavrisk::JsonBinding;
using RecordRoundTrip::BindingCase;
using RecordRoundTrip::ReadThenWrite;

namespace {

// Each of these constants is a pointer to one instance of ReadThenWrite, so a table row can name
// its record type in one word; the pointer converts to the std::function that BindingCase holds.
// The body is read through a shared_ptr, as a nested record would be, which is why an array where
// an object belongs fails with a path instead of being taken as a list.
const auto kSession = ReadThenWrite<Tavrisk::AnatomySessionDto>;
const auto kVector = ReadThenWrite<Tavrisk::SerializableVector3Dto>;
const auto kLanguage = ReadThenWrite<Tavrisk::UrlVersionMediaResponse>;
const auto kChangelog = ReadThenWrite<Tavrisk::ChangelogDto>;
const auto kCollab = ReadThenWrite<Tavrisk::CollabSharingV2>;
const auto kRelease = ReadThenWrite<Tavrisk::ReleasesId>;
const auto kLive = ReadThenWrite<Tavrisk::ReleasesLiveDto>;

// The two members an AnatomySessionDto writes even when the body names neither. The fragment has
// no braces and no outer commas, so the row using it must add them: with Code read as "c" the
// whole text is {"Code":"c","CameraDistance":0.0,"IsFemale":false}. A row that sets either member
// has to spell out both itself.
const std::string kSessionValues = R"("CameraDistance":0.0,"IsFemale":false)";

// A row gives its name, the record's function, the body and either the text written back or
// std::nullopt. With std::nullopt the reading must fail, and the fifth field is the path the error
// has to name; rows that succeed leave that field at its empty default, where it is not looked at.
const std::vector<BindingCase>& ReleaseCases() {
    // Built once, on the first call. Expected texts are compared character by character, so keys
    // stand in the record's own order and spelling, not the body's: objectrotation, CAMERADISTANCE
    // and hiddenObjects come back as HiddenObjects, ObjectRotation, CameraDistance. Float members
    // are written with a decimal point, so a Y of -2 returns as -2.0, and a component that is not
    // given returns as 0.0. The size 4294967296 is 2 to the power 32, the first value that no
    // longer fits in 32 unsigned bits; cut to 32 bits it would come back as 0.
    static const std::vector<BindingCase> cases = {
        // Anatomy sessions: absent vectors are left out, the float and the bool always written.
        {"absent vectors are left out", kSession, R"({"Code":"c"})",
         R"({"Code":"c",)" + kSessionValues + "}"},
        {"null camera distance fails", kSession, R"({"CameraDistance":null})", std::nullopt,
         "CameraDistance"},
        {"null vector fails", kSession, R"({"ObjectRotation":null})", std::nullopt, "ObjectRotation"},
        {"vector given an array fails", kSession, R"({"CameraPanned":[1,2,3]})", std::nullopt,
         "CameraPanned"},
        {"vectors read in other letter case", kSession,
         R"({"objectrotation":{"x":1.5,"Y":-2},"CAMERADISTANCE":3.25,"hiddenObjects":["liver"]})",
         R"({"HiddenObjects":["liver"],"ObjectRotation":{"Id":0,"X":1.5,"Y":-2.0,"Z":0.0},)"
         R"("CameraDistance":3.25,"IsFemale":false})"},
        {"vector is written whole, Id included", kVector, R"({})", R"({"Id":0,"X":0.0,"Y":0.0,"Z":0.0})"},
        {"vector component as text fails", kVector, R"({"X":"1"})", std::nullopt, "X"},
        // Language packs.
        {"language pack data reads", kLanguage,
         R"({"code":200,"data":{"url":"https://127.0.0.1/l","VERSION":"2"}})",
         R"({"Code":200,"Data":{"Url":"https://127.0.0.1/l","Version":"2"}})"},
        {"language pack data given an array fails", kLanguage, R"({"Data":[]})", std::nullopt, "Data"},
        {"null code fails", kLanguage, R"({"Code":null})", std::nullopt, "Code"},
        // Change logs: Logs is a list, the date keeps its offset.
        {"change log entries bind as a list", kChangelog,
         R"({"Version":"1.2","Date":"2023-05-04T10:11:12.1234567+05:30","Logs":[{"Type":"fix"}]})",
         R"({"Version":"1.2","Date":"2023-05-04T10:11:12.1234567+05:30","Logs":[{"Type":"fix"}]})"},
        {"change log entries given one record fail", kChangelog, R"({"Logs":{"Type":"fix"}})", std::nullopt,
         "Logs"},
        {"null date fails", kChangelog, R"({"Date":null})", std::nullopt, "Date"},
        // Collaboration, releases.
        {"null invitation list is no list", kCollab, R"({"Emails":null,"SendEmail":true})",
         R"({"SendEmail":true})"},
        {"bool as text fails", kCollab, R"({"SendEmail":"true"})", std::nullopt, "SendEmail"},
        {"release size beyond 32 bits reads whole", kRelease, R"({"sizeBytes":4294967296,"ID":"r"})",
         R"({"Id":"r","SizeBytes":4294967296})"},
        {"null release size fails", kRelease, R"({"SizeBytes":null})", std::nullopt, "SizeBytes"},
        {"live time keeps its offset", kLive, R"({"LiveAt":"2023-12-31T23:00:00-01:00"})",
         R"({"LiveAt":"2023-12-31T23:00:00-01:00"})"},
    };
    return cases;
}

}  // namespace

// All rows run inside this one test. A wrong text or path is reported under the row's name and the
// loop goes on, but an exception leaving a row that should succeed, or one of another type than
// JsonBindingException in a row that should fail, ends the loop, and the rows after it do not run.
TEST(ReleaseRecordsTest, BodiesBindByTheRulesOfEachMember) {
    RecordRoundTrip::RunCases(ReleaseCases());
}

// ---------------------------------------------------------------------------------------------------------------
// Every record
// ---------------------------------------------------------------------------------------------------------------

RECORD_EXPECTATION(PlatformDto, R"({})", "Id", "Name", "Description")
RECORD_EXPECTATION(StreamDto, R"({})", "Id", "Name", "Description")
RECORD_EXPECTATION(AddUserStream, R"({})", "Email", "StreamName")
RECORD_EXPECTATION(UsersInStream, R"({})", "FullName", "Email", "StreamName")
RECORD_EXPECTATION(ReleasesLiveDto, R"({"LiveAt":"0001-01-01T00:00:00+00:00"})", "ReleaseId", "StreamName",
                   "LiveAt")
RECORD_EXPECTATION(ReleasesDto, R"({"SizeBytes":0})", "FileExtension", "SizeBytes", "Version", "ProductName",
                   "PlatformName")
RECORD_EXPECTATION(ReleasesId, R"({"SizeBytes":0})", "Id", "FileExtension", "SizeBytes", "Version",
                   "ProductName", "PlatformName")
RECORD_EXPECTATION(ReleaseForProduct, R"({"SizeBytes":0})", "Id", "ReleaseId", "StreamName", "FileExtension",
                   "SizeBytes", "Version", "PlatformName")
RECORD_EXPECTATION(DeviceMetadataAssign, R"({})", "Name", "HardwareId", "SubscriptionId", "Type")
RECORD_EXPECTATION(ChangelogDto, R"({"Date":"0001-01-01T00:00:00+00:00"})", "Version", "Date", "Logs")
RECORD_EXPECTATION(ChangelogItemDto, R"({})", "Type", "Description")
RECORD_EXPECTATION(CollabSharingV2, R"({"SendEmail":false})", "Emails", "RoomCode", "SendEmail")
RECORD_EXPECTATION(UrlVersionMediaResponse, R"({"Code":0})", "Code", "Message", "Data")
RECORD_EXPECTATION(UrlVersion, R"({})", "Url", "Version")
RECORD_EXPECTATION(AnatomySessionDto, R"({"CameraDistance":0.0,"IsFemale":false})", "Code", "HiddenObjects",
                   "ObjectRotation", "CameraDistance", "CameraPanned", "IsFemale")
RECORD_EXPECTATION(SerializableVector3Dto, R"({"Id":0,"X":0.0,"Y":0.0,"Z":0.0})", "Id", "X", "Y", "Z")

namespace RecordRoundTrip {

using ReleaseRecords =
    testing::Types<Tavrisk::PlatformDto, Tavrisk::StreamDto, Tavrisk::AddUserStream, Tavrisk::UsersInStream,
                   Tavrisk::ReleasesLiveDto, Tavrisk::ReleasesDto, Tavrisk::ReleasesId,
                   Tavrisk::ReleaseForProduct, Tavrisk::DeviceMetadataAssign, Tavrisk::ChangelogDto,
                   Tavrisk::ChangelogItemDto, Tavrisk::CollabSharingV2, Tavrisk::UrlVersionMediaResponse,
                   Tavrisk::UrlVersion, Tavrisk::AnatomySessionDto, Tavrisk::SerializableVector3Dto>;
// Runs both typed tests for each record in the list. A record needs its RECORD_EXPECTATION above
// this line as well as its place in the list: ExpectationOf has no general definition, and a
// specialization must be declared before its first use. The list goes through an alias because the
// commas between the types would otherwise split the macro's arguments, and the macro must stand
// in the namespace where the suite was registered. The prefix keeps these instances apart from
// those of other files, as in Release/RecordRoundTripTest/PlatformDto.
INSTANTIATE_TYPED_TEST_SUITE_P(Release, RecordRoundTripTest, ReleaseRecords, RecordNames);

}  // namespace RecordRoundTrip
