/*
 * Implements lookup and storage for the class table and its instances. Each class keeps its
 * members in an owned vector, with a map from the case-folded name to a position in that vector.
 * The class table owns its classes and raises its change count on every addition, so lookups that
 * were cached can be found out of date. Instances take rising numbers from their class's table,
 * own their peer, and keep field values in a short list searched by member pointer.
 */
#include "engine/ObjectModel.h"

#include "engine/TextHelpers.h"

namespace velloc {

namespace {
// Every name lookup in this file goes through this folded copy, so a member added as "Size" is
// found as "SIZE".
std::string Fold(std::string_view s) {
    std::string f;
    LowerTextInto(s, f);
    return f;
}
} // namespace

// A replaced member keeps its position, so every index entry stays valid and the order of
// members() does not change.
TZel_MethodInfo* TZel_Object::addMember(std::unique_ptr<TZel_MethodInfo> member) {
    // A class not yet in a table changes nothing found: adding it counts.
    if (table) ++table->changes;
    std::string folded = Fold(member->name);
    auto it = index_.find(folded);
    if (it != index_.end()) {
        // Overwriting the unique_ptr releases the earlier descriptor; the new one takes over its
        // slot.
        members_[it->second] = std::move(member);
        return members_[it->second].get();
    }
    members_.push_back(std::move(member));
    index_.emplace(std::move(folded), members_.size() - 1);
    return members_.back().get();
}

TZel_MethodInfo* TZel_Object::findMember(std::string_view name) const {
    auto it = index_.find(Fold(name));
    return it == index_.end() ? nullptr : members_[it->second].get();
}

// Numbers come from the table's counter and only rise, so two instances of one interpreter never
// share a number.
TZel_ObjectBase::TZel_ObjectBase(TZel_Object* descriptor) : descriptor_(descriptor) {
    if (descriptor && descriptor->table) {
        number_ = descriptor->table->nextObjectNumber++;
    } else {
        // Stand-ins without a class (the freed receiver) are never entered
        // into an instance table: their numbers only need to differ.
        thread_local int64_t unowned = -1;
        // These start at -1 and fall, so they never meet table numbers, which start at 2^40.
        number_ = unowned--;
    }
}

TZel_ObjectBase::~TZel_ObjectBase() {
    delete peer_;
}

Value* TZel_ObjectBase::field(const TZel_MethodInfo* member) {
    // Matching is by descriptor identity, not by name.
    for (FieldSlot& slot : fields_)
        if (slot.member == member) return &slot.value;
    return nullptr;
}

Value& TZel_ObjectBase::fieldForWrite(const TZel_MethodInfo* member) {
    if (Value* value = field(member)) return *value;
    // Appending can move the vector, so a pointer or reference returned by an earlier field() or
    // fieldForWrite() must not be kept across this call.
    fields_.push_back(FieldSlot{{}, member, Value()});
    return fields_.back().value;
}

void TZel_ObjectBase::setPeer(TZel_ObjectBase* peer) {
    // Passing the current peer again must not delete the object being kept.
    if (peer_ == peer) return;
    delete peer_;
    peer_ = peer;
}

// Other letters are ignored and a repeated letter changes nothing: "sf" gives 1 | 4 = 5.
uint8_t ParseMemberFlags(std::string_view letters) {
    uint8_t flags = 0;
    for (char c : letters) {
        if (c == 's' || c == 'S') flags |= 1;
        if (c == 'a' || c == 'A') flags |= 2;
        if (c == 'f' || c == 'F') flags |= 4;
    }
    return flags;
}

TZel_Object* TZel_ObjectList::findClass(std::string_view name) const {
    auto it = byName_.find(Fold(name));
    return it == byName_.end() ? nullptr : it->second;
}

TZel_MethodInfo* TZel_Object::AddMember(std::string_view name, std::string_view visibility,
                                        std::string_view kind, int64_t argumentCount, MemberBody body,
                                        uint8_t flags, bool hasStorage) {
    auto m = std::make_unique<TZel_MethodInfo>();
    m->name.assign(name);
    m->visibility.assign(visibility);
    m->kind.assign(kind);
    m->argumentCount = argumentCount;
    m->body = body;
    m->owner = this;
    m->flags = flags;
    m->hasStorage = hasStorage;
    // Going through addMember gives native members the same replacement rule and change count as
    // script members.
    return addMember(std::move(m));
}

TZel_Object* TZel_ObjectList::addClass(std::unique_ptr<TZel_Object> cls) {
    ++changes;
    std::string folded = Fold(cls->className);
    TZel_Object* raw = cls.get();
    // The class is linked to the table before it is stored, so members added to it later count as
    // changes to this table.
    raw->table = this;
    classes_.push_back(std::move(cls));
    // A second class of the same folded name takes over the name entry; the earlier one stays
    // owned in classes_, but findClass no longer returns it.
    byName_[folded] = raw;
    return raw;
}

} // namespace velloc
