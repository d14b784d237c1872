// The optimizer's constant folding against the interpreter: random constant
// expressions (numbers, negative number words, literals, words that hold a
// "%", and every operator including "~" and the unary ones) run as written and
// as folded must print the same and report the same errors. The interpreter's
// result is the reference.
#include "optimizer/Optimize.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using velloc::test::CapturingProfile;
using Lines = std::vector<std::string>;

struct Outcome {
    std::string written;
    Lines errors;
};

Outcome RunProgram(const Lines& code) {
    CapturingProfile profile;
    {
        velloc::TZelmont interpreter(code, profile);
        interpreter.Run();
    }
    return {profile.written, profile.errors};
}

// A program that prints each expression on a line of its own.
Lines Program(const Lines& expressions) {
    Lines code{"hed:1"};
    for (const std::string& e : expressions) {
        code.push_back("exp:" + e);
        code.push_back("arg:0");
        code.push_back("cmd:println");
    }
    code.push_back("ujp:close");
    return code;
}

const char* const kOperands[] = {
    "0",
    "1",
    "-1",
    "7",
    "-5",
    "12",
    "2.5",
    "-0.5",
    "1e3",
    "1E20",
    "999999999999999",
    "-3.75",
    "\"ab\"",
    "'5'",
    "\"3.0\"",
    "\"\"",
    "'a\"b'",
    "\"a\\n\"",
    "\"x{y}\"",
    "'{z}'",
    "\"-2\"",
    "%ab",
    "%sum",
    "abc",
    "-abc",
    "$1F",
};
const char* const kOperators[] = {"+",  "-", "*", "/", "%",  "==", "!=", "<",  "<=", ">",
                                  ">=", "&", "|", "~", "<<", ">>", "&&", "||", "^"};

std::string RandomExpression(std::mt19937& rng, int size) {
    if (size <= 1) {
        std::string leaf = kOperands[rng() % std::size(kOperands)];
        switch (rng() % 10) {
        case 0:
            return "0 " + leaf + " -"; // a unary minus as the compiler writes it
        case 1:
            return leaf + " !";
        default:
            return leaf;
        }
    }
    int left = 1 + static_cast<int>(rng() % static_cast<unsigned>(size - 1));
    // Division and remainder end the run when they meet zero: they come less often.
    const char* op = kOperators[rng() % std::size(kOperators)];
    if ((op[0] == '/' || op[0] == '%') && rng() % 2) op = "+";
    return RandomExpression(rng, left) + " " + RandomExpression(rng, size - left) + " " + op;
}

TEST(ConstantFolding, RandomExpressionsPrintWhatTheInterpreterPrints) {
    std::mt19937 rng(20261213);
    int folded = 0, compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string expression = RandomExpression(rng, 1 + static_cast<int>(rng() % 6));
        if (rng() % 2) expression += " ";
        Lines code = Program({expression});
        Lines optimized = code;
        bool hasErrors = false;
        Lines diagnostics;
        velloc::TOptimize(optimized, hasErrors, diagnostics);
        Outcome plain = RunProgram(code);
        if (hasErrors) {
            // Only a constant division by zero is refused, and the interpreter
            // reports that expression too.
            EXPECT_FALSE(plain.errors.empty()) << expression;
            continue;
        }
        ASSERT_EQ(optimized.size(), code.size()) << expression;
        if (optimized != code) ++folded;
        Outcome fast = RunProgram(optimized);
        ++compared;
        EXPECT_EQ(fast.written, plain.written) << expression << "\nfolded: " << optimized[1];
        EXPECT_EQ(fast.errors, plain.errors) << expression << "\nfolded: " << optimized[1];
    }
    // The generator must give the folding something to do.
    EXPECT_GT(compared, 2500);
    EXPECT_GT(folded, 800);
}

// Where the optimizer used to read an expression differently from the
// interpreter: "~" is an operator, "-5" a number word, "%ab" a word.
TEST(ConstantFolding, ReadsTheTextAsTheInterpreterDoes) {
    struct Case {
        const char* before;
        const char* after;
        const char* printed;
    } cases[] = {
        {"-5 2 + ", "-5 2 + ", "-3"}, // a signed number word is one word, left as written
        {"0 5 - 2 * ", "-10 ", "-10"},
        {"1 2 + -5 * ", "3 -5 * ", "-15"},
        {"1 -5 - 2 3 + ", "1 -5 - 5 ", "5"},
        {"6 3 ~ 1 2 + + ", "6 3 ~ 3 + ", "8"},
        {"5 1 ~ ", "5 1 ~ ", "4"},
        {"%ab 1 2 + + ", "%ab 3 + ", "%ab3"},
        {"7 3 % ", "1 ", "1"},
        {"\"a\" 1 + 2 ~ ", "\"a1\" 2 ~ ", nullptr}, // "~" takes no text: an error, nothing printed
    };
    for (const Case& c : cases) {
        Lines code = Program({c.before});
        bool hasErrors = false;
        Lines diagnostics;
        velloc::TOptimize(code, hasErrors, diagnostics);
        EXPECT_FALSE(hasErrors) << c.before;
        EXPECT_EQ(code[1], std::string("exp:") + c.after) << c.before;
        Outcome o = RunProgram(code);
        if (c.printed) {
            EXPECT_EQ(o.written, std::string(c.printed) + "\r\n") << c.before;
            EXPECT_TRUE(o.errors.empty()) << c.before;
        } else {
            EXPECT_EQ(o.written, "") << c.before;
            EXPECT_EQ(o.errors.size(), 1u) << c.before;
        }
    }
}

} // namespace

namespace {

// A result that is no number word ("INF") is not written into the text: read
// back, it would be a name, and a variable of that name would change it.
TEST(ConstantFolding, ResultThatIsNoNumberWordStays) {
    Lines code{"hed:1", "str:5",       "arg:0",    "lvr:inf", "exp:1E4000 1E4000 * 1 + ",
               "arg:0", "cmd:println", "ujp:close"};
    Lines optimized = code;
    bool hasErrors = false;
    Lines diagnostics;
    velloc::TOptimize(optimized, hasErrors, diagnostics);
    EXPECT_FALSE(hasErrors);
    EXPECT_EQ(optimized, code);
    EXPECT_EQ(RunProgram(optimized).written, RunProgram(code).written);
    EXPECT_EQ(RunProgram(code).written, "INF1\r\n");
}

} // namespace
