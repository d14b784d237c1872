// Values: the number rules, the array/hash/2-D forms inside a text, and the
// cached forms staying true to the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/CommaList.h"
#include "engine/Numbers.h"
#include "engine/Value.h"

using namespace velloc;

TEST(Numbers, ReadNumberAcceptsOnlyTheNumberForm) {
    struct Case {
        const char* text;
        bool ok;
        long double value;
    } cases[] = {
        {"12", true, 12},   {" 12 ", true, 12}, {"-3.5", true, -3.5}, {"+.5", true, 0.5},
        {".", true, 0},     {"1.", true, 1},    {"1e3", true, 1000},  {"1.5E-3", true, 0.0015L},
        {"1e", false, 0},   {"", false, 0},     {"-", false, 0},      {"1 2", false, 0},
        {"1\r", false, 0},  {"1\n", false, 0},  {"\t1", false, 0},    {"abc", false, 0},
        {"0x10", false, 0}, {"$10", false, 0},  {"1,5", false, 0},    {"--1", false, 0},
    };
    for (const auto& c : cases) {
        Number n = -99;
        EXPECT_EQ(ReadNumber(c.text, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(static_cast<double>(n), static_cast<double>(c.value), 1e-12) << c.text;
        }
    }
}

TEST(Numbers, FormatUsesFifteenSignificantDigits) {
    struct Case {
        long double value;
        const char* text;
    } cases[] = {
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {10.0L / 2, "5"},
        {1e20L, "1E20"},
        {1.5e-7L, "1.5E-7"},
        {0.00001L, "0.00001"},
        {0.000001L, "1E-6"},
        {999999999999999.0L, "999999999999999"},
        {1e15L, "1E15"},
        {-2.5L, "-2.5"},
        {123456789012345678.0L, "1.23456789012346E17"},
        {0.1L + 0.2L, "0.3"},
        {-0.0L, "0"},
        {1e-20L, "1E-20"},
        {-1.25e100L, "-1.25E100"},
        {100.5L, "100.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text);
}

TEST(Numbers, IntegerConversionTruncatesAndSaturates) {
    EXPECT_EQ(NumberToInt64(2.9L), 2);
    EXPECT_EQ(NumberToInt64(-2.9L), -2);
    EXPECT_EQ(NumberToInt64(1e30L), INT64_MAX);
    EXPECT_EQ(NumberToInt64(-1e30L), INT64_MIN);
}

TEST(Value, NumberResultsProduceTheirTextLazily) {
    Value v = Value::FromNumber(42);
    Number n;
    EXPECT_TRUE(v.number(n));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(v.str(), "42");
    EXPECT_TRUE(Value::FromNumber(1).isTrue());
    EXPECT_FALSE(Value::FromNumber(0).isTrue());
    EXPECT_EQ(Value::FromNumber(1.0L / 3).str(), "0.333333333333333");
}

TEST(Value, ArrayWritePadsWithEmptyLines) {
    Value v;
    v.writeLine(3, Value("x"));
    EXPECT_EQ(v.str(), "\r\n\r\n\r\nx\r\n");
    EXPECT_EQ(v.lineCount(), 4u);
    EXPECT_EQ(v.readLine(3).str(), "x");
    EXPECT_EQ(v.readLine(4).str(), "");
    EXPECT_EQ(v.readLine(-1).str(), "");
}

TEST(Value, LinesSplitAtCrLfAndCrLf) {
    Value v("a\rb\nc\r\nd");
    EXPECT_EQ(v.lineCount(), 4u);
    EXPECT_EQ(v.readLine(1).str(), "b");
    EXPECT_EQ(v.readLine(3).str(), "d");
    EXPECT_EQ(Value("a\r\n").lineCount(), 1u);
    EXPECT_EQ(Value("").lineCount(), 0u);
    EXPECT_EQ(Value("\r\n").lineCount(), 1u);
}

TEST(Value, HashWritesMoveTheKeyToTheEnd) {
    Value v;
    v.writeKey("b", Value("1"));
    v.writeKey("a", Value("2"));
    v.writeKey("B", Value("3"));
    EXPECT_EQ(v.str(), "a=2\r\nB=3\r\n");
    EXPECT_EQ(v.readKey("b").str(), "3");
    EXPECT_EQ(v.readKey("A").str(), "2");
    EXPECT_EQ(v.readKey("c").str(), "");
}

TEST(Value, HashReadsTheFirstOfDuplicateKeys) {
    Value v("k=1\r\nk=2\r\n");
    EXPECT_EQ(v.readKey("k").str(), "1");
    v.writeKey("k", Value("3"));
    EXPECT_EQ(v.str(), "k=2\r\nk=3\r\n");
    EXPECT_EQ(v.readKey("k").str(), "2");
}

TEST(Value, ManyHashOverwritesStayCorrect) {
    Value v;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 200; ++i)
            v.writeKey(std::string("k").append(std::to_string(i)), Value(std::to_string(i * round)));
    EXPECT_EQ(v.lineCount(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(v.readKey(std::string("K").append(std::to_string(i))).str(), std::to_string(i * 2));
    EXPECT_EQ(v.readLine(0).str(), "k0=0");
    EXPECT_EQ(v.readLine(199).str(), "k199=398");
}

// Random writes and reads against a plain model: a list of "key=value" lines
// where a write removes the first line whose key (the text before its first
// "=", compared without case) is the key written, and appends the new line.
// Few keys and many writes force moved lines, compaction and index rebuilds. A
// key holding "=" is never found again, so its lines pile up as duplicates.
static void CheckHashWritesAgainstModel(const std::vector<std::string>& keys, int steps) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    auto keyOf = [](const std::string& line) { return line.substr(0, line.find('=')); };
    uint32_t seed = 12345;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    Value v;
    std::vector<std::string> model;
    for (int step = 0; step < steps; ++step) {
        const std::string& key = keys[next() % keys.size()];
        if (next() % 4 == 0) {
            std::string expected;
            for (const auto& line : model)
                if (lower(keyOf(line)) == lower(key)) {
                    expected = line.substr(line.find('=') + 1);
                    break;
                }
            ASSERT_EQ(v.readKey(key).str(), expected) << "step " << step;
            continue;
        }
        std::string value = std::to_string(next());
        for (size_t i = 0; i < model.size(); ++i)
            if (lower(keyOf(model[i])) == lower(key)) {
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        model.push_back(key + "=" + value);
        v.writeKey(key, Value(value));
        if (step % 997 == 0) {
            std::string text;
            for (const auto& line : model) text += line + "\r\n";
            ASSERT_EQ(v.str(), text) << "step " << step;
        }
    }
    ASSERT_EQ(v.lineCount(), model.size());
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(v.readLine(static_cast<int64_t>(i)).str(), model[i]);
}

TEST(Value, RandomHashWritesAgreeWithAPlainLineModel) {
    CheckHashWritesAgainstModel({"a", "B", "b", "word", "WORD", "k1", "k2", "k3", "k4", "long key"}, 20000);
    CheckHashWritesAgainstModel({"a", "x=y", "b", "x"}, 3000);
}

// Many distinct keys, written again in random order and in other cases, read
// (present and absent) and checked against a model of the order of the lines:
// the index grows, drops removed slots and survives compaction.
TEST(Value, ManyKeysRewrittenInRandomOrderKeepTheirLines) {
    uint32_t seed = 777;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    const int keys = 3000;
    std::vector<std::pair<uint64_t, std::string>> model(keys); // (order written, value); 0 never written
    uint64_t order = 0;
    Value v;
    for (int step = 0; step < 40000; ++step) {
        int k = static_cast<int>(next() % keys);
        std::string key = (next() % 2 ? "Key" : "kEY") + std::to_string(k);
        if (next() % 3 == 0) {
            ASSERT_EQ(v.readKey(key).str(), model[static_cast<size_t>(k)].second) << "step " << step;
            ASSERT_EQ(v.readKey("absent" + std::to_string(k)).str(), "");
            continue;
        }
        std::string value = std::to_string(next());
        model[static_cast<size_t>(k)] = {++order, value};
        if (step % 2)
            v.writeKey(key, Value(value));
        else
            v.writeKey(key, Value::FromInteger(std::stoll(value)));
    }
    std::vector<std::pair<uint64_t, int>> written;
    for (int k = 0; k < keys; ++k)
        if (model[static_cast<size_t>(k)].first) written.emplace_back(model[static_cast<size_t>(k)].first, k);
    std::sort(written.begin(), written.end());
    ASSERT_EQ(v.lineCount(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        std::string line = v.readLine(static_cast<int64_t>(i)).str();
        std::string suffix =
            std::to_string(written[i].second) + "=" + model[static_cast<size_t>(written[i].second)].second;
        ASSERT_EQ(line.substr(3), suffix) << "line " << i;
    }
}

TEST(Value, ElementValuesWithLineBreaksBecomeSeveralLines) {
    Value v;
    v.writeLine(0, Value("a\r\nb"));
    EXPECT_EQ(v.lineCount(), 2u);
    v.writeKey("k", Value("x\ny"));
    EXPECT_EQ(v.str(), "a\r\nb\r\nk=x\ny\r\n");
    EXPECT_EQ(v.lineCount(), 4u);
}

TEST(Value, CellsOfTwoDimensionalArrays) {
    Value v;
    v.writeCell(1, 2, Value("a b"));
    EXPECT_EQ(v.str(), "\r\n,,\"a b\"\r\n");
    EXPECT_EQ(v.readCell(1, 2).str(), "a b");
    EXPECT_EQ(v.readCell(1, 5).str(), "");
    EXPECT_EQ(v.readCell(7, 0).str(), "");
}

// An element keeps the form of the value written into it (a whole number, a
// number that is not whole, a long text shared with the program): the text
// and every reading of it must be what storing the text alone gives.
// Values of every form an element keeps (none holds a line break).
static std::vector<Value> StoredValueSamples() {
    return {
        Value::FromInteger(7),
        Value::FromInteger(123456),
        Value::FromInteger(-2147483648LL),
        Value::FromInteger(2147483647),
        Value::FromInteger(2147483648LL),
        Value::FromInteger(-999999999999999),
        Value::FromInteger(1000000000000000),
        Value::FromInteger(1234567890123456789),
        Value::FromNumber(2.5L),
        Value::FromNumber(1.0L / 3),
        Value::FromNumber(2.0L / 3),
        Value::FromNumber(-1e20L),
        Value::FromNumber(1e-7L),
        Value("1.50"),
        Value("007"),
        Value(""),
        Value("a=b"),
        Value("a text longer than fifteen bytes"),
        Value("=starts with an equals sign, long"),
    };
}

TEST(Value, StoredElementsReadAsTheTextStoredThePlainWay) {
    for (const Value& v : StoredValueSamples()) {
        SCOPED_TRACE(v.str());
        Value kept("x\r\n"), plain("x\r\n");
        kept.writeLine(2, v, true);
        plain.writeLine(2, v, false);
        EXPECT_EQ(kept.str(), plain.str());
        EXPECT_EQ(kept.lineCount(), plain.lineCount());
        Value a = kept.readLine(2), b = plain.readLine(2, false);
        EXPECT_EQ(a.str(), v.str());
        EXPECT_EQ(b.str(), v.str());
        Number na = 0, nb = 0;
        EXPECT_EQ(a.number(na), b.number(nb));
        EXPECT_EQ(na, nb);
        bool isInt = false;
        int64_t whole = 0;
        Number nl = 0;
        EXPECT_EQ(kept.lineAt(2)->number(nl, isInt, whole), b.number(nb));
        EXPECT_EQ(nl, nb);
        // Hash reads of the same lines: the empty key finds a line without "=".
        EXPECT_EQ(kept.readKey("").str(), plain.readKey("").str());
        EXPECT_EQ(kept.readKey("a").str(), plain.readKey("a").str());
        // A copy written afterwards leaves the first as it was.
        Value copy = kept;
        copy.writeLine(2, Value("y"));
        EXPECT_EQ(kept.readLine(2).str(), v.str());
        EXPECT_EQ(copy.str(), "x\r\n\r\ny\r\n");
    }
}

// A hash element keeps its key beside the value written (a whole number, a
// number that is not whole, a shared text) where the line's text would be the
// key, "=" and the value's text: the whole text, the keys, the lines and every
// reading of the element must be what storing the text line alone gives.
TEST(Value, StoredHashValuesReadAsTheTextStoredThePlainWay) {
    const std::string keys[] = {"k",   "K",    "ten bytes!", "eleven byte",         "",
                                "a=b", "x\ny", "=",          "key with a long name"};
    std::vector<Value> all = StoredValueSamples();
    for (const char* text : {"x\r\ny", "a long text with a line break\nin it", "a\r\nb\r\n"})
        all.emplace_back(text);
    // Values whose text and number are both known: a number used as a text,
    // a text read as a number (the text stays as written).
    auto both = [](Value v) {
        Number n;
        v.number(n);
        v.str();
        return v;
    };
    const Value known[] = {both(Value::FromInteger(5000)),
                           both(Value::FromInteger(-7)),
                           both(Value("123")),
                           both(Value("-0")),
                           both(Value("007")),
                           both(Value("+5")),
                           both(Value(" 42")),
                           both(Value("2147483648")),
                           both(Value::FromNumber(0.5L))};
    all.insert(all.end(), std::begin(known), std::end(known));
    for (const std::string& key : keys) {
        for (const Value& v : all) {
            SCOPED_TRACE("key [" + key + "] value [" + v.str() + "]");
            Value kept("k=first\r\nline\r\n"), plain("k=first\r\nline\r\n");
            kept.writeKey(key, v, true);
            plain.writeKey(key, v, false);
            ASSERT_EQ(kept.lineCount(), plain.lineCount());
            for (const std::string& asked : keys) {
                Value a = kept.readKey(asked), b = plain.readKey(asked, false);
                ASSERT_EQ(a.str(), b.str()) << "read [" + asked + "]";
                Number na = 0, nb = 0;
                ASSERT_EQ(a.number(na), b.number(nb));
                ASSERT_EQ(na, nb);
                const LineItem* line = kept.lineOfKey(asked);
                ASSERT_EQ(line != nullptr, plain.lineOfKey(asked) != nullptr);
                if (!line) continue;
                bool isInt = false, plainInt = false;
                int64_t whole = 0, plainWhole = 0;
                Number nl = 0;
                ASSERT_EQ(line->keyNumber(nl, isInt, whole), ReadNumber(b.str(), nb, plainInt, plainWhole));
                ASSERT_EQ(nl, nb);
                ASSERT_EQ(isInt, plainInt);
                if (isInt) {
                    ASSERT_EQ(whole, plainWhole);
                }
            }
            const LineStore& kl = kept.lines();
            const LineStore& pl = plain.lines();
            ASSERT_EQ(kl.liveCount(), pl.liveCount());
            for (int64_t i = 0; i < static_cast<int64_t>(kept.lineCount()); ++i) {
                ASSERT_EQ(kept.readLine(i).str(), plain.readLine(i, false).str()) << "line " << i;
                ASSERT_EQ(kept.lineAt(i)->key(), plain.lineAt(i)->key()) << "line " << i;
                Number n1 = 0, n2 = 0;
                bool i1 = false, i2 = false;
                int64_t w1 = 0, w2 = 0;
                ASSERT_EQ(kept.lineAt(i)->number(n1, i1, w1), plain.lineAt(i)->number(n2, i2, w2));
            }
            // A copy written afterwards leaves the first as it was; the text
            // is compared last, so the reads above ran on the lines alone.
            Value copy = kept;
            copy.writeKey(key, Value::FromInteger(1));
            ASSERT_EQ(kept.readKey(key).str(), plain.readKey(key).str());
            ASSERT_EQ(kept.str(), plain.str());
            // Written again in the other form, the key moves to the end.
            kept.writeKey(key, Value("text"), true);
            plain.writeKey(key, Value("text"), false);
            kept.writeKey("K", Value::FromInteger(-5), true);
            plain.writeKey("K", Value::FromInteger(-5), false);
            ASSERT_EQ(kept.str(), plain.str());
        }
    }
}

// A write right after a read of the same key (h[w] = h[w] + 1) takes the
// place the read found; a write of another key, or of the same key in another
// case, or after the lines moved, must still land where a fresh lookup would.
TEST(Value, WritesAfterReadsOfTheSameOrAnotherKeyAgreeWithAPlainCopy) {
    const std::string keys[] = {"w", "W", "word", "WORD", "Word", "x", "k1", "k2", "k3", "a longer key"};
    uint32_t seed = 4242;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    Value kept, plain;
    for (int step = 0; step < 20000; ++step) {
        const std::string& read = keys[next() % std::size(keys)];
        const std::string& write = next() % 2 ? read : keys[next() % std::size(keys)];
        Value a = kept.readKey(read), b = plain.readKey(read, false);
        ASSERT_EQ(a.str(), b.str()) << "step " << step;
        Number n = 0;
        int64_t count = a.number(n) ? static_cast<int64_t>(n) + 1 : 1;
        kept.writeKey(write, Value::FromInteger(count), true);
        plain.writeKey(write, Value::FromInteger(count), false);
        if (step % 1000 == 0) {
            ASSERT_EQ(kept.str(), plain.str()) << "step " << step;
            kept = Value(std::string(kept.str())); // lines and index made afresh
        }
    }
    ASSERT_EQ(kept.str(), plain.str());
}

// The order of a hash's lines: a rewritten key's line goes to the end, a
// key in another case is the same key, a key holding "=" adds a line of its
// first part (which writes of that part then remove, first line first), and
// array reads, copies and the text all see the same order. Each case runs
// with the stored forms and the plain way.
TEST(Value, HashLineOrderAcrossRewritesRemovalsCopiesAndArrayReads) {
    struct Step {
        char op; // w write, r hash read, # array read, c copy kept aside
        const char* key;
        const char* value;
    };
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* expected;
        const char* copied; // the text of the copy kept aside, if any
    } cases[] = {
        {"a rewritten key goes to the end",
         "",
         {{'w', "b", "1"}, {'w', "a", "2"}, {'w', "c", "3"}, {'w', "b", "4"}},
         "a=2\r\nc=3\r\nb=4\r\n",
         nullptr},
        {"a key written right after its read goes to the end too",
         "",
         {{'w', "a", "1"},
          {'w', "b", "2"},
          {'r', "a", "1"},
          {'w', "a", "3"},
          {'r', "B", "2"},
          {'w', "B", "4"}},
         "a=3\r\nB=4\r\n",
         nullptr},
        {"the last line rewritten stays last",
         "",
         {{'w', "a", "1"}, {'w', "b", "2"}, {'w', "b", "3"}, {'w', "b", "4"}},
         "a=1\r\nb=4\r\n",
         nullptr},
        {"a key in another case is the same key",
         "",
         {{'w', "Word", "1"}, {'w', "x", "1"}, {'w', "WORD", "2"}, {'r', "word", "2"}, {'w', "wOrD", "3"}},
         "x=1\r\nwOrD=3\r\n",
         nullptr},
        {"the first line rewritten: the next one leads",
         "k=1\r\nj=2\r\n",
         {{'w', "k", "3"}, {'r', "K", "3"}},
         "j=2\r\nk=3\r\n",
         nullptr},
        {"array reads between writes",
         "",
         {{'w', "a", "1"},
          {'w', "b", "2"},
          {'w', "a", "3"},
          {'#', "0", "b=2"},
          {'#', "1", "a=3"},
          {'w', "b", "4"},
          {'#', "0", "a=3"},
          {'#', "1", "b=4"},
          {'w', "c", "5"},
          {'w', "a", "6"}},
         "b=4\r\nc=5\r\na=6\r\n",
         nullptr},
        {"a key holding = after rewrites: its first part's lines are removed first to last",
         "",
         {{'w', "a", "1"},
          {'w', "b", "2"},
          {'w', "a", "3"},
          {'w', "b=q", "4"},
          {'r', "b", "2"},
          {'w', "b", "5"},
          {'r', "b", "q=4"},
          {'#', "1", "b=q=4"},
          {'w', "b", "6"},
          {'r', "b", "5"}},
         "a=3\r\nb=5\r\nb=6\r\n",
         nullptr},
        {"duplicate keys of a text",
         "k=1\r\nj=0\r\nk=2\r\n",
         {{'w', "j", "5"}, {'r', "k", "1"}, {'w', "k", "3"}, {'r', "k", "2"}, {'w', "k", "4"}},
         "j=5\r\nk=3\r\nk=4\r\n",
         nullptr},
        {"a copy written apart keeps the order it had",
         "",
         {{'w', "a", "1"}, {'w', "b", "2"}, {'w', "a", "3"}, {'c', "", ""}, {'w', "b", "4"}, {'w', "c", "5"}},
         "a=3\r\nb=4\r\nc=5\r\n",
         "b=2\r\na=3\r\n"},
        {"a value with a line break after rewrites",
         "",
         {{'w', "a", "1"}, {'w', "b", "2"}, {'w', "a", "x\ny"}, {'#', "0", "b=2"}, {'#', "2", "y"}},
         "b=2\r\na=x\ny\r\n",
         nullptr},
    };
    for (const Case& c : cases) {
        for (bool keepForm : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keepForm ? " (stored forms)" : " (plain)"));
            Value v(c.start);
            Value copy;
            for (const Step& step : c.steps) {
                std::string value = step.value;
                if (step.op == 'w') {
                    bool digits =
                        !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
                    v.writeKey(step.key,
                               keepForm && digits ? Value::FromInteger(std::stoll(value)) : Value(value),
                               keepForm);
                } else if (step.op == 'r') {
                    ASSERT_EQ(v.readKey(step.key, keepForm).str(), value) << "read " << step.key;
                } else if (step.op == '#') {
                    ASSERT_EQ(v.readLine(std::stoll(step.key), keepForm).str(), value) << "line " << step.key;
                } else {
                    copy = v;
                }
            }
            // The lines alone first: their count, first line and keys in order.
            std::vector<std::string> lines;
            SplitLines(c.expected, lines);
            ASSERT_EQ(v.lineCount(), lines.size());
            EXPECT_TRUE(v.startsWith(c.expected[0]));
            std::vector<std::string> keys, expectedKeys;
            v.lines().forEachLine([&](const LineItem& line) { keys.emplace_back(line.key()); });
            for (const std::string& line : lines) expectedKeys.emplace_back(HashLineKey(line));
            EXPECT_EQ(keys, expectedKeys);
            EXPECT_EQ(v.str(), c.expected);
            if (c.copied) {
                EXPECT_EQ(copy.str(), c.copied);
            }
        }
    }
}

TEST(Value, HashNumbersAreWrittenOutOnlyWhenObserved) {
    Value h;
    h.writeKey("one", Value::FromInteger(1));
    h.writeKey("pi", Value::FromNumber(3.14159265358979323846L));
    h.writeKey("count", Value::FromInteger(123456789));
    // The element read is the number written, not a text read back.
    int64_t whole = 0;
    EXPECT_TRUE(h.readKey("COUNT").computedWhole(whole));
    EXPECT_EQ(whole, 123456789);
    EXPECT_EQ(h.readKey("Pi").str(), "3.14159265358979");
    // Rewriting keeps one line per key, in the order of the last writes.
    for (int i = 0; i < 100; ++i) h.writeKey(i % 2 ? "one" : "count", Value::FromInteger(i));
    EXPECT_EQ(h.str(), "pi=3.14159265358979\r\ncount=98\r\none=99\r\n");
    std::string scratch;
    EXPECT_EQ(h.lineAt(0)->text(scratch), "pi=3.14159265358979");
    std::string joined;
    h.lineAt(2)->appendTo(joined);
    EXPECT_EQ(joined, "one=99");
    EXPECT_EQ(h.readLine(1).str(), "count=98");
}

TEST(Value, AStoredTextStaysWhenItsVariableChanges) {
    Value text("a text longer than fifteen bytes");
    Value list;
    list.writeLine(0, text);
    text.append("!");
    EXPECT_EQ(list.readLine(0).str(), "a text longer than fifteen bytes");
    // A value written into itself stores the text it had.
    Value self("a text longer than fifteen bytes");
    self.writeLine(1, self);
    EXPECT_EQ(self.str(), "a text longer than fifteen bytes\r\na text longer than fifteen bytes\r\n");
    Value number = Value::FromInteger(5000);
    number.writeLine(1, number);
    EXPECT_EQ(number.str(), "5000\r\n5000\r\n");
}

TEST(Value, ListCommandsAndCellsSeeStoredNumbers) {
    Value v;
    v.writeLine(0, Value::FromInteger(5000));
    v.writeLine(1, Value::FromNumber(2.5L));
    v.writeCell(0, 2, Value("c d"));
    EXPECT_EQ(v.str(), "5000,,\"c d\"\r\n2.5\r\n");
    v.writeLine(3, Value::FromInteger(-42));
    EXPECT_EQ(v.readCell(3, 0).str(), "-42");
    EXPECT_EQ(v.readCell(1, 0).str(), "2.5");
    const LineStore& lines = v.lines();
    ASSERT_EQ(lines.lines.size(), 4u);
    EXPECT_EQ(lines.lines[3].str(), "-42");
    EXPECT_EQ(lines.lines[3].key(), "");
    int64_t whole = 0;
    EXPECT_TRUE(lines.lines[3].whole(whole));
    EXPECT_EQ(whole, -42);
}

TEST(Value, CopiesShareUntilWritten) {
    Value a("x\r\ny\r\n");
    Value b = a;
    b.writeLine(0, Value("z"));
    EXPECT_EQ(a.str(), "x\r\ny\r\n");
    EXPECT_EQ(b.str(), "z\r\ny\r\n");
    b.append("w");
    EXPECT_EQ(a.str(), "x\r\ny\r\n");
    EXPECT_EQ(b.str(), "z\r\ny\r\nw");
}

// Whole numbers below 10^15 in magnitude are held without a payload; every
// reading must agree with the value made from the same digits as a text, and
// every change must leave the number where it was.
TEST(Value, WholeNumbersHeldInPlaceReadAsTheirText) {
    const int64_t cases[] = {0,
                             1,
                             -1,
                             7,
                             1023,
                             1024,
                             -128,
                             -129,
                             2147483647,
                             2147483648LL,
                             -2147483648LL,
                             -2147483649LL,
                             999999999999999LL,
                             -999999999999999LL,
                             1000000000000000LL,
                             -1000000000000000LL,
                             INT64_MAX,
                             INT64_MIN};
    for (int64_t n : cases) {
        SCOPED_TRACE(n);
        const Value made = Value::FromInteger(n);
        const Value text(made.str());
        const std::string digits = text.str();
        if (n <= -1000000000000000LL || n >= 1000000000000000LL) {
            // Past plain digits: the 15-digit form, made with the value.
            EXPECT_NE(digits.find('E'), std::string::npos);
            continue;
        }
        EXPECT_EQ(digits, std::to_string(n));
        Value fresh = Value::FromInteger(n); // nothing asked of it yet
        Number a = 0, b = 0;
        EXPECT_EQ(fresh.number(a), text.number(b));
        EXPECT_EQ(a, b);
        EXPECT_EQ(Value::FromInteger(n).isTrue(), text.isTrue());
        EXPECT_EQ(Value::FromInteger(n).empty(), text.empty());
        EXPECT_EQ(Value::FromInteger(n).isZeroText(), text.isZeroText());
        EXPECT_EQ(Value::FromInteger(n).startsWith('-'), text.startsWith('-'));
        int64_t x = 1, y = 2;
        EXPECT_EQ(Value::FromInteger(n).subscript(x), text.subscript(y));
        if (text.subscript(y)) {
            EXPECT_EQ(x, y);
        }
        x = 1, y = 2;
        EXPECT_TRUE(Value::FromInteger(n).integerText(x));
        EXPECT_TRUE(text.integerText(y));
        EXPECT_EQ(x, y);
        EXPECT_EQ(Value::FromInteger(n).lineCount(), 1u);
        EXPECT_EQ(Value::FromInteger(n).readLine(0).str(), digits);
        // Copies are independent of what happens to the original.
        Value original = Value::FromInteger(n);
        Value copy = original;
        original.append("x");
        EXPECT_EQ(original.str(), digits + "x");
        EXPECT_EQ(copy.str(), digits);
        Value list = Value::FromInteger(n);
        list.writeLine(1, Value::FromInteger(n));
        EXPECT_EQ(list.str(), digits + "\r\n" + digits + "\r\n");
        // Stored as an element, kept or as text, it reads back as its digits.
        for (bool keepForm : {true, false}) {
            Value array, hash;
            array.writeLine(0, Value::FromInteger(n), keepForm);
            hash.writeKey("k", Value::FromInteger(n), keepForm);
            hash.writeKey("a longer key of its own", Value::FromInteger(n), keepForm);
            EXPECT_EQ(array.readLine(0, keepForm).str(), digits);
            EXPECT_EQ(hash.readKey("K", keepForm).str(), digits);
            EXPECT_EQ(hash.str(), "k=" + digits + "\r\na longer key of its own=" + digits + "\r\n");
            Number element = 0;
            EXPECT_TRUE(hash.readKey("a longer key of its own", keepForm).number(element));
            EXPECT_EQ(element, b);
        }
    }
    // Results that are whole are held the same way; -0 reads as 0.
    EXPECT_EQ(Value::FromNumber(-0.0L).str(), "0");
    EXPECT_EQ(Value::FromNumber(12.0L).str(), "12");
    Value counter = Value::FromInteger(5);
    Value keep = counter;
    counter.setInteger(6);
    EXPECT_EQ(keep.str(), "5");
    EXPECT_EQ(counter.str(), "6");
    counter.setInteger(1000000000000000LL);
    EXPECT_EQ(counter.str(), "1E15");
    counter.setRounded(2.5L);
    EXPECT_EQ(counter.str(), "2.5");
    EXPECT_EQ(keep.str(), "5");
}

TEST(CommaList, ParsesQuotesBlanksAndTrailingComma) {
    struct Case {
        const char* text;
        std::vector<std::string> cells;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {" a , b ", {"a", "b"}},
        {"a b", {"a", "b"}},
        {"\"a, b\",c", {"a, b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> cells;
        ParseCommaList(c.text, cells);
        EXPECT_EQ(cells, c.cells) << c.text;
    }
}

TEST(CommaList, ComposeQuotesWhatNeedsIt) {
    EXPECT_EQ(ComposeCommaList({"a", "b c", "d,e", "q\"", ""}), "a,\"b c\",\"d,e\",\"q\"\"\",");
    EXPECT_EQ(ComposeCommaList({""}), "\"\"");
    EXPECT_EQ(ComposeCommaList({}), "");
}

// Cells holding any bytes read back as written: a lone lead byte at the end of
// a cell must not take the closing quotation mark or the comma after it as the
// second byte of a character, and NUL is a control character like the others.
TEST(CommaList, CellsOfAnyBytesReadBackAsWritten) {
    using namespace std::string_literals;
    const std::vector<std::vector<std::string>> cases = {
        {"x y\x82"s, "z"},
        {"\x82"s, "z"},
        {"ab\x82"s, "q"},
        {"a\x82,"s, "b"},
        {"\x82\""s},
        {"\xe0\""s, "\xfc "s},
        {"\x82\x40\x82"s},
        {"a\0b"s, "c"},
        {"\0"s},
        {"", "", ""},
        {" lead", "tab\tin", "cr\rlf\n"},
        {"\"\"", "\""},
    };
    for (const auto& cells : cases) {
        std::vector<std::string> back;
        ParseCommaList(ComposeCommaList(cells), back);
        EXPECT_EQ(back, cells) << ComposeCommaList(cells);
    }
}

// Random cells made of the bytes that matter survive composing and parsing,
// and parse, compose, parse of random text is stable.
TEST(CommaList, ComposeThenParseIsStableForRandomBytes) {
    const unsigned char alphabet[] = {'a',  ' ', ',',  '"',  0x82, 0x40, 0xE0,
                                      0xFC, 0,   '\r', '\n', '\t', 0x22, 0x9F};
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::string> cells(next() % 4 + 1);
        for (auto& cell : cells) {
            size_t length = next() % 5;
            for (size_t i = 0; i < length; ++i)
                cell.push_back(static_cast<char>(alphabet[next() % sizeof alphabet]));
        }
        std::vector<std::string> back;
        const std::string line = ComposeCommaList(cells);
        ParseCommaList(line, back);
        ASSERT_EQ(back, cells) << "round " << round;

        std::string text;
        for (size_t i = next() % 9; i > 0; --i)
            text.push_back(static_cast<char>(alphabet[next() % sizeof alphabet]));
        std::vector<std::string> first, second;
        ParseCommaList(text, first);
        ParseCommaList(ComposeCommaList(first), second);
        ASSERT_EQ(second, first) << "round " << round;
    }
}

// The two-dimensional array of the report: a quoted cell ending in a lone
// lead byte kept its closing quote, and the next cell written stayed apart.
TEST(Value, CellEndingInALeadByteKeepsItsNeighbour) {
    Value grid;
    grid.writeCell(0, 0, Value(std::string("x y\x82")));
    grid.writeCell(0, 1, Value("z"));
    EXPECT_EQ(grid.readCell(0, 0).str(), "x y\x82");
    EXPECT_EQ(grid.readCell(0, 1).str(), "z");
    grid.writeCell(0, 2, Value("w"));
    EXPECT_EQ(grid.readCell(0, 0).str(), "x y\x82");
    EXPECT_EQ(grid.readCell(0, 1).str(), "z");
    EXPECT_EQ(grid.readCell(0, 2).str(), "w");
}

// A number result keeps the value its 15-digit text reads back as, without
// making the text: the two must agree everywhere, near halves included.
TEST(Numbers, FifteenDigitRoundingAgreesWithFormattingAndReading) {
    uint64_t state = 88172645463325252ULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        long double x = static_cast<long double>(next() % 1000000007ULL) / 1000000007.0L;
        x *= std::pow(10.0L, static_cast<int>(next() % 50) - 25);
        if (i % 3 == 0) x = 1.0L / static_cast<long double>(1 + next() % 100000);
        if (i % 5 == 0) x = -x;
        if (i % 7 == 0) x = static_cast<long double>(next() % 100000) + 0.5L; // exact halves
        Number rounded, back;
        if (!RoundToFifteenDigits(x, rounded)) continue;
        ++checked;
        ASSERT_TRUE(ReadNumber(FormatNumber(x), back));
        ASSERT_EQ(rounded, back) << FormatNumber(x);
    }
    EXPECT_GT(checked, 150000);
}
