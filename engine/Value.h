// Values. Every run-time value is a text; arrays, hashes and two-dimensional
// arrays are ways of reading and writing the lines (and comma cells) of that
// text. To keep element access and growth cheap a value may carry cached
// forms beside its text:
//   - its number, once read (and for a small integral result, the number
//     alone: the text is formatted only when someone asks for it);
//   - its line list, once used as an array or hash, with an index from
//     case-folded hash key to the first line holding it.
// Whichever forms are present always stand for the same text. Copies share one
// payload (reference counted, single-threaded) and a write clones a shared
// payload first, so passing a large value around costs nothing.
//
// A whole number whose text is its plain decimal form (below 10^15 in
// magnitude) needs no payload at all: the value holds it in place of the
// payload's address (the lowest bit set, the number in the bits above), so
// counters, indexes and integer results are made, copied and dropped without
// touching memory. Its text is made, in a payload of its own, only when
// something asks for the text or the lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Numbers.h"

namespace velloc {

class LineItem;
class LineStore;

class Value {
  public:
    Value() = default;
    Value(std::string_view text);
    Value(std::string&& text);
    Value(const char* text) : Value(std::string_view(text)) {}
    Value(const std::string& text) : Value(std::string_view(text)) {}
    static Value FromNumber(Number n);
    // An integral result; its text is produced only when needed.
    static Value FromInteger(int64_t n) {
        Value v;
        if (FitsInline(n)) {
            v.p_ = InlineOf(n);
            return v;
        }
        return FromWideInteger(n);
    }
    static Value FromBool(bool b) { return Value(b ? "1" : "0"); }
    // What FromNumber keeps of a result: Whole (a whole number, in whole),
    // Rounded (the number its 15-digit text reads back as, in rounded) or
    // TextOnly (only the formatted text can tell).
    enum NumberKind { Whole, Rounded, TextOnly };
    static NumberKind NumberForm(Number n, int64_t& whole, Number& rounded);
    // A number already in the Rounded form.
    static Value FromRounded(Number rounded);
    // Makes this value the integral result n, reusing its payload when no
    // one else shares it.
    void setInteger(int64_t n) {
        if (!FitsInline(n)) {
            *this = FromWideInteger(n);
            return;
        }
        release();
        p_ = InlineOf(n);
    }
    // Makes this value the Rounded number n (as FromRounded), in place
    // when no one else shares its payload.
    void setRounded(Number n);

