#include "engine/CommaList.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {
inline bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= ' '; }
} // namespace

void ParseCommaList(std::string_view text, std::vector<std::string>& cells) {
    cells.clear();
    // A NUL ends the text, as it ends a zero-terminated string.
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    size_t p = 0, n = text.size();
    auto at = [&](size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(text[i]) : 0; };
    auto next = [&](size_t i) -> size_t { return i + ((IsLeadByte(at(i)) && i + 1 < n) ? 2 : 1); };
    while (IsBlankOrControl(at(p))) p = next(p);
    while (p < n) {
        std::string cell;
        if (at(p) == '"') {
            ++p;
            while (p < n) {
                if (at(p) == '"') {
                    if (at(p + 1) == '"') {
                        cell.push_back('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                size_t q = next(p);
                cell.append(text.substr(p, q - p));
                p = q;
            }
        } else {
            size_t start = p;
            while (p < n && at(p) > ' ' && at(p) != ',') p = next(p);
            if (p > n) p = n;
            cell.assign(text.substr(start, p - start));
        }
        cells.push_back(std::move(cell));
        while (IsBlankOrControl(at(p))) p = next(p);
        if (p < n && at(p) == ',') {
            if (p + 1 >= n) cells.emplace_back();
            do {
                p = next(p);
            } while (IsBlankOrControl(at(p)));
        }
    }
}

std::string ComposeCommaList(const std::vector<std::string>& cells) {
    if (cells.size() == 1 && cells[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& s = cells[i];
        bool quote = false;
        for (size_t k = 0; k < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[k]);
            if (c == 0) break;
            if (c <= ' ' || c == '"' || c == ',') {
                quote = true;
                break;
            }
            k += (IsLeadByte(c) && k + 1 < s.size()) ? 2 : 1;
        }
        if (quote) {
            out.push_back('"');
            for (char c : s) {
                if (c == '"') out.push_back('"');
                out.push_back(c);
            }
            out.push_back('"');
        } else {
            out.append(s);
        }
        if (i + 1 < cells.size()) out.push_back(',');
    }
    return out;
}

} // namespace velloc
