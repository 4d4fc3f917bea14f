/*
 * Holds a calendar time as separate fields, and a duration as days down to milliseconds. Clock
 * reads, clock writes and file times pass through SYSTEMTIME, with assign and to_system_time as
 * the two directions. Adding or subtracting a duration goes through a count of 100-nanosecond
 * units and back, which also normalises the fields and fills in the weekday. The difference of two
 * times is worked out on the fields themselves with day_number, without that count. No time zone
 * is stored, so the caller must know whether a value is local or UTC.
 */
#include "ztk/time.h"

#include <windows.h>

#include "ztk/exception.h"

namespace ztk {

const char* const time::ms_day_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
// Months count from 1, as in SYSTEMTIME, so entry 0 is only a filler.
const char* const time::ms_month_names[13] = {nullptr, "January", "February", "March", "April",
                                              "May", "June", "July", "August", "September",
                                              "October", "November", "December"};
// Lengths for a common year; day_number adds the leap day itself.
const unsigned char time::ms_month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

SYSTEMTIME to_system_time(const time& t)
{
    SYSTEMTIME st{};
    st.wYear = t.get_year();
    st.wMonth = static_cast<WORD>(t.get_month());
    st.wDayOfWeek = static_cast<WORD>(t.get_day_of_week());
    st.wDay = t.get_day();
    st.wHour = t.get_hour();
    st.wMinute = t.get_minute();
    st.wSecond = t.get_second();
    st.wMilliseconds = t.get_milliseconds();
    return st;
}

// Gives an empty text for an index outside the table and for the null filler at month 0, so the
// result can go straight to a %s format.
const char* table_entry(const char* const* table, std::size_t count, unsigned index)
{
    const char* text = index < count ? table[index] : nullptr;
    return text ? text : "";
}

} // namespace

// Any value other than local or utc reads no clock.
time::time(time_enum which)
{
    if (which == local)
        read_local();
    else if (which == utc)
        read_system();
}

// The fields are stored unchecked, so an impossible date such as 30 February shows up only when
// to_100nanosecs throws. The weekday stays no_day until something computes it.
time::time(unsigned char day, month month, unsigned short year, unsigned char hour, unsigned char minute,
           unsigned char second, unsigned short milliseconds)
    : m_year(year), m_month(month), m_day_of_week(no_day), m_day(day), m_hour(hour), m_minute(minute),
      m_second(second), m_milliseconds(milliseconds)
{
}

time::time(long long file_time)
{
    assign_file_time(file_time);
}

// The base is built afresh and the assignment copies only the time fields, so the state kept in
// ref_obj belongs to each object alone.
time::time(const time& other) : ref_obj()
{
    *this = other;
}

time& time::operator=(const time& other)
{
    m_year = other.m_year;
    m_month = other.m_month;
    m_day_of_week = other.m_day_of_week;
    m_day = other.m_day;
    m_hour = other.m_hour;
    m_minute = other.m_minute;
    m_second = other.m_second;
    m_milliseconds = other.m_milliseconds;
    return *this;
}

// The weekday counts as well: a time built from fields, still with no_day, differs from one read
// from a clock even when date and time agree.
bool time::operator==(const time& other) const
{
    return m_year == other.m_year && m_month == other.m_month && m_day_of_week == other.m_day_of_week &&
           m_day == other.m_day && m_hour == other.m_hour && m_minute == other.m_minute &&
           m_second == other.m_second && m_milliseconds == other.m_milliseconds;
}

// system_time must point to a SYSTEMTIME. Its weekday counts from Sunday as 0 and its month from
// January as 1, which is how the name tables are laid out.
void time::assign(const void* system_time)
{
    const SYSTEMTIME& st = *static_cast<const SYSTEMTIME*>(system_time);
    m_year = st.wYear;
    m_month = static_cast<month>(st.wMonth);
    m_day_of_week = static_cast<day_of_week>(st.wDayOfWeek);
    m_day = static_cast<unsigned char>(st.wDay);
    m_hour = static_cast<unsigned char>(st.wHour);
    m_minute = static_cast<unsigned char>(st.wMinute);
    m_second = static_cast<unsigned char>(st.wSecond);
    m_milliseconds = st.wMilliseconds;
}

// The union splits the number into the two halves of a FILETIME. A negative number turns into a
// huge unsigned one, which Windows rejects. The throw comes before assign, so a failed call leaves
// the object unchanged, and += and -= inherit that.
void time::assign_file_time(long long file_time)
{
    ULARGE_INTEGER value;
    value.QuadPart = static_cast<ULONGLONG>(file_time);
    FILETIME ft{value.LowPart, value.HighPart};
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st))
        throw exception(string("ztk::time: file time out of range"));
    assign(&st);
}

void time::read_system()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    assign(&st);
}

void time::read_local()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    assign(&st);
}

// Returns false when Windows refuses, for instance because the process lacks the right to set the
// clock.
bool time::write_system() const
{
    const SYSTEMTIME st = to_system_time(*this);
    return SetSystemTime(&st) != FALSE;
}

bool time::write_local() const
{
    const SYSTEMTIME st = to_system_time(*this);
    return SetLocalTime(&st) != FALSE;
}