    Value(const Value& o) noexcept : p_(o.p_) {
        if (Counted(p_)) ++p_->refs;
    }
    Value(Value&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Value& operator=(const Value& o) noexcept {
        if (Counted(o.p_)) ++o.p_->refs;
        release();
        p_ = o.p_;
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ~Value() { release(); }

    const std::string& str() const;
    bool empty() const;
    bool isTrue() const;
    // Whether the text is exactly "0".
    bool isZeroText() const {
        if (p_ == InlineOf(0)) return true;
        if (!p_ || Inline(p_)) return false;
        if (!p_->textValid && !p_->lines) return p_->isInt && p_->ival == 0;
        if (!p_->textValid) return zeroTextOfLines();
        return p_->text.size() == 1 && p_->text[0] == '0';
    }
    // Reads the value as a number (cached). False when it is no number.
    bool number(Number& out) const;
    // Whether the value is known already to read as no number (its text was
    // read and is none), answered without reading anything.
    bool knownNoNumber() const { return Counted(p_) && p_->numKnown && !p_->isNum; }
    // Reads the value as a number that is a whole 64-bit integer (cached).
    bool wholeNumber(int64_t& out) const;
    // The same, answering only from what is known already (no parsing).
    bool cachedWhole(int64_t& out) const {
        if (Inline(p_)) {
            out = InlineWhole(p_);
            return true;
        }
        if (p_ && p_->numKnown && p_->isInt) {
            out = p_->ival;
            return true;
        }
        return false;
    }
    // Reads the value as a number without joining lines into a text: false
    // when it is no number or would have to be joined first.
    bool numberWithoutJoin(Number& n, bool& isInt, int64_t& whole) const {
        if (Inline(p_)) {
            whole = InlineWhole(p_);
            n = static_cast<Number>(whole);
            isInt = true;
            return true;
        }
        if (!p_ || (!p_->numKnown && p_->lines && !p_->textValid)) return false;
        if (!p_->numKnown) number(n);
        n = p_->num;
        isInt = p_->isInt;
        whole = p_->ival;
        return p_->isNum;
    }
    // A whole number computed and not yet written out: its text would be its
    // plain decimal form.
    bool computedWhole(int64_t& out) const {
        if (Inline(p_)) {
            out = InlineWhole(p_);
            return true;
        }
        if (p_ && !p_->textValid && !p_->lines && p_->numKnown && p_->isInt) {
            out = p_->ival;
            return true;
        }
        return false;
    }
    // Reads the text as ReadInteger does (an optional sign and digits, nothing
    // else), answering from the number known of the value where it can.
    bool integerText(int64_t& out) const;
    // Reads the value as a whole number without joining lines, answering
    // from what is known where it can; number tells whether the value reads
    // as a number at all (a number that is not whole gives false, number true).
    bool wholeWithoutJoin(int64_t& out, bool& number) const {
        number = true;
        if (cachedWhole(out)) return true;
        Number n;
        bool isInt;
        number = numberWithoutJoin(n, isInt, out);
        return number && isInt;
    }
    // Whether the text begins with the byte c, without producing a text that
    // is not there yet.
    bool startsWith(char c) const {
        if (Inline(p_))
            return c == '-' ? InlineWhole(p_) < 0 : (c >= '0' && c <= '9' && InlineWhole(p_) >= 0);
        if (!p_) return false;
        if (p_->textValid) return !p_->text.empty() && p_->text[0] == c;
        if (!p_->lines) return c == '-' ? p_->num < 0 : (c >= '0' && c <= '9' && p_->num >= 0);
        return linesStartWith(c);
    }
    // Reads the value as a decimal integer text within 32 bits (subscripts).
    bool subscript(int64_t& out) const {
        if (Inline(p_)) {
            const int64_t n = InlineWhole(p_);
            if (!SubscriptRange(n)) return false;
            out = n;
            return true;
        }
        return subscriptOfPayload(out);
    }
    void clear() {
        release();
        p_ = nullptr;
    }

    // Appends text in place (cloning a shared payload first).
    void append(std::string_view text);
    // Appends another value's text; a number held in place is written out
    // here, without giving it a payload of its own.
    void appendText(const Value& v);

    // Element access; see the rules of arrays, hashes and 2-D arrays.
    // keepForm (the interpreter's way): a line read shares what is stored (a
    // number stays a number) and a value written is stored as it is, its
    // text made only when the line is observed. Without it (the plain way)
    // texts are copied both ways.
    Value readLine(int64_t k, bool keepForm = true) const;
    Value readKey(std::string_view key, bool keepForm = true) const;
    // The line readLine gives, without making a value; none when there is none
    // (it gives the empty value). Valid until the value changes.
    inline const LineItem* lineAt(int64_t k) const;
    // The line whose value part readKey gives (LineItem::keyValue), without
    // making a value; none when there is none (it gives the empty value).
    // Valid until the value changes.
    const LineItem* lineOfKey(std::string_view key) const;
    Value readCell(int64_t r, int64_t c) const;
    void writeLine(int64_t k, const Value& v, bool keepForm = true);
    void writeKey(std::string_view key, const Value& v, bool keepForm = true);
    void writeCell(int64_t r, int64_t c, const Value& v);
    // Number of lines when read as an array.
    size_t lineCount() const;
    // The lines for reading (split once and cached).
    const LineStore& lines() const;
    // The lines for writing; the text is produced again when needed.
    LineStore& mutableLines();

  private:
    friend class LineItem;
    struct Payload {
        uint32_t refs = 1;
        bool textValid = false;
        bool numKnown = false;
        bool isNum = false;
        bool isInt = false; // the number is ival, a whole 64-bit integer
        int64_t ival = 0;
        Number num = 0;
        std::string text;
        std::unique_ptr<LineStore> lines;
    };
    // The in-place whole numbers (see the top of this file): the lowest bit
    // of the address set, the number in the bits above it.
    static bool Inline(const Payload* p) { return (reinterpret_cast<uintptr_t>(p) & 1) != 0; }
    static int64_t InlineWhole(const Payload* p) {
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)) >> 1;
    }
    static Payload* InlineOf(int64_t n) {
        return reinterpret_cast<Payload*>((static_cast<uintptr_t>(n) << 1) | 1);
    }
    // A payload that counts its holders (neither empty nor in place).
    static bool Counted(const Payload* p) { return p && !Inline(p); }
    // Numbers held in place: those whose text is their plain decimal digits.
    static constexpr int64_t kInlineLimit = 1000000000000000LL;
    static bool FitsInline(int64_t n) { return n > -kInlineLimit && n < kInlineLimit; }
    // Gives a number held in place a payload of its own (the same number,
    // its text not made yet), so that the payload's forms can be read and
    // added to. The value stands for the same text before and after.
    void expand() const {
        if (Inline(p_)) expandInline();
    }
    void expandInline() const;
    bool subscriptOfPayload(int64_t& out) const;
    // lineAt where the lines are not split yet or not in order.
    const LineItem* lineAtOfText(int64_t k) const;
    // FromInteger of a number held with its 15-digit text.
    static Value FromWideInteger(int64_t n);
    void release() noexcept {
        if (Counted(p_) && --p_->refs == 0) freePayload(p_);
    }
    // Makes the unshared payload the number n alone (whole when isInt):
    // its text and lines are dropped, to be made again when asked for.
    // Only for a payload (not a number in place).
    void holdNumber(Number n, int64_t whole, bool isInt) {
        if (p_->lines) p_->lines.reset();
        p_->text.clear();
        p_->textValid = false;
        p_->num = n;
        p_->ival = whole;
        p_->numKnown = true;
        p_->isNum = true;
        p_->isInt = isInt;
    }
    bool zeroTextOfLines() const;
    // lines() when they are not split yet.
    const LineStore& splitLines() const;
    bool linesStartWith(char c) const;
    static Payload* newPayload();
    // A new payload holding the whole number n, its text not made yet.
    static Payload* newWholePayload(int64_t n);
    // Subscripts are 32-bit integers.
    static bool SubscriptRange(int64_t n) { return n >= INT32_MIN && n <= INT32_MAX; }
    static void freePayload(Payload* p) noexcept;
    Payload* unique();
    mutable Payload* p_ = nullptr;
};

// One line of a line list, in 16 bytes: a short text held in place, a longer
// text in a block of its own, a whole number whose text is its plain decimal
// form (written out only when the line is observed), or a value shared with
// the program (a text written into the line, a number that is not whole).
// A hash line "key=value" may also be held as its key beside the value
// written: a short key and a whole number of 32 bits in place, or the key and
// the shared value in a block. Its text is made only when the line itself is
// observed. Whatever the form, the line stands for the same text.
class LineItem {
  public:
    LineItem() noexcept { setInline({}); }
    explicit LineItem(std::string_view text) {
        if (text.size() <= kInline) {
            setInline(text);
        } else {
            setLong(text);
        }
    }
    explicit LineItem(std::string&& text);
    // The line a value makes. keepForm: a number stays a number and a long
    // text is shared; otherwise the text is copied (the plain way).
    static LineItem Of(const Value& v, bool keepForm);
    // The hash line "key=" v. keepForm: the key is kept beside the value as
    // it was written (a number stays a number, a text is shared) where the
    // line's text would be that key, "=" and the value's text, one line (no
    // "=" and no line break in the key, no line break in the value);
    // otherwise the text is made (the plain way).
    static LineItem KeyLine(std::string_view key, const Value& v, bool keepForm);
    LineItem(const LineItem& o) { copyFrom(o); }
    LineItem(LineItem&& o) noexcept {
        std::memcpy(raw_, o.raw_, sizeof raw_);
        o.setInline({});
    }
    LineItem& operator=(const LineItem& o) {
        if (this != &o) {
            destroy();
            copyFrom(o);
        }
        return *this;
    }
    LineItem& operator=(LineItem&& o) noexcept {
        if (this != &o) {
            destroy();
            std::memcpy(raw_, o.raw_, sizeof raw_);
            o.setInline({});
        }
        return *this;
    }
    ~LineItem() { destroy(); }

