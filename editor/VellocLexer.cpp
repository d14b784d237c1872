/*
 * Styles the editing control's Velloc text line by line. Each requested line is rebuilt as
 * Shift-JIS one character at a time and scanned. The token styles are then mapped back onto the
 * line's UTF-8 bytes and written to the control as runs of equal style.
 */
#include "editor/VellocLexer.h"

#include <Qsci/qsciscintilla.h>

#include "editor/Highlighter.h"
#include "platform/CodePoints.h"

namespace velloc {

namespace {

// Gives the length of a UTF-8 sequence from its lead byte, e.g. 0xE3 gives 3. Continuation bytes
// and ASCII count as 1, so a stray byte still moves the scan on.
size_t utf8Length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// A negative value means the style has no colour of its own and takes fallback. Otherwise 0xRRGGBB
// is split into its parts, e.g. 0x008000 gives (0, 128, 0).
QColor colourOf(int rgb, const QColor& fallback) {
    return rgb < 0 ? fallback : QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

TVellocLexer::TVellocLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString TVellocLexer::description(int style) const {
    if (style < 0 || style >= static_cast<int>(std::size(kAttributeStyles))) return {};
    return QString::fromLatin1(kAttributeStyles[style].name);
}

void TVellocLexer::setAppearance(const QFont& font, const QColor& text, const QColor& background) {
    setDefaultFont(font);
    setDefaultColor(text);
    setDefaultPaper(background);
    for (int style = 0; style < static_cast<int>(std::size(kAttributeStyles)); ++style) {
        QFont f = font;
        // Bold is only ever added: f starts as a copy of font, so a bold font stays bold in every
        // style.
        if (kAttributeStyles[style].bold) f.setBold(true);
        setFont(f, style);
        setColor(colourOf(kAttributeStyles[style].foreground, text), style);
        setPaper(background, style);
    }
}

std::vector<unsigned char> TVellocLexer::StylesOfLine(std::string_view utf8Line) {
    // The Shift-JIS bytes of the line and, for each, the UTF-8 offset of the
    // character it belongs to.
    std::string sjis;
    std::vector<size_t> firstByteOfChar; // per UTF-8 character start: its first Shift-JIS byte
    std::vector<size_t> utf8Starts;
    for (size_t i = 0; i < utf8Line.size();) {
        size_t length = utf8Length(static_cast<unsigned char>(utf8Line[i]));
        // A sequence cut short by the end of the line is taken as the bytes that are left.
        if (i + length > utf8Line.size()) length = utf8Line.size() - i;
        std::string bytes = CodePointsToCp932(utf8Line.substr(i, length));
        utf8Starts.push_back(i);
        firstByteOfChar.push_back(sjis.size());
        // A character with no Shift-JIS form becomes "?". Every character therefore owns at least
        // one byte, and its firstByteOfChar entry points at a byte the scanner styles.
        sjis += bytes.empty() ? std::string("?") : bytes;
        i += length;
    }

    std::vector<unsigned char> byteStyle(sjis.size() + 1, Identifier);
    TSynVellocSyn scanner;
    for (scanner.SetLine(sjis); !scanner.GetEol(); scanner.Next()) {
        auto style = static_cast<unsigned char>(scanner.GetTokenAttribute());
        for (size_t k = 0; k < scanner.GetTokenLength(); ++k) byteStyle[scanner.GetTokenPos() + k] = style;
    }

    // Every byte of a UTF-8 character takes the style of its first Shift-JIS byte. For "あa" (E3 81
    // 82 61) the starts are {0, 3} and the first Shift-JIS bytes are {0, 2}, so bytes 0 to 2 take
    // byteStyle[0] and byte 3 takes byteStyle[2].
    std::vector<unsigned char> styles(utf8Line.size(), Identifier);
    for (size_t c = 0; c < utf8Starts.size(); ++c) {
        size_t end = c + 1 < utf8Starts.size() ? utf8Starts[c + 1] : utf8Line.size();
        for (size_t i = utf8Starts[c]; i < end; ++i) styles[i] = byteStyle[firstByteOfChar[c]];
    }
    return styles;
}

void TVellocLexer::styleText(int start, int end) {
    QsciScintilla* control = editor();
    if (control == nullptr || end <= start) return;
    // The range is widened to whole lines: every line that touches start to end - 1 is styled from
    // its first position.
    int firstLine = static_cast<int>(control->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    int lastLine = static_cast<int>(control->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end - 1));
    std::string buffer;
    for (int line = firstLine; line <= lastLine; ++line) {
        long lineStart = control->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        long length = control->SendScintilla(QsciScintilla::SCI_LINELENGTH, line);
        if (length <= 0) continue;
        // SCI_GETLINE copies the whole line, including its end-of-line characters; the spare byte
        // is dropped again by the resize below.
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
        control->SendScintilla(QsciScintilla::SCI_GETLINE, line, buffer.data());
        buffer.resize(static_cast<size_t>(length));
        std::vector<unsigned char> styles = StylesOfLine(buffer);
        startStyling(static_cast<int>(lineStart));
        size_t runStart = 0;
        // Neighbouring equal styles are merged into one setStyling call, e.g. {1, 1, 4, 4, 4}
        // gives (2, 1) then (3, 4).
        for (size_t i = 1; i <= styles.size(); ++i) {
            if (i == styles.size() || styles[i] != styles[runStart]) {
                setStyling(static_cast<int>(i - runStart), styles[runStart]);
                runStart = i;
            }
        }
    }
}

} // namespace velloc
