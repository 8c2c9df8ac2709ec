// PinnedTimeZone: sets the process's time zone (TZ) for the life of the object and restores it afterwards.
// POSIX rule strings need no zone database. Main thread only; tests run one at a time.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class PinnedTimeZone {
public:
    // Central European time: +01:00, and +02:00 from the last Sunday of March to the last Sunday of October.
    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

    explicit PinnedTimeZone(const char* zone = kCentralEurope) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~PinnedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    PinnedTimeZone(const PinnedTimeZone&) = delete;
    PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};
