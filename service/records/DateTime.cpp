/*
 * Converts between ticks (100 ns units counted from 0001-01-01), calendar fields and ISO 8601
 * text, and between UTC and the system's local zone. Calendar work goes through a day count
 * relative to 1970-01-01: TicksFromCivil validates and encodes, CivilFromTicks decodes. Text goes
 * through Iso8601::Parse and FormatClock, which handle clock readings, while DateTime adds the
 * meaning of the zone. A parsed numeric offset is applied and then lost, since the result is a
 * Local time.
 */
#include "service/records/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "engine/core/Clock.h"

namespace Tavrisk {

namespace {

// Days from 0001-01-01 to 1970-01-01; it shifts between the tick count's day zero and that of the
// civil-date algorithm.
constexpr std::int64_t kDaysToUnixEpoch = DateTime::UnixEpochTicks / DateTime::TicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306. Adding -3 to the
    // unsigned month wraps around to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01, era 4 and doe 135080 give 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year, month, day, hour, minute, second;
};

// The inverse of DaysFromCivil, plus the time of day. Ticks must not be negative, because the
// remainder taken for the time of day would be negative too. Fractions of a second are dropped.
Civil CivilFromTicks(std::int64_t ticks) {
    std::int64_t z = ticks / DateTime::TicksPerDay - kDaysToUnixEpoch + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year is not
    // counted into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t secondsOfDay = (ticks % DateTime::TicksPerDay) / DateTime::TicksPerSecond;
    // Months 1 and 2 go back to the civil year that follows their March-based year.
    return {static_cast<int>(y + (m <= 2)),
            static_cast<int>(m),
            static_cast<int>(d),
            static_cast<int>(secondsOfDay / 3600),
            static_cast<int>(secondsOfDay / 60 % 60),
            static_cast<int>(secondsOfDay % 60)};
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; TicksFromCivil tests it before calling.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Ticks of a civil date and time; false when a field is out of range.
bool TicksFromCivil(int year, int month, int day, int hour, int minute, int second, std::int64_t& ticks) {
    // The order matters: the month is checked before DaysInMonth uses it. A leap second (60) is
    // refused, and ticks stays untouched on failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return false;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysToUnixEpoch;
    ticks = days * DateTime::TicksPerDay + ((hour * 60 + minute) * 60 + second) * DateTime::TicksPerSecond;
    return true;
}

// Rounds towards negative infinity, where plain division rounds towards zero: -1 by 10,000,000
// gives -1, not 0. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t TicksFromWallClock() {
    const auto since = Engine::WallClock::Now().time_since_epoch();
    // system_clock counts nanoseconds on this platform; ticks are 100 ns.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
    return DateTime::UnixEpochTicks + ticks.count();
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : kind_(kind) {
    if (!TicksFromCivil(year, month, day, hour, minute, second, ticks_)) {
        throw std::out_of_range("DateTime: a field is out of range");
    }
}

DateTime DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < 0 || ticks > MaxTicks) {
        throw std::out_of_range("DateTime: ticks out of range");
    }
    return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
    return FromTicks(TicksFromWallClock(), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

// This and the other field getters each decode the whole tick count again, and read the clock as
// stored, whatever its kind.
int DateTime::Year() const {
    return CivilFromTicks(ticks_).year;
}
int DateTime::Month() const {
    return CivilFromTicks(ticks_).month;
}
int DateTime::Day() const {
    return CivilFromTicks(ticks_).day;
}
int DateTime::Hour() const {
    return CivilFromTicks(ticks_).hour;
}
int DateTime::Minute() const {
    return CivilFromTicks(ticks_).minute;
}
int DateTime::Second() const {
    return CivilFromTicks(ticks_).second;
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Compares with the room left instead of testing the sum, so a large positive argument cannot
    // overflow. The kind is kept.
    if ((ticks > 0 && ticks_ > MaxTicks - ticks) || (ticks < 0 && ticks_ < -ticks)) {
        throw std::out_of_range("DateTime: result out of range");
    }
    return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddSeconds(double seconds) const {
    const double ticks = std::round(seconds * static_cast<double>(TicksPerSecond));
    // Rejects NaN, infinities and magnitudes beyond the range first, since converting such a
    // double to an integer is undefined.
    if (!std::isfinite(ticks) || std::fabs(ticks) > static_cast<double>(MaxTicks)) {
        throw std::out_of_range("DateTime: result out of range");
    }
    return AddTicks(static_cast<std::int64_t>(ticks));
}

// An Unspecified time is taken as local here, whereas ToLocalTime takes it as UTC.
DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) {
        return *this;
    }
    const std::int64_t utc = ticks_ - Iso8601::LocalOffsetSecondsAtClock(ticks_) * TicksPerSecond;
    // Near the ends of the range the offset could push the result outside; it is clamped to the
    // limit and does not throw.
    return DateTime(std::clamp<std::int64_t>(utc, 0, MaxTicks), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) {
        return *this;
    }
    const std::int64_t local = ticks_ + Iso8601::LocalOffsetSecondsAtUtc(ticks_) * TicksPerSecond;
    return DateTime(std::clamp<std::int64_t>(local, 0, MaxTicks), DateTimeKind::Local);
}

std::string DateTime::ToIso8601() const {
    std::string text = Iso8601::FormatClock(ticks_);
    if (kind_ == DateTimeKind::Utc) {
        text += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        // The zone's offset may carry seconds (old local mean times); the text form holds whole minutes.
        text += Iso8601::FormatOffset(static_cast<int>(Iso8601::LocalOffsetSecondsAtClock(ticks_) / 60));
    }
    return text;
}

DateTime DateTime::ParseIso8601(std::string_view text) {
    const Iso8601::Parts parts = Iso8601::Parse(text);
    switch (parts.zone) {
        case Iso8601::Zone::None:
            // Parse has already validated the fields, so the ticks need no second range check.
            return DateTime(parts.clockTicks, DateTimeKind::Unspecified);
        case Iso8601::Zone::Utc:
            return DateTime(parts.clockTicks, DateTimeKind::Utc);
        case Iso8601::Zone::Offset:
            break;
    }
    // 12:00+02:00 becomes 10:00 UTC. An offset that moves the time out of range makes FromTicks
    // throw std::out_of_range, unlike malformed text, which throws std::invalid_argument.
    const std::int64_t utc = parts.clockTicks - std::int64_t{parts.offsetMinutes} * 60 * TicksPerSecond;
    return FromTicks(utc, DateTimeKind::Utc).ToLocalTime();
}

namespace Iso8601 {

namespace {

// A forward-only reader over text it does not own; the text must outlive it. Failures throw and
// quote the whole input.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    // The null character stands for the end, so Take and IsDigit need no bounds check of their
    // own.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        if (Peek() != c) {
            return false;
        }
        ++pos_;
        return true;
    }
    bool IsDigit() const { return Peek() >= '0' && Peek() <= '9'; }
    // Reads exactly count digits and fails on fewer; further digits are left for the next call.
    int Digits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!IsDigit()) {
                Fail();
            }
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }
    void Expect(char c) {
        if (!Take(c)) {
            Fail();
        }
    }
    [[noreturn]] void Fail() const {
        throw std::invalid_argument("not an ISO 8601 date and time: \"" + std::string(text_) + "\"");
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

Parts Parse(std::string_view text) {
    Cursor in(text);
    const int year = in.Digits(4);
    in.Expect('-');
    const int month = in.Digits(2);
    in.Expect('-');
    const int day = in.Digits(2);
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    Parts parts;
    // The time is optional, but a zone is accepted only after one: a date followed directly by Z
    // fails at the final end check.
    if (in.Take('T')) {
        hour = in.Digits(2);
        in.Expect(':');
        minute = in.Digits(2);
        if (in.Take(':')) {
            second = in.Digits(2);
            if (in.Take('.')) {
                if (!in.IsDigit()) {
                    in.Fail();
                }
                // Digits past the seventh are below the tick and are dropped.
                std::int64_t scale = DateTime::TicksPerSecond;
                while (in.IsDigit()) {
                    const int digit = in.Digits(1);
                    if (scale > 1) {
                        // Each digit weighs a tenth of the one before: ".25" adds 2,000,000 and
                        // then 500,000 ticks.
                        scale /= 10;
                        fraction += digit * scale;
                    }
                }
            }
        }
        if (in.Take('Z')) {
            parts.zone = Zone::Utc;
        } else if (in.Peek() == '+' || in.Peek() == '-') {
            const int sign = in.Peek() == '-' ? -1 : 1;
            in.Take(in.Peek());
            const int offsetHours = in.Digits(2);
            int offsetMinutes = 0;
            // Accepts "+02", "+0200" and "+02:00" alike; after a colon the minutes are mandatory.
            if (in.Take(':') || in.IsDigit()) {
                offsetMinutes = in.Digits(2);
            }
            // The largest offset is 14 hours either way: 14:00 passes, 14:01 fails.
            if (offsetMinutes > 59 || offsetHours * 60 + offsetMinutes > 14 * 60) {
                in.Fail();
            }
            parts.zone = Zone::Offset;
            parts.offsetMinutes = sign * (offsetHours * 60 + offsetMinutes);
        }
    }
    // Trailing text and impossible dates such as 30 February are both rejected here, and
    // clockTicks gets its whole seconds.
    if (!in.AtEnd() || !TicksFromCivil(year, month, day, hour, minute, second, parts.clockTicks)) {
        in.Fail();
    }
    // The fraction is at most 9,999,999 ticks, so it cannot carry into the next second.
    parts.clockTicks += fraction;
    return parts;
}

std::string FormatClock(std::int64_t clockTicks) {
    const Civil c = CivilFromTicks(clockTicks);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    std::string text = buffer;
    std::int64_t fraction = clockTicks % DateTime::TicksPerSecond;
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
        std::string digits = buffer;
        // Trims trailing zeros: 2,500,000 ticks print as ".2500000" and become ".25". A non-zero
        // digit exists, so the point is not left bare.
        digits.erase(digits.find_last_not_of('0') + 1);
        text += digits;
    }
    return text;
}

std::string FormatOffset(int offsetMinutes) {
    // Splits the magnitude, not the signed value, so the sign appears once: -330 gives "-05:30".
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return buffer;
}

std::int64_t LocalOffsetSecondsAtUtc(std::int64_t utcTicks) {
    // Flooring keeps a time before 1970 with a fraction in its own second; truncation would move
    // it to the next one.
    const std::time_t t =
        static_cast<std::time_t>(FloorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return 0;
    }
    return local.tm_gmtoff;
}

std::int64_t LocalOffsetSecondsAtClock(std::int64_t localClockTicks) {
    const Civil c = CivilFromTicks(localClockTicks);
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0.
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // A negative value leaves it to mktime to decide whether daylight saving time applies at this
    // clock reading.
    local.tm_isdst = -1;
    // Besides returning the time, mktime updates the structure in place, including the tm_gmtoff
    // returned below.
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1) && local.tm_year != 69) {
        return 0;
    }
    // A time in a gap of the zone (clocks moved forward) is taken with the offset mktime settles on.
    return local.tm_gmtoff;
}

}  // namespace Iso8601

}  // namespace Tavrisk