    // A whole number held without its text.
    bool whole(int64_t& out) const {
        if (tag() != kWhole) return false;
        std::memcpy(&out, raw_, sizeof out);
        return true;
    }
    // Reads the line as a number (as Value::number would read its text);
    // false when it is no number. A stored value keeps what was read.
    bool number(Number& n, bool& isInt, int64_t& whole) const;
    // The text where it is held already (a short text, a shared value's text):
    // false for a number whose text is not made yet.
    bool textAt(std::string_view& out) const;
    // The text; a number not yet written out is formatted into scratch.
    std::string_view text(std::string& scratch) const;
    std::string str() const;
    void appendTo(std::string& out) const;
    // The value of the line: shares a stored value, keeps a number a number.
    Value value() const;
    // The hash key: the text before the first "=" (empty without one; a
    // number holds none).
    std::string_view key() const {
        uint8_t t = tag();
        if (t == kKeyWhole) return std::string_view(reinterpret_cast<const char*>(raw_ + 4), raw_[14]);
        if (t == kKeyed) {
            uint32_t size;
            std::memcpy(&size, raw_ + 8, sizeof size);
            return std::string_view(reinterpret_cast<const char*>(keyedBlock() + sizeof(Value)), size);
        }
        return textKey();
    }
    // The value part of the line read as a hash line, the text after the key
    // and one more byte (the "="), as readKey gives it. keepForm: a value
    // kept beside its key is shared (a number stays a number); otherwise it
    // is a new text.
    Value keyValue(bool keepForm) const;
    // Reads that value part as a number; false when it is no number.
    bool keyNumber(Number& n, bool& isInt, int64_t& whole) const;
    bool empty() const { return tag() == 0; }

