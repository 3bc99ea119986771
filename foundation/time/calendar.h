/// Dates and times as the system packs them, and their arithmetic.
#pragma once

#include "foundation/support/big_endian.h"

#include <cstdint>

namespace korva {

/// As a big-endian word: year << 16 | month << 8 | day.
struct Date {
    be16 year;
    std::uint8_t month;
    std::uint8_t day;

    static Date fromWord(std::uint32_t word);
    [[nodiscard]] std::uint32_t word() const;
    /// Whether the calendar has such a day.
    [[nodiscard]] bool valid() const;
    bool operator==(const Date&) const = default;
};
static_assert(sizeof(Date) == 4);

/// As a big-endian word: hour << 16 | minute << 8 | second.
struct Time {
    std::uint8_t zero = 0;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;

    static Time fromWord(std::uint32_t word);
    [[nodiscard]] std::uint32_t word() const;
    [[nodiscard]] bool valid() const { return hour < 24 && minute < 60 && second < 60; }
    bool operator==(const Time&) const = default;
};
static_assert(sizeof(Time) == 4);

struct Moment {
    Date date;
    Time time;
    std::uint32_t milliseconds;

    /// Both count from the start of 1970. Fields beyond their range carry into the next.
    static Moment fromEpochMilliseconds(std::int64_t count);
    [[nodiscard]] std::int64_t epochMilliseconds() const;
    [[nodiscard]] Moment shifted(std::int64_t by) const { return fromEpochMilliseconds(epochMilliseconds() + by); }
    bool operator==(const Moment&) const = default;
};

/// Days per month in a common year: the first from January on, the others with an entry 0 for month 0.
extern const std::uint8_t kor_months[12];
extern const std::int32_t dpm[13];
extern const std::int32_t (&J592_days_in_month)[13];

/// Returns `date`.
Date* add_days_to_date(Date* date, std::uint32_t days);
/// The day of the year, from 1, or 0 when there is no such day. Month 0 gives the day itself.
int monthday_to_julian(int year, int month, int day);
/// 1, or 0 when the year has no such day.
int julian_to_monthday(int dayOfYear, int year, int* month, int* day);

/// Both shift the three values by a number of milliseconds.
void adjust_forward(std::uint32_t shift, Date* date, Time* time, std::uint32_t* milliseconds);
void adjust_backward(std::uint32_t shift, Date* date, Time* time, std::uint32_t* milliseconds);
/// One step of a subtraction: returns what becomes of a field of that base, and leaves in `amount` what is still to
/// be taken from the next field.
std::uint32_t t_convert_back(std::uint32_t* amount, std::uint32_t field, std::uint32_t base);

} // namespace korva
