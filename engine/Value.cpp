#include "engine/Value.h"

#include <charconv>

#include "engine/CommaList.h"
#include "engine/TextHelpers.h"

namespace velloc {

namespace {

// Calls take(line) for every line of the text, split at CR, LF or CR LF; a
// final line break starts no further line.
template <typename Take> void EachLine(std::string_view text, Take take) {
    const char* p = text.data();
    size_t start = 0, i = 0, n = text.size();
    while (i < n) {
        // Eight bytes at a time up to a word holding CR or LF (a byte equal
        // to one leaves a zero byte, which subtracting one from every byte
        // shows in its high bit), then byte by byte.
        constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            uint64_t cr = w ^ (ones * '\r'), lf = w ^ (ones * '\n');
            if ((((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & high) break;
        }
        while (i < n && p[i] != '\r' && p[i] != '\n') ++i;
        if (i == n) break;
        take(text.substr(start, i - start));
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
        start = ++i;
    }
    if (start < n) take(text.substr(start));
}

} // namespace

void SplitLines(std::string_view text, std::vector<std::string>& out) {
    EachLine(text, [&](std::string_view line) { out.emplace_back(line); });
}

std::string_view HashLineKey(std::string_view line) {
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

namespace {

// A whole number within this range is written in plain decimal digits.
constexpr int64_t kPlainWhole = 1000000000000000LL;

} // namespace

// --- LineItem ------------------------------------------------------------

void LineItem::setLong(std::string_view text) {
    if (text.size() <= UINT32_MAX) {
        setBlock(text);
    } else {
        setShared(Value(text));
    }
}

LineItem::LineItem(std::string&& text) : LineItem(std::string_view(text)) {}

bool LineItem::WideWhole(const Value::Payload* p) {
    return p->numKnown && p->isInt && (p->ival <= -kPlainWhole || p->ival >= kPlainWhole);
}

LineItem LineItem::Of(const Value& v, bool keepForm) {
    LineItem item;
    const Value::Payload* p = v.p_;
    if (!p) return item;
    if (Value::Inline(p)) {
        if (keepForm) {
            item.setWhole(Value::InlineWhole(p));
            return item;
        }
        return LineItem(std::string_view(v.str()));
    }
    if (keepForm) {
        if (!p->textValid && !p->lines && p->numKnown && p->isInt && p->ival > -kPlainWhole &&
            p->ival < kPlainWhole) {
            item.setWhole(p->ival);
            return item;
        }
        if (!p->lines && (!p->textValid || (p->text.size() > kInline && !WideWhole(p)))) {
            // A number not written out yet, or a long text: shared as it is.
            item.setShared(v);
            return item;
        }
    }
    return LineItem(std::string_view(v.str()));
}

namespace {

// Whether a hash line can hold this key beside its value: the key of the line
// is then the key itself (no "=") and the line stays one line (no line break).
[[gnu::always_inline]] inline bool KeyStandsAlone(std::string_view key) {
    // Eight bytes at a time: a byte equal to c leaves a zero byte in w ^ c,
    // which the borrow of subtracting one from every byte shows.
    auto none = [](uint64_t w) {
        constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
        auto zero = [&](uint64_t x) { return ((x - ones) & ~x & high) != 0; };
        return !zero(w ^ (ones * '=')) && !zero(w ^ (ones * '\r')) && !zero(w ^ (ones * '\n'));
    };
    const char* p = key.data();
    size_t n = key.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (!none(w)) return false;
    }
    if (i == n) return true;
    if (n >= 8) { // the last eight bytes, some of them seen already
        uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        return none(w);
    }
    for (; i < n; ++i)
        if (p[i] == '=' || p[i] == '\r' || p[i] == '\n') return false;
    return true;
}

// Whether the text is the plain decimal form of n, a number of 32 bits
// (compared digit by digit from the end).
bool IsDecimalOf(const std::string& text, int64_t n) {
    size_t size = text.size();
    if (size == 0 || size > 11) return false;
    const char* t = text.data();
    size_t first = 0;
    uint64_t rest = static_cast<uint64_t>(n);
    if (n < 0) {
        if (t[0] != '-') return false;
        first = 1;
        rest = 0 - rest;
    }
    for (size_t i = size; i-- > first;) {
        if (t[i] != static_cast<char>('0' + rest % 10)) return false;
        rest /= 10;
        if (rest == 0) return i == first;
    }
    return false;
}

} // namespace

LineItem LineItem::KeyLine(std::string_view key, const Value& v, bool keepForm) {
    LineItem item;
    const Value::Payload* p = v.p_;
    if (keepForm && p && key.size() <= UINT32_MAX && KeyStandsAlone(key)) {
        // A whole number, not written out yet (held in place or in its
        // payload) or written in its plain digits (a counter that was also
        // used as a text): its text holds no line break.
        int64_t n = 0;
        bool plainDigits = v.computedWhole(n);
        if (!plainDigits && !Value::Inline(p) && p->numKnown && p->isInt && p->textValid &&
            IsDecimalOf(p->text, p->ival)) {
            n = p->ival;
            plainDigits = true;
        }
        if (plainDigits && n >= INT32_MIN && n <= INT32_MAX) {
            if (key.size() <= kKeyInline) {
                item.setKeyWhole(key, static_cast<int32_t>(n));
            } else {
                item.setKeyed(key, v);
            }
            return item;
        }
        // Another number not written out yet.
        if (Value::Inline(p) || (!p->textValid && !p->lines && p->numKnown)) {
            item.setKeyed(key, v);
            return item;
        }
        // A text that would not fit in place as a line is shared; a short
        // one is copied into the line as before.
        if (p->textValid && !WideWhole(p) && key.size() + 1 + p->text.size() > kInline &&
            !HasLineBreak(p->text)) {
            item.setKeyed(key, v);
            return item;
        }
    }
    const std::string& text = v.str();
    std::string line;
    line.reserve(key.size() + 1 + text.size());
    line.append(key);
    line.push_back('=');
    line.append(text);
    return LineItem(std::move(line));
}

void LineItem::setKeyed(std::string_view key, Value v) {
    auto* block = static_cast<unsigned char*>(::operator new(sizeof(Value) + key.size()));
    new (block) Value(std::move(v));
    if (!key.empty()) std::memcpy(block + sizeof(Value), key.data(), key.size());
    uint32_t size = static_cast<uint32_t>(key.size());
    std::memset(raw_, 0, sizeof raw_);
    std::memcpy(raw_, &block, sizeof block);
    std::memcpy(raw_ + 8, &size, sizeof size);
    raw_[15] = kKeyed;
}

void LineItem::setShared(Value v) {
    std::memset(raw_, 0, sizeof raw_);
    new (raw_) Value(std::move(v));
    raw_[15] = kShared;
}

void LineItem::setBlock(std::string_view text) {
    char* data = static_cast<char*>(::operator new(text.size()));
    std::memcpy(data, text.data(), text.size());
    uint32_t size = static_cast<uint32_t>(text.size());
    std::memset(raw_, 0, sizeof raw_);
    std::memcpy(raw_, &data, sizeof data);
    std::memcpy(raw_ + 8, &size, sizeof size);
    raw_[15] = kBlock;
}

void LineItem::copyFrom(const LineItem& o) {
    if (o.tag() == kShared) {
        setShared(o.shared());
    } else if (o.tag() == kBlock) {
        setBlock(o.blockText());
    } else if (o.tag() == kKeyed) {
        setKeyed(o.key(), o.keyedShared());
    } else {
        std::memcpy(raw_, o.raw_, sizeof raw_);
    }
}

void LineItem::destroy() noexcept {
    if (tag() == kShared) {
        std::launder(reinterpret_cast<Value*>(raw_))->~Value();
    } else if (tag() == kBlock) {
        const char* data;
        std::memcpy(&data, raw_, sizeof data);
        ::operator delete(const_cast<char*>(data));
    } else if (tag() == kKeyed) {
        unsigned char* block = keyedBlock();
        std::launder(reinterpret_cast<Value*>(block))->~Value();
        ::operator delete(block);
    }
}

bool LineItem::textAt(std::string_view& out) const {
    uint8_t t = tag();
    if (t <= kInline) {
        out = std::string_view(reinterpret_cast<const char*>(raw_), t);
        return true;
    }
    if (t == kBlock) {
        out = blockText();
        return true;
    }
    if (t == kShared) {
        const Value& v = shared();
        if (Value::Inline(v.p_) || !v.p_->textValid) return false;
        out = v.p_->text;
        return true;
    }
    return false;
}

namespace {

bool WholeReading(int64_t value, Number& n, bool& isInt, int64_t& whole) {
    whole = value;
    n = static_cast<Number>(value);
    isInt = true;
    return true;
}

// The value part of a hash line: the text after its key and one more byte.
std::string_view ValuePart(std::string_view line) {
    return line.substr(std::min(line.size(), HashLineKey(line).size() + 1));
}

} // namespace

bool LineItem::ValueReading(const Value& v, Number& n, bool& isInt, int64_t& whole) {
    if (Value::Inline(v.p_)) return WholeReading(Value::InlineWhole(v.p_), n, isInt, whole);
    if (!v.number(n)) return false;
    isInt = v.p_->isInt;
    whole = v.p_->ival;
    return true;
}

bool LineItem::number(Number& n, bool& isInt, int64_t& whole) const {
    uint8_t t = tag();
    if (t == kWhole) return WholeReading(wholeBits(), n, isInt, whole);
    if (t == kShared) return ValueReading(shared(), n, isInt, whole);
    std::string scratch;
    return ReadNumber(text(scratch), n, isInt, whole);
}

std::string_view LineItem::keyedText(std::string& scratch) const {
    if (tag() == kKeyed) return keyedShared().str();
    FormatIntegerInto(keyWhole(), scratch);
    return scratch;
}

std::string_view LineItem::text(std::string& scratch) const {
    std::string_view out;
    if (textAt(out)) return out;
    if (tag() == kShared) return shared().str();
    if (keyed()) {
        scratch.clear();
        appendTo(scratch);
        return scratch;
    }
    FormatIntegerInto(wholeBits(), scratch);
    return scratch;
}

std::string LineItem::str() const {
    std::string scratch;
    return std::string(text(scratch));
}

void LineItem::appendTo(std::string& out) const {
    uint8_t t = tag();
    if (t <= kInline) {
        out.append(reinterpret_cast<const char*>(raw_), t);
    } else if (t == kBlock) {
        out.append(blockText());
    } else if (t == kShared) {
        out.append(shared().str());
    } else if (keyed()) {
        out.append(key());
        out.push_back('=');
        std::string digits;
        out.append(keyedText(digits));
    } else {
        std::string digits;
        FormatIntegerInto(wholeBits(), digits);
        out.append(digits);
    }
}

Value LineItem::value() const {
    uint8_t t = tag();
    if (t <= kInline) return Value(std::string_view(reinterpret_cast<const char*>(raw_), t));
    if (t == kBlock) return Value(blockText());
    if (t == kShared) return shared();
    if (keyed()) {
        std::string line;
        text(line);
        return Value(std::move(line));
    }
    return Value::FromInteger(wholeBits());
}

std::string_view LineItem::textKey() const {
    std::string_view text;
    // A number's text holds no "=", so its key is empty whether written out or not.
    return textAt(text) ? HashLineKey(text) : std::string_view();
}

Value LineItem::keyValue(bool keepForm) const {
    uint8_t t = tag();
    if (t == kKeyWhole && keepForm) return Value::FromInteger(keyWhole());
    if (t == kKeyed && keepForm) return keyedShared();
    std::string scratch;
    if (keyed()) return Value(keyedText(scratch));
    return Value(ValuePart(text(scratch)));
}

bool LineItem::keyNumber(Number& n, bool& isInt, int64_t& whole) const {
    uint8_t t = tag();
    if (t == kKeyWhole) return WholeReading(keyWhole(), n, isInt, whole);
    if (t == kKeyed) return ValueReading(keyedShared(), n, isInt, whole);
    std::string scratch;
    return ReadNumber(ValuePart(text(scratch)), n, isInt, whole);
}

// --- LineStore -----------------------------------------------------------

namespace {
// Whether two keys are one key: the same bytes (the usual case, compared here
// at once, eight at a time), or equal without regard to case.
bool SameKey(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    auto same = [](const char* p, const char* q, size_t size) {
        uint64_t u = 0, v = 0;
        std::memcpy(&u, p, size);
        std::memcpy(&v, q, size);
        return u == v;
    };
    bool equal;
    if (n >= 8) {
        // Eight bytes at a time, the last eight overlapping those before.
        equal = true;
        for (size_t i = 0; equal && i + 8 <= n; i += 8) equal = same(x + i, y + i, 8);
        equal = equal && same(x + n - 8, y + n - 8, 8);
    } else if (n >= 4) {
        equal = same(x, y, 4) && same(x + n - 4, y + n - 4, 4);
    } else {
        equal = n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
    }
    return equal || FoldedEqual(a, b);
}
} // namespace

void LineStore::split(std::string_view text) {
    lines.clear();
    links_.clear();
    head_ = tail_ = kNone;
    removedCount_ = 0;
    index_.reset();
    EachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
}

void LineStore::joinInto(std::string& out) const {
    out.clear();
    size_t total = 0;
    std::string_view t;
    forEachLine(
        [&](const LineItem& line) { total += (line.textAt(t) ? t.size() : line.key().size() + 17) + 2; });
    out.reserve(total);
    forEachLine([&](const LineItem& line) {
        line.appendTo(out);
        out.append("\r\n");
    });
}

void LineStore::makeLinks() {
    const size_t n = lines.size();
    links_.resize(n);
    for (size_t i = 0; i < n; ++i)
        links_[i] = {i == 0 ? kNone : static_cast<uint32_t>(i - 1),
                     i + 1 == n ? kNone : static_cast<uint32_t>(i + 1)};
    head_ = n ? 0 : kNone;
    tail_ = n ? static_cast<uint32_t>(n - 1) : kNone;
}

void LineStore::unlink(uint32_t i) {
    const Link l = links_[i];
    if (l.prev != kNone) {
        links_[l.prev].next = l.next;
    } else {
        head_ = l.next;
    }
    if (l.next != kNone) {
        links_[l.next].prev = l.prev;
    } else {
        tail_ = l.prev;
    }
}

void LineStore::linkAtEnd(uint32_t i) {
    links_[i] = {tail_, kNone};
    if (tail_ != kNone) {
        links_[tail_].next = i;
    } else {
        head_ = i;
    }
    tail_ = i;
}

void LineStore::compact() {
    if (links_.empty()) return;
    // An index of distinct keys survives: its hashes move with the lines and
    // the slots are filled again without reading a key.
    bool keepIndex = index_ && !index_->duplicates;
    std::vector<LineItem> ordered;
    ordered.reserve(liveCount());
    std::vector<uint64_t> hashes;
    if (keepIndex) hashes.reserve(liveCount());
    for (uint32_t i = head_; i != kNone; i = links_[i].next) {
        ordered.push_back(std::move(lines[i]));
        if (keepIndex) hashes.push_back(index_->hashes[i]);
    }
    lines.swap(ordered);
    std::vector<Link>().swap(links_);
    head_ = tail_ = kNone;
    removedCount_ = 0;
    if (!keepIndex) {
        index_.reset();
        return;
    }
    index_->hashes.swap(hashes);
    refillSlots(index_->slots.size());
}

void LineStore::refillSlots(size_t capacity) {
    auto& slots = index_->slots;
    slots.assign(capacity, 0u);
    size_t mask = capacity - 1;
    size_t used = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (removed(i)) continue;
        size_t at = index_->hashes[i] & mask;
        while (slots[at] != 0) at = (at + 1) & mask;
        slots[at] = static_cast<uint32_t>(i + 1);
        ++used;
    }
    index_->used = used;
}

int64_t LineStore::recallSlot(std::string_view key) const {
    int64_t at = index_->lastFound;
    if (at < 0 || static_cast<size_t>(at) >= index_->slots.size()) return -1;
    uint32_t s = index_->slots[static_cast<size_t>(at)];
    if (s == 0 || s == kTomb) return -1;
    return SameKey(lines[s - 1].key(), key) ? at : -1;
}

void LineStore::writeKeyLine(std::string_view key, LineItem line, bool recall) {
    if (!index_) buildIndex();
    // With distinct keys, the line the read just before found, when it holds
    // this key (which then holds no "=", as no line's key does).
    int64_t slot = recall && !index_->duplicates ? recallSlot(key) : -1;
    bool found = true;
    uint64_t h = 0;
    if (slot < 0) {
        if (index_->duplicates || key.find('=') != std::string_view::npos) {
            // The general way: the key of the line may differ from the key asked.
            int64_t i = findKey(key);
            if (i >= 0) removeLine(static_cast<size_t>(i));
            appendLine(std::move(line));
            return;
        }
        h = FoldedHash(key);
        slot = probe(key, h, found);
        if (slot < 0) { // no free slot: cannot happen while the table is kept half empty
            appendLine(std::move(line));
            return;
        }
    }
    auto& slotRef = index_->slots[static_cast<size_t>(slot)];
    if (found) {
        // The key's line takes the new line where it stands (the key folds
        // to the same hash) and becomes the last in order.
        uint32_t i = slotRef - 1;
        lines[i] = std::move(line);
        moveToEnd(i);
        return;
    }
    lines.push_back(std::move(line));
    if (!links_.empty()) {
        links_.push_back({kNone, kNone});
        linkAtEnd(static_cast<uint32_t>(lines.size() - 1));
    }
    index_->hashes.push_back(h);
    if (slotRef == 0) ++index_->used;
    slotRef = static_cast<uint32_t>(lines.size());
    growIndex();
}

size_t LineStore::IndexCapacity(size_t lineCount) {
    size_t capacity = 16;
    while (capacity < lineCount * 2 + 2) capacity *= 2;
    return capacity;
}

void LineStore::buildIndex() {
    index_ = std::make_unique<Index>();
    index_->slots.assign(IndexCapacity(lines.size()), 0);
    index_->hashes.assign(lines.size(), 0);
    // In order, so that a key on several lines finds the first of them.
    for (uint32_t i = links_.empty() ? (lines.empty() ? kNone : 0) : head_; i != kNone; i = nextLine(i)) {
        std::string_view key = lines[i].key();
        uint64_t h = FoldedHash(key);
        index_->hashes[i] = h;
        bool found;
        int64_t slot = probe(key, h, found);
        if (found) {
            index_->duplicates = true;
        } else {
            index_->slots[static_cast<size_t>(slot)] = i + 1;
            ++index_->used;
        }
    }
}

int64_t LineStore::probe(std::string_view key, uint64_t hash, bool& found) const {
    const auto& slots = index_->slots;
    size_t mask = slots.size() - 1;
    int64_t firstFree = -1;
    for (size_t i = hash & mask, n = 0; n < slots.size(); i = (i + 1) & mask, ++n) {
        uint32_t s = slots[i];
        if (s == 0) {
            found = false;
            return firstFree >= 0 ? firstFree : static_cast<int64_t>(i);
        }
        if (s == kTomb) {
            if (firstFree < 0) firstFree = static_cast<int64_t>(i);
            continue;
        }
        size_t line = s - 1;
        if (index_->hashes[line] == hash && SameKey(lines[line].key(), key)) {
            found = true;
            return static_cast<int64_t>(i);
        }
    }
    found = false;
    return firstFree;
}

void LineStore::growIndex() {
    if ((index_->used + 1) * 2 <= index_->slots.size()) return;
    if (!index_->duplicates) {
        // Distinct keys: the slots are filled again from the hashes kept,
        // without reading a key.
        refillSlots(IndexCapacity(lines.size()));
        return;
    }
    buildIndex();
    index_->duplicates = true;
}

int64_t LineStore::findKey(std::string_view key) {
    if (!index_) buildIndex();
    bool found;
    int64_t slot = probe(key, FoldedHash(key), found);
    if (!found) return -1;
    index_->lastFound = slot;
    return static_cast<int64_t>(index_->slots[static_cast<size_t>(slot)]) - 1;
}

void LineStore::removeLine(size_t i) {
    if (index_) {
        std::string_view key = lines[i].key();
        bool found;
        int64_t slot = probe(key, index_->hashes[i], found);
        if (found && index_->slots[static_cast<size_t>(slot)] == i + 1) {
            // The slot goes to the next line in order holding the key, if any.
            uint32_t next = kTomb;
            if (index_->duplicates) {
                for (uint32_t j = nextLine(static_cast<uint32_t>(i)); j != kNone; j = nextLine(j)) {
                    if (index_->hashes[j] == index_->hashes[i] && FoldedEqual(lines[j].key(), key)) {
                        next = j + 1;
                        break;
                    }
                }
            }
            index_->slots[static_cast<size_t>(slot)] = next;
        }
    }
    lines[i] = LineItem();
    if (links_.empty()) makeLinks();
    unlink(static_cast<uint32_t>(i));
    links_[i] = {kRemoved, kRemoved};
    ++removedCount_;
}

void LineStore::appendLine(LineItem line) {
    lines.push_back(std::move(line));
    if (!links_.empty()) {
        links_.push_back({kNone, kNone});
        linkAtEnd(static_cast<uint32_t>(lines.size() - 1));
    }
    if (index_) {
        size_t i = lines.size() - 1;
        std::string_view key = lines[i].key();
        uint64_t h = FoldedHash(key);
        index_->hashes.push_back(h);
        bool found;
        int64_t slot = probe(key, h, found);
        if (found) {
            index_->duplicates = true;
        } else {
            if (index_->slots[static_cast<size_t>(slot)] == 0) ++index_->used;
            index_->slots[static_cast<size_t>(slot)] = static_cast<uint32_t>(i + 1);
            growIndex();
        }
    }
    // Keep removed places from outgrowing the live lines.
    if (removedCount_ > 32 && removedCount_ > lines.size() / 2) compact();
}

// --- Value -----------------------------------------------------------------

namespace {
// Payloads are recycled: arithmetic makes and drops one per operation. The
// free ones are chained through their own memory, so freeing a payload never
// allocates: values are freed while an exhausted heap unwinds (a recursion
// that ran out of memory), where an allocation would end the process.
//
// The pool is memory and nothing else, so each thread keeps its own and no
// lock is taken: a payload goes to the pool of the thread that frees it. The
// pool itself is trivially destroyed, so it serves until its thread is gone;
// when the thread ends, its free payloads go back to the heap, and payloads
// freed after that (by values destroyed later) go straight to the heap.
struct PayloadPool {
    struct FreeNode {
        FreeNode* next;
    };
    FreeNode* head;
    uint32_t count;
    bool drainSet; // the drain below is registered for this thread (before
                   // that, freed payloads go straight to the heap)
    bool closed;   // the thread is ending: nothing is kept any more
};
constinit thread_local PayloadPool pool{nullptr, 0, false, false};

struct PoolDrain {
    ~PoolDrain() {
        pool.closed = true;
        while (pool.head) {
            PayloadPool::FreeNode* n = pool.head;
            pool.head = n->next;
            ::operator delete(n);
        }
        pool.count = 0;
    }
};

void SetDrain() {
    thread_local PoolDrain drain;
    (void)drain;
    pool.drainSet = true;
}
} // namespace

Value::Payload* Value::newPayload() {
    if (pool.head) {
        void* mem = pool.head;
        pool.head = pool.head->next;
        --pool.count;
        return new (mem) Payload();
    }
    // Registering the drain may allocate, which freeing never does: it is
    // done here, before the thread's first payload is made.
    if (!pool.drainSet) SetDrain();
    return new Payload();
}

void Value::freePayload(Payload* p) noexcept {
    static_assert(sizeof(Payload) >= sizeof(PayloadPool::FreeNode));
    p->~Payload();
    if (pool.count < 4096 && pool.drainSet && !pool.closed) {
        pool.head = new (p) PayloadPool::FreeNode{pool.head};
        ++pool.count;
    } else {
        ::operator delete(p);
    }
}

Value::Value(std::string_view text) {
    if (text.empty()) return;
    p_ = newPayload();
    p_->text.assign(text);
    p_->textValid = true;
}

Value::Value(std::string&& text) {
    if (text.empty()) return;
    p_ = newPayload();
    p_->text = std::move(text);
    p_->textValid = true;
}

Value Value::FromWideInteger(int64_t n) {
    // Beyond plain digits the text is the 15-digit form, made at once.
    Value v;
    v.p_ = newWholePayload(n);
    FormatNumberInto(v.p_->num, v.p_->text);
    v.p_->textValid = true;
    return v;
}

Value::Payload* Value::newWholePayload(int64_t n) {
    Payload* p = newPayload();
    p->num = static_cast<Number>(n);
    p->ival = n;
    p->numKnown = true;
    p->isNum = true;
    p->isInt = true;
    return p;
}

void Value::expandInline() const {
    p_ = newWholePayload(InlineWhole(p_));
}

Value::NumberKind Value::NumberForm(Number n, int64_t& whole, Number& rounded) {
    rounded = n;
    if (WholeResult(rounded, whole)) return Whole;
    if (RoundToFifteenDigits(n, rounded)) return Rounded;
    return TextOnly;
}

Value Value::FromNumber(Number n) {
    Value v;
    int64_t whole = 0;
    Number rounded = 0;
    const NumberKind kind = NumberForm(n, whole, rounded);
    if (kind == Whole) {
        // Below 10^15 in magnitude (NumberRoundTrips): held in place.
        v.p_ = InlineOf(whole);
        return v;
    }
    v.p_ = newPayload();
    switch (kind) {
    case Whole:
        break;
    case Rounded:
        // Keep the number its text will read back as; the text comes later.
        v.p_->num = rounded;
        v.p_->numKnown = true;
        v.p_->isNum = true;
        break;
    case TextOnly:
        FormatNumberInto(n, v.p_->text);
        v.p_->textValid = true;
        break;
    }
    return v;
}

Value Value::FromRounded(Number rounded) {
    Value v;
    v.p_ = newPayload();
    v.p_->num = rounded;
    v.p_->numKnown = true;
    v.p_->isNum = true;
    return v;
}

void Value::setRounded(Number n) {
    if (!Counted(p_) || p_->refs != 1) {
        *this = FromRounded(n);
        return;
    }
    holdNumber(n, 0, false);
}

const std::string& Value::str() const {
    static const std::string empty;
    if (!p_) return empty;
    expand();
    if (!p_->textValid) {
        if (p_->lines) {
            p_->lines->joinInto(p_->text);
        } else if (p_->isInt) {
            FormatIntegerInto(p_->ival, p_->text);
        } else {
            FormatNumberInto(p_->num, p_->text);
        }
        p_->textValid = true;
    }
    return p_->text;
}

bool Value::linesStartWith(char c) const {
    // The first live line, without joining the whole text.
    const LineItem* first = p_->lines->firstLine();
    if (!first) return false;
    std::string scratch;
    std::string_view text = first->text(scratch);
    return text.empty() ? c == '\r' : text[0] == c;
}

bool Value::wholeNumber(int64_t& out) const {
    if (Inline(p_)) {
        out = InlineWhole(p_);
        return true;
    }
    Number n;
    if (!number(n) || !p_->isInt) return false;
    out = p_->ival;
    return true;
}

bool Value::integerText(int64_t& out) const {
    if (computedWhole(out)) return true;
    // A text read as a whole number is digits with an optional sign and
    // blanks at its ends; without the blanks it is what ReadInteger reads.
    if (p_ && p_->textValid && !p_->text.empty() && p_->text.front() != ' ' && p_->text.back() != ' ' &&
        wholeNumber(out))
        return true;
    return ReadInteger(str(), out);
}

bool Value::empty() const {
    if (!p_) return true;
    if (Inline(p_)) return false;
    if (p_->textValid) return p_->text.empty();
    if (p_->lines) return p_->lines->liveCount() == 0;
    return false;
}

bool Value::isTrue() const {
    if (!p_) return false;
    if (Inline(p_)) return InlineWhole(p_) != 0;
    if (!p_->textValid && !p_->lines) return p_->num != 0;
    return IsTrue(str());
}

bool Value::zeroTextOfLines() const {
    const std::string& t = str();
    return t.size() == 1 && t[0] == '0';
}

bool Value::number(Number& out) const {
    if (!p_) return false;
    if (Inline(p_)) {
        out = static_cast<Number>(InlineWhole(p_));
        return true;
    }
    if (!p_->numKnown) {
        p_->isNum = ReadNumber(str(), p_->num, p_->isInt, p_->ival);
        p_->numKnown = true;
    }
    out = p_->num;
    return p_->isNum;
}

bool Value::subscriptOfPayload(int64_t& out) const {
    if (!p_) return false;
    if (!p_->textValid && !p_->lines && p_->isInt) {
        if (!SubscriptRange(p_->ival)) return false;
        out = p_->ival;
        return true;
    }
    // A hash key: a text that begins with no sign and no digit is no integer.
    if (p_->textValid) {
        char c = p_->text.empty() ? 'x' : p_->text[0];
        if ((c < '0' || c > '9') && c != '-' && c != '+') return false;
    }
    int64_t v;
    if (!ReadInteger(str(), v) || !SubscriptRange(v)) return false;
    out = v;
    return true;
}

Value::Payload* Value::unique() {
    if (!p_) {
        p_ = newPayload();
        p_->textValid = true;
        return p_;
    }
    expand();
    if (p_->refs == 1) return p_;
    Payload* copy = newPayload();
    copy->textValid = p_->textValid;
    if (p_->textValid) copy->text = p_->text;
    copy->numKnown = p_->numKnown;
    copy->isNum = p_->isNum;
    copy->num = p_->num;
    copy->isInt = p_->isInt;
    copy->ival = p_->ival;
    if (p_->lines) {
        copy->lines = std::make_unique<LineStore>(*p_->lines);
    }
    --p_->refs;
    p_ = copy;
    return p_;
}

void Value::append(std::string_view text) {
    Payload* p = p_;
    if (!Counted(p) || p->refs != 1 || !p->textValid) {
        // The text made first, in a payload this value alone holds.
        str();
        p = unique();
    }
    p->text.append(text);
    p->textValid = true;
    if (p->lines) p->lines.reset();
    p->numKnown = false;
}

void Value::appendText(const Value& v) {
    if (!Inline(v.p_)) {
        append(v.p_ && v.p_->textValid ? std::string_view(v.p_->text) : std::string_view(v.str()));
        return;
    }
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, InlineWhole(v.p_)).ptr;
    append(std::string_view(digits, static_cast<size_t>(end - digits)));
}

const LineStore& Value::splitLines() const {
    static const LineStore none;
    if (!p_) return none;
    expand();
    if (!p_->lines) {
        str(); // a computed number may have no text yet
        p_->lines = std::make_unique<LineStore>();
        p_->lines->split(p_->text);
    }
    return *p_->lines;
}

LineStore& Value::mutableLines() {
    lines();
    Payload* p = unique();
    if (!p->lines) {
        p->lines = std::make_unique<LineStore>();
        p->lines->split(p->text);
    }
    p->textValid = false;
    p->numKnown = false;
    return *p->lines;
}

size_t Value::lineCount() const {
    return lines().liveCount();
}

const LineItem* Value::lineAtOfText(int64_t k) const {
    if (k < 0 || !p_) return nullptr;
    const LineStore& ls = lines();
    if (!ls.inOrder()) const_cast<LineStore&>(ls).compact();
    if (static_cast<uint64_t>(k) >= ls.lines.size()) return nullptr;
    return &ls.lines[static_cast<size_t>(k)];
}

const LineItem* Value::lineOfKey(std::string_view key) const {
    if (!p_) return nullptr;
    LineStore& ls = const_cast<LineStore&>(lines());
    int64_t i = ls.findKey(key);
    return i < 0 ? nullptr : &ls.lines[static_cast<size_t>(i)];
}

Value Value::readLine(int64_t k, bool keepForm) const {
    const LineItem* item = lineAt(k);
    if (!item) return Value();
    if (keepForm) return item->value();
    std::string scratch;
    return Value(item->text(scratch));
}

Value Value::readKey(std::string_view key, bool keepForm) const {
    const LineItem* line = lineOfKey(key);
    return line ? line->keyValue(keepForm) : Value();
}

Value Value::readCell(int64_t r, int64_t c) const {
    if (r < 0 || c < 0) return Value();
    const LineItem* line = lineAt(r);
    if (!line || line->empty()) return Value();
    std::vector<std::string> cells;
    std::string scratch;
    ParseCommaList(line->text(scratch), cells);
    if (static_cast<uint64_t>(c) >= cells.size()) return Value();
    return Value(std::move(cells[static_cast<size_t>(c)]));
}

namespace {
// Sets line k of a compacted store, keeping a hash index right.
void SetLine(LineStore& ls, size_t k, LineItem item) {
    if (ls.lines.size() <= k) ls.lines.resize(k + 1);
    ls.dropIndex();
    ls.lines[k] = std::move(item);
}

// Whether the line's text holds a line break (a number's never does).
bool ItemHasLineBreak(const LineItem& item) {
    std::string_view text;
    return item.textAt(text) && HasLineBreak(text);
}
} // namespace

void Value::writeLine(int64_t k, const Value& v, bool keepForm) {
    if (k < 0) return;
    LineItem item = LineItem::Of(v, keepForm); // v may be this value itself
    bool breaks = ItemHasLineBreak(item);
    LineStore& ls = mutableLines();
    ls.compact();
    SetLine(ls, static_cast<size_t>(k), std::move(item));
    if (breaks) {
        // The text reads as more lines than one: split it again when needed.
        str();
        p_->lines.reset();
    }
}

void Value::writeKey(std::string_view key, const Value& v, bool keepForm) {
    LineItem line = LineItem::KeyLine(key, v, keepForm); // v may be this value itself
    bool breaks = ItemHasLineBreak(line);
    LineStore& ls = mutableLines();
    ls.writeKeyLine(key, std::move(line), keepForm);
    if (breaks) {
        str();
        p_->lines.reset();
    }
}

void Value::writeCell(int64_t r, int64_t c, const Value& v) {
    if (r < 0 || c < 0) return;
    Value keep = v;
    LineStore& ls = mutableLines();
    ls.compact();
    std::vector<std::string> cells;
    std::string scratch;
    if (static_cast<size_t>(r) < ls.lines.size())
        ParseCommaList(ls.lines[static_cast<size_t>(r)].text(scratch), cells);
    if (cells.size() <= static_cast<size_t>(c)) cells.resize(static_cast<size_t>(c) + 1);
    cells[static_cast<size_t>(c)] = keep.str();
    SetLine(ls, static_cast<size_t>(r), LineItem(ComposeCommaList(cells)));
    if (HasLineBreak(keep.str())) {
        str();
        p_->lines.reset();
    }
}

bool ToInt32(const Value& v, int32_t& out) {
    Number n;
    if (!v.number(n)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(NumberToInt64(n)) & 0xFFFFFFFFu));
    return true;
}

} // namespace velloc
