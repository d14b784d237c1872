// The command registry, the user command table and THash.
#include <gtest/gtest.h>

#include "engine/CommandRegistry.h"

using namespace velloc;

namespace {
// Two empty bodies whose addresses tell which registration a lookup found.
void BodyA(CallContext&) {}
void BodyB(CallContext&) {}
} // namespace

// Names match whatever their case: registering "TRIM" replaces "trim", keeps the new spelling and
// moves the entry after "other", leaving two entries.
TEST(TZelCommand, RegisteringAgainReplacesAndMovesToTheEnd) {
    TZelCommand registry;
    registry.Register("trim", "n", BodyA);
    registry.Register("other", "", BodyA);
    registry.Register("TRIM", "v", BodyB);
    ASSERT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.nameAt(0), "other");
    EXPECT_EQ(registry.nameAt(1), "TRIM");
    EXPECT_EQ(registry.Find("Trim").body, &BodyB);
    EXPECT_EQ(registry.Find("Trim").references, 1u); // the replacing signature's
    EXPECT_EQ(registry.Find("other").body, &BodyA);
    EXPECT_FALSE(registry.Find("missing"));
    EXPECT_FALSE(registry.Has("missing"));
}

// references is a bit mask with bit i set when the i-th argument kind is "v": "nv" sets bit 1 and
// gives 2, and "vnv" sets bits 0 and 2 and gives 1 + 4 = 5.
TEST(TZelCommand, LearnsTheReferenceArgumentsFromTheSignature) {
    const struct {
        const char* kinds;
        uint32_t references;
    } cases[] = {
        {"", 0}, {"n", 0}, {"nnnn", 0}, {"v", 1}, {"vn", 1}, {"vnn", 1}, {"nv", 2}, {"vnv", 5},
    };
    for (const auto& c : cases) {
        TZelCommand registry;
        registry.Register("c", c.kinds, BodyA);
        EXPECT_EQ(registry.Find("c").references, c.references) << c.kinds;
    }
}

TEST(TUsrCmdTable, KeepsPositionAndReportsAbsentAsMinusOne) {
    TUsrCmdTable table;
    table.AddFunction("f", 5);
    table.AddFunction("G", 8);
    table.AddFunction("F", 9);
    EXPECT_EQ(table.FunctionLine("f"), 9);
    EXPECT_EQ(table.FunctionLine("g"), 8);
    EXPECT_EQ(table.FunctionLine("h"), -1);
}

// Unlike the registry, THash keys are case-sensitive. Add gives -1 for a null node and otherwise
// the count after adding, which replacing a key leaves unchanged.
TEST(THash, KeysAreCaseSensitiveAndSharedBucketsWork) {
    THash hash;
    auto node = [](const char* key, int32_t data) {
        auto n = std::make_unique<THashNode>();
        n->key = key;
        n->data1 = data;
        return n;
    };
    EXPECT_EQ(hash.Add(nullptr), -1);
    EXPECT_EQ(hash.Add(node("key", 1)), 1);
    EXPECT_EQ(hash.Add(node("KEY", 2)), 2);
    EXPECT_EQ(hash.Add(node("key", 3)), 2); // replaces, count unchanged
    EXPECT_EQ(hash.Find("key")->data1, 3);
    EXPECT_EQ(hash.Find("KEY")->data1, 2);
    EXPECT_EQ(hash.Find(""), nullptr);
    // Byte sums differing by 1024 share a bucket.
    std::string a(4, '\x80');
    // Four bytes of 0x80 sum to 512 and twelve sum to 1536, which is 1024 more, so both keys land
    // in one bucket and must still be told apart.
    EXPECT_EQ(THash::BucketOf(a), THash::BucketOf(std::string(12, '\x80')));
    hash.Add(node(a.c_str(), 4));
    hash.Add(node(std::string(12, '\x80').c_str(), 5));
    EXPECT_EQ(hash.Find(a)->data1, 4);
    EXPECT_EQ(hash.Find(std::string(12, '\x80'))->data1, 5);
    hash.Clear();
    EXPECT_EQ(hash.Count(), 0u);
    EXPECT_EQ(hash.Find("key"), nullptr);
}