  private:
    static constexpr uint8_t kWhole = 0x40, kShared = 0x41, kBlock = 0x42;
    // Hash lines by key and value: kKeyWhole holds a whole number of 32 bits
    // (bytes 0-3) and a key of up to kKeyInline bytes (from byte 4, its length
    // in byte 14); kKeyed points to a block of the value and the key's bytes
    // (the key's length in bytes 8-11).
    static constexpr uint8_t kKeyWhole = 0x43, kKeyed = 0x44;
    static constexpr size_t kInline = 15, kKeyInline = 10;
    uint8_t tag() const { return raw_[15]; }
    bool keyed() const { return tag() == kKeyWhole || tag() == kKeyed; }
    int32_t keyWhole() const {
        int32_t n;
        std::memcpy(&n, raw_, sizeof n);
        return n;
    }
    // The block of a kKeyed line: the value, then the key's bytes.
    unsigned char* keyedBlock() const {
        unsigned char* block;
        std::memcpy(&block, raw_, sizeof block);
        return block;
    }
    const Value& keyedShared() const { return *std::launder(reinterpret_cast<const Value*>(keyedBlock())); }
    void setKeyed(std::string_view key, Value v);
    // A kKeyWhole line: the key (at most kKeyInline bytes) and n.
    void setKeyWhole(std::string_view key, int32_t n) {
        std::memset(raw_, 0, sizeof raw_);
        std::memcpy(raw_, &n, sizeof n);
        CopyShort(raw_ + 4, key.data(), key.size());
        raw_[14] = static_cast<uint8_t>(key.size());
        raw_[15] = kKeyWhole;
    }
    // A whole number too large for plain digits: the number it keeps is not
    // the one its text ("1.23456789012346E18") reads back as, so a line holds
    // the text rather than the value.
    static bool WideWhole(const Value::Payload* p);
    // Reads a stored value as number() reads a line.
    static bool ValueReading(const Value& v, Number& n, bool& isInt, int64_t& whole);
    // key() of a line held as a text or a number.
    std::string_view textKey() const;
    // The text of the value part of a line held by key and value.
    std::string_view keyedText(std::string& scratch) const;
    int64_t wholeBits() const {
        int64_t n;
        std::memcpy(&n, raw_, sizeof n);
        return n;
    }
    // Copies n bytes, at most 16, in a few moves of fixed size (which
    // overlap where n is not their size).
    static void CopyShort(unsigned char* to, const char* from, size_t n) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = static_cast<unsigned char>(from[0]);
            to[n / 2] = static_cast<unsigned char>(from[n / 2]);
            to[n - 1] = static_cast<unsigned char>(from[n - 1]);
        }
    }
    void setInline(std::string_view text) {
        std::memset(raw_, 0, sizeof raw_);
        CopyShort(raw_, text.data(), text.size());
        raw_[15] = static_cast<uint8_t>(text.size());
    }
    const Value& shared() const { return *std::launder(reinterpret_cast<const Value*>(raw_)); }
    void setShared(Value v);
    // A text longer than kInline: its bytes in a block, the pointer and the
    // length in place.
    void setBlock(std::string_view text);
    // A text longer than kInline: in a block, or shared when it is too long
    // for the length a block line keeps.
    void setLong(std::string_view text);
    std::string_view blockText() const {
        const char* data;
        uint32_t size;
        std::memcpy(&data, raw_, sizeof data);
        std::memcpy(&size, raw_ + 8, sizeof size);
        return std::string_view(data, size);
    }
    void setWhole(int64_t n) {
        std::memset(raw_, 0, sizeof raw_);
        std::memcpy(raw_, &n, sizeof n);
        raw_[15] = kWhole;
    }
    void copyFrom(const LineItem& o);
    void destroy() noexcept;
    alignas(8) unsigned char raw_[16];
};

