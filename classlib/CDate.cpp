/*
 * Gives script objects that read the local clock on every call and format parts of it as text.
 * Each time member passes a picture to Now, which reads the time, expands the picture letters into
 * numbers and appends the text to the frame's result. The addzero property sets a per-instance
 * flag that pads month, day, hour, minute and second to two digits, while the year is always
 * padded to four. Instances are made with a CObject peer, like every class directly below CObject.
 */
#include "classlib/CDate.h"

#include <ctime>
#include <string>

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// Finds the CDate part of the receiver; when there is none it reports an error and returns null,
// so every caller must stop on null.
TObj_CDate* Self(CallContext& c) {
    auto* d = ClassPart<TObj_CDate>(c, "CDate");
    if (!d) c.interpreter.ReportError(FormatMessage(SJIS("プロパティ呼び出しに失敗。`%s`"), {"CDate"}));
    return d;
}

// Gives decimal text, left-padded with zeros up to width only when pad is set; longer text is kept
// whole, e.g. Field(7, true) gives "07", Field(7, false) gives "7" and Field(123, true) gives
// "123".
std::string Field(int value, bool pad, int width = 2) {
    std::string s = std::to_string(value);
    if (pad && static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// Formats the current local time with a picture: y year, m month, d day,
// h hour, n minute, s second; "/" and ":" are the date and time separators.
void Now(CallContext& c, const char* picture) {
    TObj_CDate* d = Self(c);
    if (!d) return;
    std::time_t now = std::time(nullptr);
    // The tm is zeroed first; tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1
    // below.
    std::tm t{};
    localtime_r(&now, &t);
    std::string out;
    for (const char* p = picture; *p; ++p) {
        switch (*p) {
        case 'y': out += Field(t.tm_year + 1900, true, 4); break;
        case 'm': out += Field(t.tm_mon + 1, d->addZero); break;
        case 'd': out += Field(t.tm_mday, d->addZero); break;
        case 'h': out += Field(t.tm_hour, d->addZero); break;
        case 'n': out += Field(t.tm_min, d->addZero); break;
        case 's': out += Field(t.tm_sec, d->addZero); break;
        // Other characters are copied as they are, so "h:n:s" at 9:05:03 gives "9:5:3" without
        // addZero and "09:05:03" with it.
        default: out.push_back(*p); break;
        }
    }
    // Appends rather than replaces, so the text joins whatever the frame result already holds.
    c.frame.result.append(out);
}

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewWithObjectPeer<TObj_CDate>(c.owner), result);
}

void NowMember(CallContext& c, MemberResult&) {
    Now(c, "h:n:s");
}
void Today(CallContext& c, MemberResult&) {
    Now(c, "y/m/d");
}
void Year(CallContext& c, MemberResult&) {
    Now(c, "y");
}
void Month(CallContext& c, MemberResult&) {
    Now(c, "m");
}
void Date(CallContext& c, MemberResult&) {
    Now(c, "d");
}
void Hour(CallContext& c, MemberResult&) {
    Now(c, "h");
}
void Minute(CallContext& c, MemberResult&) {
    Now(c, "n");
}
void Second(CallContext& c, MemberResult&) {
    Now(c, "s");
}

// On assignment it takes one argument, clears propertySet and answers PropertyAssigned; on reading
// it appends "1" or "0".
void AddZero(CallContext& c, MemberResult& result) {
    TObj_CDate* d = Self(c);
    if (!d) return;
    if (c.frame.propertySet) {
        Value v;
        if (!c.interpreter.TakeArgument(v)) return;
        c.frame.propertySet = false;
        // Whatever isTrue accepts turns padding on for this instance only.
        d->addZero = v.isTrue();
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    c.frame.result.append(d->addZero ? "1" : "0");
}

} // namespace

TZel_CDate::TZel_CDate() {
    className = "CDate";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("now", "pbc", "function", 0, NowMember);
    AddMember("today", "pbc", "function", 0, Today);
    AddMember("year", "pbc", "function", 0, Year);
    AddMember("month", "pbc", "function", 0, Month);
    AddMember("date", "pbc", "function", 0, Date);
    AddMember("hour", "pbc", "function", 0, Hour);
    AddMember("minute", "pbc", "function", 0, Minute);
    AddMember("second", "pbc", "function", 0, Second);
    AddMember("addzero", "pbc", "property", 0, AddZero);
}

LibraryClassEntry CDateClass() {
    return ObjectClassEntry<TZel_CDate, TObj_CDate>("CDate");
}

} // namespace velloc
