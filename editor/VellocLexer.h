// The highlighter as a lexer of the editing control. The control holds UTF-8;
// each line to be styled is turned back into its Shift-JIS bytes, scanned by
// TSynVellocSyn, and every character takes the style of the token that holds
// its first byte. Styling covers only the lines the control asks for, so
// typing in a long file restyles one line.
#pragma once

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

#include <string>
#include <string_view>
#include <vector>

namespace velloc {

class TVellocLexer : public QsciLexerCustom {
    Q_OBJECT
  public:
    // The styles are the display attributes, numbered in their order.
    enum Style { Comment = 0, Identifier = 1, ReservedWord = 2, Space = 3, String = 4 };

    explicit TVellocLexer(QObject* parent = nullptr);

    const char* language() const override { return "Velloc"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // The appearance: the text font and colour and the background, applied to
    // every style (reserved words bold, comments and strings in their colours).
    void setAppearance(const QFont& font, const QColor& text, const QColor& background);

    // The style of every byte of one UTF-8 line (exposed for the tests).
    static std::vector<unsigned char> StylesOfLine(std::string_view utf8Line);
};

} // namespace velloc