// The lines of a value. They are kept in `lines` in the order they were
// first stored; a hash write of a key that is there already replaces its line
// where it stands and moves it to the end of the order, and a removed line
// leaves an empty place, so neither moves other lines. While nothing was moved
// or removed, `lines` is the order itself; after that a list of links holds
// the order until compact() puts the lines back in it (array access does so
// first). Used as a hash, the lines get an index: an open-addressing table
// from the case-folded key's hash to the first line in order holding that key.
class LineStore {
  public:
    LineStore() = default;
    // The same lines in the same order; the index is made again when needed.
    LineStore(const LineStore& o)
        : lines(o.lines), links_(o.links_), head_(o.head_), tail_(o.tail_), removedCount_(o.removedCount_) {}
    LineStore& operator=(const LineStore&) = delete;

    // The lines where they are kept: in order, every one of them live, while
    // inOrder(); read them with forEachLine (or compact first) otherwise.
    std::vector<LineItem> lines;

    size_t liveCount() const { return lines.size() - removedCount_; }
    bool inOrder() const { return links_.empty(); }
    // Puts the lines in their order and drops the removed ones.
    void compact();
    // Calls take(line) for every live line, in order.
    template <typename Take> void forEachLine(Take take) const {
        if (links_.empty()) {
            for (const LineItem& line : lines) take(line);
            return;
        }
        for (uint32_t i = head_; i != kNone; i = links_[i].next) take(lines[i]);
    }
    // The first live line; none when there is none.
    const LineItem* firstLine() const {
        if (links_.empty()) return lines.empty() ? nullptr : &lines[0];
        return head_ == kNone ? nullptr : &lines[head_];
    }
    void split(std::string_view text);
    void joinInto(std::string& out) const;

    // Hash access (keys compared without regard to case).
    int64_t findKey(std::string_view key);
    void removeLine(size_t index);
    void appendLine(LineItem line);
    // Writes the line "key=..." for a key: the line holding the key, if any,
    // is removed and the new line goes to the end. recall: the key may be the
    // one findKey found last (h[w] = h[w] + 1), which is then not looked up
    // again.
    void writeKeyLine(std::string_view key, LineItem line, bool recall = false);
    void dropIndex() { index_.reset(); }

  private:
    // The order of the lines while it is not their place in `lines`: each
    // live line's neighbours (kNone at the ends); a removed line has kRemoved
    // for both.
    struct Link {
        uint32_t prev, next;
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu, kRemoved = 0xFFFFFFFEu;
    bool removed(size_t i) const { return !links_.empty() && links_[i].prev == kRemoved; }
    // Starts the links from the order the lines stand in.
    void makeLinks();
    void unlink(uint32_t i);
    void linkAtEnd(uint32_t i);
    // Line i (live) becomes the last in order.
    void moveToEnd(uint32_t i) {
        if (i == tail_ && !links_.empty()) return;
        if (links_.empty()) {
            if (i + 1 == lines.size()) return;
            makeLinks();
        }
        unlink(i);
        linkAtEnd(i);
    }
    // The line after i in order (kNone after the last).
    uint32_t nextLine(uint32_t i) const {
        if (!links_.empty()) return links_[i].next;
        return i + 1 < lines.size() ? i + 1 : kNone;
    }

