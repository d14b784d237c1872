// Lists as a whole: sorting the lines of a text (by their bytes, or as
// numbers) and joining them with a separator. Both sorts are stable.
#include <algorithm>

#include "builtins/Commands.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// Each line gets "\r\n", the last one included, so an empty list gives the empty text and a
// one-line list "a" gives "a\r\n".
std::string JoinWithBreaks(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

void Cmd_Sort(CallContext& c) {
    Value list;
    if (!TakeArg(c, list, "Sort")) return;
    std::vector<std::string> lines;
    SplitLines(list.str(), lines);
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return std::string_view(a) < std::string_view(b); // unsigned bytes: Shift-JIS code order
    });
    SetResult(c, Value(JoinWithBreaks(lines)));
}

// Every line must read as a number. The first one that does not reports an error, and the command
// sets no result.
void Cmd_SortNumbers(CallContext& c) {
    Value list;
    if (!TakeArg(c, list, "SortNumbers")) return;
    std::vector<std::string> lines;
    SplitLines(list.str(), lines);
    // Each key pairs a line's number with its index. The stable sort then keeps lines of equal
    // value, such as "1.0" and "1", in their given order.
    std::vector<std::pair<Number, size_t>> keys;
    keys.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        Number n = 0;
        if (!Value(lines[i]).number(n)) {
            c.interpreter.ReportError(
                FormatMessage(SJIS("SortNumbersの引数には数値を指定してください。`%s`"), {lines[i]}));
            return;
        }
        keys.emplace_back(n, i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    // Each index occurs once in keys, so each line is moved out exactly once.
    for (const auto& key : keys) sorted.push_back(std::move(lines[key.second]));
    SetResult(c, Value(JoinWithBreaks(sorted)));
}

// The separator goes only between lines, with no trailing break: lines "a" and "b" with "," give
// "a,b".
void Cmd_Join(CallContext& c) {
    Value list, separator;
    if (!TakeArg(c, separator, "Join") || !TakeArg(c, list, "Join")) return;
    std::vector<std::string> lines;
    SplitLines(list.str(), lines);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += separator.str();
        out += lines[i];
    }
    SetResult(c, Value(std::move(out)));
}

} // namespace

std::span<const FamilyBody> ListFamily() {
    // The table is static, so the returned span stays valid after the call.
    static const FamilyBody bodies[] = {
        {"sort", Cmd_Sort},
        {"sortnumbers", Cmd_SortNumbers},
        {"join", Cmd_Join},
    };
    return bodies;
}

} // namespace velloc
