#include "classlib/CDate.h"

#include <ctime>
#include <string>

#include "classlib/ClassFramework.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

TObj_CDate* Self(TZelSystem& system) {
    auto* d = ClassPart<TObj_CDate>(system, "CDate");
    if (!d) system.interpreter->ReportError(FormatMessage(SJIS("プロパティ呼び出しに失敗。`%s`"), {"CDate"}));
    return d;
}

std::string Field(int value, bool pad, int width = 2) {
    std::string s = std::to_string(value);
    if (pad && static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

// Formats the current local time with a picture: y year, m month, d day,
// h hour, n minute, s second; "/" and ":" are the date and time separators.
void Now(TZelBase& frame, TZelSystem& system, const char* picture) {
    TObj_CDate* d = Self(system);
    if (!d) return;
    std::time_t now = std::time(nullptr);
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
        default: out.push_back(*p); break;
        }
    }
    frame.result.append(out);
}

void Create(TZel_Object* owner, TZelBase&, TZelSystem& system, MemberResult& result) {
    EnterInstance(system, NewWithObjectPeer<TObj_CDate>(owner), result);
}

void NowMember(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "h:n:s"); }
void Today(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "y/m/d"); }
void Year(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "y"); }
void Month(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "m"); }
void Date(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "d"); }
void Hour(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "h"); }
void Minute(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "n"); }
void Second(TZel_Object*, TZelBase& f, TZelSystem& s, MemberResult&) { Now(f, s, "s"); }

void AddZero(TZel_Object*, TZelBase& frame, TZelSystem& system, MemberResult& result) {
    TObj_CDate* d = Self(system);
    if (!d) return;
    if (frame.propertySet) {
        Value v;
        if (!system.interpreter->TakeArgument(v)) return;
        frame.propertySet = false;
        d->addZero = v.isTrue();
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    frame.result.append(d->addZero ? "1" : "0");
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
