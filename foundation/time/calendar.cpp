#include "foundation/time/calendar.h"

#include <bit>
#include <chrono>

namespace korva {

namespace chrono = std::chrono;

const std::uint8_t kor_months[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::int32_t dpm[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::int32_t (&J592_days_in_month)[13] = dpm;

namespace {

constexpr int kMonths = 12;

chrono::sys_days toDays(int year, int month, int day)
{
    const chrono::year_month carried = chrono::year(year) / chrono::January + chrono::months(month - 1);
    return chrono::sys_days(carried / 1) + chrono::days(day - 1);
}

Date toDate(chrono::sys_days days)
{
    const chrono::year_month_day date(days);
    return {static_cast<std::uint16_t>(int{date.year()}), static_cast<std::uint8_t>(unsigned{date.month()}),
            static_cast<std::uint8_t>(unsigned{date.day()})};
}

int daysInMonth(int year, int month)
{
    return dpm[month] + (month == 2 && chrono::year(year).is_leap() ? 1 : 0);
}

void shiftInPlace(std::int64_t by, Date* date, Time* time, std::uint32_t* milliseconds)
{
    const Moment shifted = Moment{*date, *time, *milliseconds}.shifted(by);
    *date = shifted.date;
    *time = shifted.time;
    *milliseconds = shifted.milliseconds;
}

} // namespace

Date Date::fromWord(std::uint32_t word)
{
    return std::bit_cast<Date>(be32(word));
}

std::uint32_t Date::word() const
{
    return std::bit_cast<be32>(*this);
}

bool Date::valid() const
{
    return month >= 1 && month <= kMonths && day >= 1 && day <= daysInMonth(year, month);
}

Time Time::fromWord(std::uint32_t word)
{
    return std::bit_cast<Time>(be32(word));
}

std::uint32_t Time::word() const
{
    return std::bit_cast<be32>(*this);
}

Moment Moment::fromEpochMilliseconds(std::int64_t count)
{
    const chrono::sys_time<chrono::milliseconds> point{chrono::milliseconds(count)};
    const auto day = chrono::floor<chrono::days>(point);
    const chrono::hh_mm_ss clock(point - day);
    return {toDate(day),
            {.hour = static_cast<std::uint8_t>(clock.hours().count()),
             .minute = static_cast<std::uint8_t>(clock.minutes().count()),
             .second = static_cast<std::uint8_t>(clock.seconds().count())},
            static_cast<std::uint32_t>(clock.subseconds().count())};
}

std::int64_t Moment::epochMilliseconds() const
{
    const auto point = toDays(date.year, date.month, date.day) + chrono::hours(time.hour) +
                       chrono::minutes(time.minute) + chrono::seconds(time.second) + chrono::milliseconds(milliseconds);
    return point.time_since_epoch().count();
}

Date* add_days_to_date(Date* date, std::uint32_t days)
{
    *date = toDate(toDays(date->year, date->month, date->day) + chrono::days(days));
    return date;
}

int monthday_to_julian(int year, int month, int day)
{
    if (month == 0)
        return day;
    if (month < 0 || month > kMonths || day < 1 || day > daysInMonth(year, month))
        return 0;
    return static_cast<int>((toDays(year, month, day) - toDays(year, 1, 0)).count());
}

int julian_to_monthday(int dayOfYear, int year, int* month, int* day)
{
    if (dayOfYear < 1 || dayOfYear > monthday_to_julian(year, kMonths, dpm[kMonths]))
        return 0;
    const Date date = toDate(toDays(year, 1, dayOfYear));
    *month = date.month;
    *day = date.day;
    return 1;
}

void adjust_forward(std::uint32_t shift, Date* date, Time* time, std::uint32_t* milliseconds)
{
    shiftInPlace(shift, date, time, milliseconds);
}

void adjust_backward(std::uint32_t shift, Date* date, Time* time, std::uint32_t* milliseconds)
{
    shiftInPlace(-std::int64_t{shift}, date, time, milliseconds);
}

std::uint32_t t_convert_back(std::uint32_t* amount, std::uint32_t field, std::uint32_t base)
{
    const std::uint32_t taken = *amount % base;
    const bool borrow = field < taken;
    *amount = *amount / base + (borrow ? 1 : 0);
    return field + (borrow ? base : 0) - taken;
}

} // namespace korva