// Counts from 1 January 1601 and takes the fields as they stand, with no shift from local time to
// UTC. The weekday is ignored in the conversion, so no_day does no harm here.
long long time::to_100nanosecs() const
{
    const SYSTEMTIME st = to_system_time(*this);
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        throw exception(string("ztk::time: invalid date"));
    ULARGE_INTEGER value;
    value.LowPart = ft.dwLowDateTime;
    value.HighPart = ft.dwHighDateTime;
    return static_cast<long long>(value.QuadPart);
}

string time::to_string() const
{
    // A time built from fields has no day of week yet: take it from the date when that is valid.
    unsigned weekday = m_day_of_week;
    if (weekday == no_day) {
        // The round trip through a file time yields the weekday. For an invalid date the exception
        // is swallowed and the text simply starts without a day name.
        try {
            weekday = time(to_100nanosecs()).m_day_of_week;
        } catch (const exception&) {
        }
    }
    string text;
    text.format("%s %s %.2d %.2d:%.2d:%.2d.%.3d  %d", table_entry(ms_day_names, 7, weekday),
                table_entry(ms_month_names, 13, m_month), m_day, m_hour, m_minute, m_second, m_milliseconds,
                m_year);
    return text;
}

// Carries run through all fields: 31 December 2023 23:00 plus two hours becomes 1 January 2024
// 01:00, with the weekday set to Monday.
time& time::operator+=(const timer& duration)
{
    assign_file_time(to_100nanosecs() + duration.to_int64());
    return *this;
}

time& time::operator-=(const timer& duration)
{
    assign_file_time(to_100nanosecs() - duration.to_int64());
    return *this;
}

bool time::is_leap_year(unsigned short year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days since 1 January of year 0, used for differences only. 1 March 2024 gives 60 days within the
// year plus 739251 for the years before it, 739311 in total; 29 February gives 739310.
long time::day_number() const
{
    long days = m_day - 1;
    // Capped so that the loop stays inside the month table.
    const unsigned month_index = m_month <= 12 ? m_month : 12;
    for (unsigned m = 1; m < month_index; ++m)
        days += ms_month_days[m];
    if (is_leap_year(m_year) && m_month > february)
        days += 1;
    if (m_year > 0) {
        const long y = m_year;
        // The divisions count the leap years from 1 to y - 1; the final 1 is the leap day of year
        // 0. The leap day of the current year was added above, and only from March on.
        days += 365 * y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + 1;
    }
    return days;
}

time operator+(const time& start, const timer& duration)
{
    time result(start);
    result += duration;
    return result;
}

time operator-(const time& start, const timer& duration)
{
    time result(start);
    result -= duration;
    return result;
}

timer operator-(const time& end, const time& start)
{
    // Field by field, borrowing from the next larger unit.
    int borrow = 0;
    // Each call uses the borrow left by the one before, so the calls must run from milliseconds up
    // to hours. For 10:00:00.000 minus 09:59:59.500, milliseconds give -500, so 500 with a borrow;
    // seconds and minutes each give -60, so 0 with a borrow; hours give 10 - 9 - 1 = 0. The result
    // is half a second.
    const auto part = [&borrow](int end_value, int start_value, int base) {
        int value = end_value - start_value - borrow;
        borrow = value < 0 ? 1 : 0;
        return value < 0 ? value + base : value;
    };
    const int milliseconds = part(end.get_milliseconds(), start.get_milliseconds(), 1000);
    const int seconds = part(end.get_second(), start.get_second(), 60);
    const int minutes = part(end.get_minute(), start.get_minute(), 60);
    const int hours = part(end.get_hour(), start.get_hour(), 24);
    // Takes the last borrow. When end lies one hour before start on the same day, this gives -1
    // day and 23 hours, which to_int64 adds up to minus one hour.
    const long days = end.day_number() - start.day_number() - borrow;
    return timer(days, static_cast<signed char>(hours), static_cast<signed char>(minutes),
                 static_cast<signed char>(seconds), static_cast<short>(milliseconds));
}

timer::timer(long days, signed char hours, signed char minutes, signed char seconds, short milliseconds)
    : m_days(days), m_hours(hours), m_minutes(minutes), m_seconds(seconds), m_milliseconds(milliseconds)
{
}

// Start comes first here, while the subtraction has the end on its left.
timer::timer(const time& start, const time& end) : timer(end - start) {}

timer::timer(const timer& other) : ref_obj()
{
    *this = other;
}

timer& timer::operator=(const timer& other)
{
    m_days = other.m_days;
    m_hours = other.m_hours;
    m_minutes = other.m_minutes;
    m_seconds = other.m_seconds;
    m_milliseconds = other.m_milliseconds;
    return *this;
}

// Compares fields, not lengths: 24 hours and 1 day are unequal although to_int64 gives the same
// number for both.
bool timer::operator==(const timer& other) const
{
    return m_days == other.m_days && m_hours == other.m_hours && m_minutes == other.m_minutes &&
           m_seconds == other.m_seconds && m_milliseconds == other.m_milliseconds;
}

long long timer::to_int64() const
{
    // In 64 bits throughout: a 32-bit sum would wrap for long durations.
    const long long seconds = m_days * 86400LL + m_hours * 3600LL + m_minutes * 60LL + m_seconds;
    return (seconds * 1000 + m_milliseconds) * 10000;
}

string timer::to_string() const
{
    string text;
    text.format("%ld days, %d hours, %d minutes, %d.%.3d seconds", m_days, m_hours, m_minutes, m_seconds,
                m_milliseconds);
    return text;
}

} // namespace ztk