    struct Index {
        std::vector<uint32_t> slots;  // 0 empty, kTomb removed, else line index + 1
        std::vector<uint64_t> hashes; // per line: the folded key's hash
        size_t used = 0;              // slots not empty (tombs included)
        bool duplicates = false;      // some key stands on more than one line
        int64_t lastFound = -1;       // the slot findKey found last
    };
    static constexpr uint32_t kTomb = 0xFFFFFFFFu;
    static size_t IndexCapacity(size_t lineCount);
    void buildIndex();
    void growIndex();
    // Empties the slots (capacity of them) and fills them again from the
    // hashes kept for the live lines; the keys must be distinct.
    void refillSlots(size_t capacity);
    // The slot holding the line of that key, or where it would go (-1 none).
    int64_t probe(std::string_view key, uint64_t hash, bool& found) const;
    // The slot findKey found last, when it still holds a line of this key
    // (-1 otherwise). With distinct keys a live line stands in one slot and
    // no other line has its key, so a probe for the key would end there.
    int64_t recallSlot(std::string_view key) const;

    std::vector<Link> links_; // empty while the lines stand in order
    uint32_t head_ = kNone, tail_ = kNone;
    size_t removedCount_ = 0;
    std::unique_ptr<Index> index_;
};

inline const LineItem* Value::lineAt(int64_t k) const {
    if (k >= 0 && Counted(p_) && p_->lines && p_->lines->inOrder()) {
        const std::vector<LineItem>& lines = p_->lines->lines;
        return static_cast<uint64_t>(k) < lines.size() ? &lines[static_cast<size_t>(k)] : nullptr;
    }
    return lineAtOfText(k);
}

inline const LineStore& Value::lines() const {
    return Counted(p_) && p_->lines ? *p_->lines : splitLines();
}

// The key of a hash line: the text before its first "=", empty without one.
std::string_view HashLineKey(std::string_view line);

// A run of values that one element access reads (its subscripts).
struct ValueSpan {
    const Value* data = nullptr;
    size_t size = 0;
    ValueSpan() = default;
    ValueSpan(const Value* d, size_t n) : data(d), size(n) {}
    ValueSpan(const std::vector<Value>& v) : data(v.data()), size(v.size()) {}
    const Value& operator[](size_t i) const { return data[i]; }
};

// Values lifted off the top of a stack for one expression and handed out in
// push order; a few stay inside the object.
class LiftedValues {
  public:
    LiftedValues() = default;
    LiftedValues(const LiftedValues&) = delete;
    LiftedValues& operator=(const LiftedValues&) = delete;
    // Takes the top `count` items; missing ones are empty and stand first
    // (or last, when missingLast).
    void lift(std::vector<Value>& items, size_t count, bool missingLast = false) {
        if (count > kInline) {
            heap_.resize(count);
            data_ = heap_.data();
        }
        size_t available = count < items.size() ? count : items.size();
        size_t from = items.size() - available;
        size_t at = missingLast ? 0 : count - available;
        for (size_t i = 0; i < available; ++i) data_[at + i] = std::move(items[from + i]);
        items.resize(from);
        size_ = count;
    }
    bool more() const { return next_ < size_; }
    Value take() { return std::move(data_[next_++]); }
    // The next k values (fewer when fewer are left).
    ValueSpan group(size_t k) {
        size_t n = size_ - next_ < k ? size_ - next_ : k;
        ValueSpan g(data_ + next_, n);
        next_ += n;
        return g;
    }

  private:
    static constexpr size_t kInline = 4;
    Value inline_[kInline];
    std::vector<Value> heap_;
    Value* data_ = inline_;
    size_t size_ = 0;
    size_t next_ = 0;
};

// Splits a text into lines at CR, LF or CR LF; a final line break starts no
// further line.
void SplitLines(std::string_view text, std::vector<std::string>& out);

// Reads a value as a 32-bit integer as commands and library calls take one:
// the number truncated toward zero, its low 32 bits. False when it is no
// number.
bool ToInt32(const Value& v, int32_t& out);

} // namespace velloc
