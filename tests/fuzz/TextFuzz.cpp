// Fuzz target: the text helpers and their round trips. Each property reads
// the input in its own way; a text that has been through a conversion and
// back once must come through the next round trip unchanged:
// - valid Shift-JIS to UTF-8 and back, and valid UTF-8 to Shift-JIS and back;
// - comma lists: the cells of any line compose to a line that parses back to
//   the same cells, and so do cells cut from the input at zero bytes;
// - line lists: lines joined with CR LF split back into the same lines;
// - numbers: a text that reads as a number formats to a text that reads back
//   as the same number and formats the same;
// - case mapping keeps the length and is stable, character positions cut and
//   join back to the text.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CommaList.h"
#include "engine/Numbers.h"
#include "engine/TextHelpers.h"
#include "engine/Value.h"
#include "platform/Encoding.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velloc;
using namespace velloc::fuzz;

namespace {

std::string Shown(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Whether iconv converts the whole text from one codeset to the other, the
// judge of which texts are valid Shift-JIS or UTF-8. A sequence that does not
// convert is passed through as it is, and passed-through bytes can make a
// valid sequence with their neighbours on the way back, so only valid texts
// have a stable round trip.
bool Converts(iconv_t cd, std::string_view text) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* dst = out.data();
    return iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
}

void Encodings(std::string_view input) {
    // Kept open for the life of the process (as the system keeps its own).
    static const iconv_t fromCp932 = iconv_open("UTF-8", "CP932"), fromUtf8 = iconv_open("CP932", "UTF-8");
    if (Converts(fromCp932, input)) {
        std::string once = Utf8ToCp932(Cp932ToUtf8(input));
        if (Utf8ToCp932(Cp932ToUtf8(once)) != once) Finding("Shift-JIS round trip unstable: " + Shown(input));
    }
    if (Converts(fromUtf8, input)) {
        std::string utf8 = Cp932ToUtf8(Utf8ToCp932(input));
        if (Cp932ToUtf8(Utf8ToCp932(utf8)) != utf8) Finding("UTF-8 round trip unstable: " + Shown(input));
    }
    // Any bytes: nothing is lost on the way out.
    if (!input.empty() && Cp932ToUtf8(input).empty()) Finding("a text converted to nothing: " + Shown(input));
}

void CommaLists(std::string_view input) {
    std::vector<std::string> cells, again;
    ParseCommaList(input, cells);
    ParseCommaList(ComposeCommaList(cells), again);
    if (again != cells) Finding("comma list of a parsed line unstable: " + Shown(input));

    // Cells cut at zero bytes, any bytes inside.
    cells.clear();
    size_t start = 0;
    for (size_t zero; (zero = input.find('\0', start)) != std::string_view::npos; start = zero + 1)
        cells.emplace_back(input.substr(start, zero - start));
    cells.emplace_back(input.substr(start));
    std::string line = ComposeCommaList(cells);
    ParseCommaList(line, again);
    if (again != cells) Finding("cells do not read back as written: " + Shown(input) + " -> " + Shown(line));
}

void LineLists(std::string_view input) {
    std::vector<std::string> lines, again;
    SplitLines(input, lines);
    std::string joined;
    for (const std::string& l : lines) joined += l + "\r\n";
    SplitLines(joined, again);
    if (again != lines) Finding("line list unstable: " + Shown(input));
}

void Numbers(std::string_view input) {
    Number n;
    if (!ReadNumber(input, n)) return;
    std::string text = FormatNumber(n);
    Number m;
    if (!ReadNumber(text, m)) {
        if (n != n || n - n != 0) return; // infinity and NaN have no number text
        Finding("a formatted number does not read back: " + Shown(input) + " -> " + text);
    }
    if (FormatNumber(m) != text) Finding("number format unstable: " + Shown(input) + " -> " + text);
    bool whole;
    int64_t integer;
    if (ReadNumber(input, m, whole, integer) && whole && static_cast<Number>(integer) != n)
        Finding("a whole number reads differently: " + Shown(input));
}

void CaseAndPositions(std::string_view input) {
    std::string upper = UpperText(input), lower = LowerText(input);
    if (upper.size() != input.size() || lower.size() != input.size())
        Finding("case mapping changed the length: " + Shown(input));
    if (UpperText(upper) != upper || LowerText(lower) != lower)
        Finding("case mapping unstable: " + Shown(input));
    if (!FoldedEqual(input, upper) || FoldedHash(input) != FoldedHash(lower))
        Finding("folded comparison differs from the case mapping: " + Shown(input));
    int64_t length = CharLength(input);
    if (length < 0 || length > static_cast<int64_t>(input.size()))
        Finding("character count: " + Shown(input));
    int64_t cut = length / 2;
    if (CharCopy(input, 1, cut) + CharCopy(input, cut + 1, length - cut) != input)
        Finding("character halves do not join back: " + Shown(input));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    MemoryBudget budget;
    try {
        Encodings(input);
        CommaLists(input);
        LineLists(input);
        Numbers(input);
        CaseAndPositions(input);
    } catch (const std::bad_alloc&) {
        if (!MemoryBudget::Exhausted()) throw;
    }
    return 0;
}
