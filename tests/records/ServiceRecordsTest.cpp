// Every record of the sign-in, account and identity operations: what a default record writes, the keys and
// order of a record with every member set, and that both read back equal.
#include <gtest/gtest.h>

#include "service/records/AuthenticatorQr.h"
#include "service/records/CreateUser.h"
#include "service/records/DeviceMetadataDto.h"
#include "service/records/EncryptionKey.h"
#include "service/records/GeneratedAccessToken.h"
#include "service/records/IdNewPasswordToken.h"
#include "service/records/Login.h"
#include "service/records/NakamaInfo.h"
#include "service/records/NoContentResult.h"
#include "service/records/OldNewPassword.h"
#include "service/records/ProblemDetails.h"
#include "service/records/RecaptchaResponse.h"
#include "service/records/RefreshToken.h"
#include "service/records/RoleDefinition.h"
#include "service/records/SeatDto.h"
#include "service/records/UpdateUser.h"
#include "service/records/UserDto.h"
#include "service/records/UserRole.h"
#include "tests/records/RecordRoundTrip.h"

// Each entry gives the record type, the text a default record writes, and then its keys in the
// order they are written. The default text holds just the members that have a value from the
// start, such as 0 or false; unset ones are left out rather than written as null. UserDto shows
// this: of its 13 keys, six appear in the default text, while the other seven, among them Email,
// CountryId and TrialEnd, do not. A new member therefore needs its key at the right place here,
// and also a place in the default text if it starts with a value.
RECORD_EXPECTATION(Login, R"({"TokenProvider":0})", "Email", "Password", "Token", "TokenProvider")
RECORD_EXPECTATION(RefreshToken, "{}", "Token")
RECORD_EXPECTATION(GeneratedAccessToken, R"({"expires_in":0})", "access_token", "expires_in", "token_type",
                   "scope", "refresh_token")
RECORD_EXPECTATION(
    UserDto,
    R"({"EmailConfirmed":false,"MfaRequired":false,"MfaForced":false,"UserTypeId":0,"Authenticator":false,)"
    R"("PrimaryMfa":0})",
    "Email", "FirstName", "LastName", "EmailConfirmed", "MfaRequired", "MfaForced", "UserTypeId", "CountryId",
    "CompanyName", "PhoneNumberMask", "Authenticator", "PrimaryMfa", "TrialEnd")
RECORD_EXPECTATION(ProblemDetails, "{}", "Type", "Title", "Status", "Detail", "Instance", "extra")
RECORD_EXPECTATION(AuthenticatorQr, "{}", "HashCode", "QrCode")
RECORD_EXPECTATION(IdNewPasswordToken, "{}", "Id", "Token", "NewPassword")
RECORD_EXPECTATION(OldNewPassword, "{}", "OldPassword", "NewPassword")
RECORD_EXPECTATION(NoContentResult, R"({"StatusCode":0})", "StatusCode")
RECORD_EXPECTATION(CreateUser, R"({"UserTypeId":0})", "Email", "Password", "FirstName", "LastName",
                   "RedirectUrl", "UserTypeId", "CompanyName")
RECORD_EXPECTATION(UpdateUser, R"({"EmailConfirmed":false,"UserTypeId":0})", "Password", "FirstName",
                   "LastName", "FullName", "EmailConfirmed", "UserTypeId", "CountryId", "CompanyName")
RECORD_EXPECTATION(DeviceMetadataDto, R"({"LastLogin":"0001-01-01T00:00:00+00:00"})", "Id", "Name",
                   "LastLogin")
RECORD_EXPECTATION(RoleDefinition, "{}", "Name")
RECORD_EXPECTATION(UserRole, "{}", "Email", "RoleName")
RECORD_EXPECTATION(SeatDto, R"({"Desktop":0,"Mobile":0})", "Id", "SubscriptionId", "Desktop", "Mobile")
RECORD_EXPECTATION(RecaptchaResponse, R"({"success":false})", "success", "challenge_ts", "hostname")
RECORD_EXPECTATION(EncryptionKey, "{}", "Id", "Value")
RECORD_EXPECTATION(NakamaInfo, "{}", "Id", "Name", "Key")

namespace RecordRoundTrip {

using ServiceRecords =
    testing::Types<Tavrisk::Login, Tavrisk::RefreshToken, Tavrisk::GeneratedAccessToken, Tavrisk::UserDto,
                   Tavrisk::ProblemDetails, Tavrisk::AuthenticatorQr, Tavrisk::IdNewPasswordToken,
                   Tavrisk::OldNewPassword, Tavrisk::NoContentResult, Tavrisk::CreateUser,
                   Tavrisk::UpdateUser, Tavrisk::DeviceMetadataDto, Tavrisk::RoleDefinition,
                   Tavrisk::UserRole, Tavrisk::SeatDto, Tavrisk::RecaptchaResponse, Tavrisk::EncryptionKey,
                   Tavrisk::NakamaInfo>;
// The suite is instantiated inside RecordRoundTrip because the macro looks up the names of a typed
// suite in the namespace where that suite was registered. The type list decides which records are
// tested: an entry above whose type is missing from the list runs no test, so a new record has to
// be added in both places. RecordNames supplies the last part of each test's name, and the
// ServiceRecordTest prefix keeps these tests apart from other instantiations of the same suite.
INSTANTIATE_TYPED_TEST_SUITE_P(ServiceRecordTest, RecordRoundTripTest, ServiceRecords, RecordNames);

}  // namespace RecordRoundTrip
