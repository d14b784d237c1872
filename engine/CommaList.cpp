#include "engine/CommaList.h"

namespace velloc {

// The scan goes byte by byte. No trail byte of a double-byte character is a
// blank, a control character, a "," or a double quote, so this reads valid
// Shift-JIS text exactly as a character-wise scan would; and a lone lead byte
// (the last byte of a cell cut in the middle of a character) cannot swallow
// the quotation mark or the comma after it, so every cell reads back as it
// was written, whatever bytes it holds.
namespace {
inline bool IsBlankOrControl(unsigned char c) {
    return c <= ' ';
}
} // namespace

void ParseCommaList(std::string_view text, std::vector<std::string>& cells) {
    cells.clear();
    size_t p = 0, n = text.size();
    auto at = [&](size_t i) -> unsigned char { return static_cast<unsigned char>(text[i]); };
    auto skipBlanks = [&] {
        while (p < n && IsBlankOrControl(at(p))) ++p;
    };
    skipBlanks();
    while (p < n) {
        std::string cell;
        if (at(p) == '"') {
            ++p;
            while (p < n) {
                size_t quote = text.find('"', p);
                if (quote == std::string_view::npos) quote = n;
                cell.append(text.substr(p, quote - p));
                p = quote;
                if (p >= n) break;
                if (p + 1 < n && at(p + 1) == '"') {
                    cell.push_back('"');
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
        } else {
            size_t start = p;
            while (p < n && !IsBlankOrControl(at(p)) && at(p) != ',') ++p;
            cell.assign(text.substr(start, p - start));
        }
        cells.push_back(std::move(cell));
        skipBlanks();
        if (p < n && at(p) == ',') {
            if (p + 1 >= n) cells.emplace_back();
            ++p;
            skipBlanks();
        }
    }
}

std::string ComposeCommaList(const std::vector<std::string>& cells) {
    if (cells.size() == 1 && cells[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& s = cells[i];
        bool quote = false;
        for (unsigned char c : s) {
            if (IsBlankOrControl(c) || c == '"' || c == ',') {
                quote = true;
                break;
            }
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
