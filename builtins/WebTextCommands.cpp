// Texts for the web and the UTF-8 world: form encoding of URLs (urlencode,
// urldecode), HTML escaping, and conversion between Shift-JIS and UTF-8. The
// URL commands work on bytes: a Shift-JIS character becomes two %XX.
#include "builtins/Commands.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

bool IsFormSafe(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
           b == '-' || b == '.' || b == '_';
}

int HexDigit(unsigned char b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return -1;
}

void Cmd_UrlEncode(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "UrlEncode")) return;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : text.str()) {
        if (IsFormSafe(b)) {
            out.push_back(static_cast<char>(b));
        } else if (b == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    SetResult(c, Value(std::move(out)));
}

// "+" becomes a blank and %XX its byte; a "%" not followed by two hex digits
// is kept as it is.
void Cmd_UrlDecode(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "UrlDecode")) return;
    const std::string& in = text.str();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (b == '+') {
            out.push_back(' ');
        } else if (b == '%' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
            i += 2;
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    SetResult(c, Value(std::move(out)));
}

// The five characters that HTML gives a meaning. None of them is ever the
// second byte of a Shift-JIS character, so the text is scanned byte by byte.
void Cmd_HtmlEscape(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "HtmlEscape")) return;
    std::string out;
    for (char c : text.str()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    SetResult(c, Value(std::move(out)));
}

void Cmd_ToUtf8(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "ToUtf8")) return;
    SetResult(c, Value(Cp932ToUtf8(text.str())));
}

void Cmd_FromUtf8(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "FromUtf8")) return;
    std::string_view bytes = text.str();
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3); // a byte-order mark is no character
    SetResult(c, Value(Utf8ToCp932(bytes)));
}

} // namespace

std::span<const FamilyBody> WebTextFamily() {
    static const FamilyBody bodies[] = {
        {"urlencode", Cmd_UrlEncode}, {"urldecode", Cmd_UrlDecode}, {"htmlescape", Cmd_HtmlEscape},
        {"toutf8", Cmd_ToUtf8},       {"fromutf8", Cmd_FromUtf8},
    };
    return bodies;
}

} // namespace velloc
