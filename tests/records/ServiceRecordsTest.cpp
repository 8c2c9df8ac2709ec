// Every record of the sign-in, account and identity operations: what a default record writes, the keys and
// order of a record with every member set, and that both read back equal.
#include <gtest/gtest.h>

#include <type_traits>

#include "service/records/AuthenticatorQr.h"
#include "service/records/CreateUser.h"
#include "service/records/DeviceMetadataDto.h"
#include "service/records/EncryptionKey.h"
#include "service/records/GeneratedAccessToken.h"
#include "service/records/IdNewPasswordToken.h"
#include "service/records/JsonBinding.h"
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

namespace JB = Tavrisk::JsonBinding;

namespace {

struct Expectation {
    // What a record fresh from its constructor writes: its value-type members only.
    const char* defaults;
    // The keys, in order, of a record whose every member is set.
    std::vector<std::string> keys;
};

template <class R>
Expectation ExpectationOf();

#define EXPECTATION(Type, defaults, ...)                          \
    template <>                                                   \
    Expectation ExpectationOf<Tavrisk::Type>() {                  \
        return {defaults, std::vector<std::string>{__VA_ARGS__}}; \
    }

EXPECTATION(Login, R"({"TokenProvider":0})", "Email", "Password", "Token", "TokenProvider")
EXPECTATION(RefreshToken, "{}", "Token")
EXPECTATION(GeneratedAccessToken, R"({"expires_in":0})", "access_token", "expires_in", "token_type", "scope",
            "refresh_token")
EXPECTATION(
    UserDto,
    R"({"EmailConfirmed":false,"MfaRequired":false,"MfaForced":false,"UserTypeId":0,"Authenticator":false,)"
    R"("PrimaryMfa":0})",
    "Email", "FirstName", "LastName", "EmailConfirmed", "MfaRequired", "MfaForced", "UserTypeId", "CountryId",
    "CompanyName", "PhoneNumberMask", "Authenticator", "PrimaryMfa", "TrialEnd")
EXPECTATION(ProblemDetails, "{}", "Type", "Title", "Status", "Detail", "Instance", "extra")
EXPECTATION(AuthenticatorQr, "{}", "HashCode", "QrCode")
EXPECTATION(IdNewPasswordToken, "{}", "Id", "Token", "NewPassword")
EXPECTATION(OldNewPassword, "{}", "OldPassword", "NewPassword")
EXPECTATION(NoContentResult, R"({"StatusCode":0})", "StatusCode")
EXPECTATION(CreateUser, R"({"UserTypeId":0})", "Email", "Password", "FirstName", "LastName", "RedirectUrl",
            "UserTypeId", "CompanyName")
EXPECTATION(UpdateUser, R"({"EmailConfirmed":false,"UserTypeId":0})", "Password", "FirstName", "LastName",
            "FullName", "EmailConfirmed", "UserTypeId", "CountryId", "CompanyName")
EXPECTATION(DeviceMetadataDto, R"({"LastLogin":"0001-01-01T00:00:00+00:00"})", "Id", "Name", "LastLogin")
EXPECTATION(RoleDefinition, "{}", "Name")
EXPECTATION(UserRole, "{}", "Email", "RoleName")
EXPECTATION(SeatDto, R"({"Desktop":0,"Mobile":0})", "Id", "SubscriptionId", "Desktop", "Mobile")
EXPECTATION(RecaptchaResponse, R"({"success":false})", "success", "challenge_ts", "hostname")
EXPECTATION(EncryptionKey, "{}", "Id", "Value")
EXPECTATION(NakamaInfo, "{}", "Id", "Name", "Key")

#undef EXPECTATION

// A value unlike the constructor's for every member kind, varied by `seed` so that members differ.
template <class T>
void Fill(T& value, int seed) {
    if constexpr (JB::Detail::IsOptional<T>::value) {
        typename T::value_type inner{};
        Fill(inner, seed);
        value = std::move(inner);
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "text " + std::to_string(seed);
    } else if constexpr (std::is_same_v<T, bool>) {
        value = true;
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(1);
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = static_cast<T>(seed + 1);
    } else if constexpr (std::is_same_v<T, Tavrisk::DateTimeOffset>) {
        value = Tavrisk::DateTimeOffset(2023, 5, 4, 10, 11, seed % 60, -150);
    } else if constexpr (std::is_same_v<T, JB::ExtensionData>) {
        value["extra"] = JB::Value::array({1, "two", nullptr});
    } else {
        static_assert(JB::IsRecord<T>, "a member kind this test does not fill");
        JB::Detail::ForEachMember(JB::TableOf<T>().members, [&](const auto& m, std::size_t i) {
            Fill(value.*m.member, static_cast<int>(i));
        });
    }
}

std::vector<std::string> KeysOf(const JB::Value& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    return keys;
}

template <class R>
class ServiceRecordTest : public testing::Test {};

using Records = testing::Types<Tavrisk::Login, Tavrisk::RefreshToken, Tavrisk::GeneratedAccessToken,
                               Tavrisk::UserDto, Tavrisk::ProblemDetails, Tavrisk::AuthenticatorQr,
                               Tavrisk::IdNewPasswordToken, Tavrisk::OldNewPassword, Tavrisk::NoContentResult,
                               Tavrisk::CreateUser, Tavrisk::UpdateUser, Tavrisk::DeviceMetadataDto,
                               Tavrisk::RoleDefinition, Tavrisk::UserRole, Tavrisk::SeatDto,
                               Tavrisk::RecaptchaResponse, Tavrisk::EncryptionKey, Tavrisk::NakamaInfo>;

class RecordNames {
public:
    template <class R>
    static std::string GetName(int) {
        return JB::TypeName<R>().substr(std::string("Tavrisk::").size());
    }
};

TYPED_TEST_SUITE(ServiceRecordTest, Records, RecordNames);

}  // namespace

TYPED_TEST(ServiceRecordTest, DefaultRecordWritesOnlyItsValueMembersAndReadsBackEqual) {
    const TypeParam record;
    const JB::Value written = JB::Write(record);
    EXPECT_EQ(JB::Dump(written), ExpectationOf<TypeParam>().defaults);
    EXPECT_EQ(JB::Read<TypeParam>(JB::Parse(JB::Dump(written))), record);
}

TYPED_TEST(ServiceRecordTest, FullRecordWritesEveryKeyInOrderAndReadsBackEqual) {
    TypeParam record;
    Fill(record, 0);
    const JB::Value written = JB::Write(record);
    EXPECT_EQ(KeysOf(written), ExpectationOf<TypeParam>().keys);
    const auto read = JB::Read<std::shared_ptr<TypeParam>>(JB::Parse(JB::Dump(written)));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
    EXPECT_NE(*read, TypeParam{});
}
