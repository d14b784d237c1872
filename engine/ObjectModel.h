// Classes and instances. Library classes and script classes live in one class
// table as class descriptors (TZel_Object), each a table of member descriptors
// (TZel_MethodInfo). Scripts hold instances (TZel_ObjectBase) only by object
// number, the decimal text of the instance's identity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/LeakCounter.h"
#include "engine/Value.h"

namespace velloc {

struct TZelBase;
struct TZelSystem;
class TZel_Object;
class TZel_ObjectList;

// What a native member body reports back to the member call.
class TZel_ObjectBase;

struct MemberResult {
    enum Code {
        Done = 0,
        ObjectMade = 1,
        FreeReceiver = 2,
        PropertyAssigned = 3,
        ReadOnly = 4,
        WriteOnly = 5
    };
    int code = Done;
    TZel_ObjectBase* object = nullptr; // code 1: the new instance, already in the instance table
    bool freeIfUnused = false;
};

struct CallContext;
// A native member body: the call context names the receiver and the owning
// descriptor (engine/CallContext.h).
using MemberBody = void (*)(CallContext& call, MemberResult& result);

struct TZel_MethodInfo {
    int64_t startLine = -1;
    int64_t argumentCount = 0;
    std::string name;
    std::string visibility = "pbc";
    std::string kind;
    std::string setter;
    std::string getter;
    MemberBody body = nullptr;
    TZel_Object* owner = nullptr;
    uint8_t flags = 0; // bit 0 static, bit 1 abstract, bit 2 final
    bool hasStorage = false;
    bool isProperty = false;
    // A field's value when it is used through its class rather than an
    // instance; an instance's values live with the instance.
    Value classValue;
    bool hasClassValue = false;

    bool isStatic() const { return flags & 1; }
};

class TZel_Object {
  public:
    virtual ~TZel_Object() = default;
    std::string className;
    TZel_Object* parent = nullptr;
    // A library class: makes the peer of a script instance whose class
    // derives from this one directly (null: no peer).
    TZel_ObjectBase* (*makePeer)(TZel_Object* descriptor) = nullptr;
    // The class table that holds the class (null until it is added): its
    // interpreter's object numbers and change count.
    TZel_ObjectList* table = nullptr;

    // Registers a native member (start line -1).
    TZel_MethodInfo* AddMember(std::string_view name, std::string_view visibility, std::string_view kind,
                               int64_t argumentCount, MemberBody body, uint8_t flags = 0,
                               bool hasStorage = false);
    // Adds a member; one of the same name (any case) is replaced in place.
    TZel_MethodInfo* addMember(std::unique_ptr<TZel_MethodInfo> member);
    TZel_MethodInfo* findMember(std::string_view name) const;
    const std::vector<std::unique_ptr<TZel_MethodInfo>>& members() const { return members_; }

  private:
    std::vector<std::unique_ptr<TZel_MethodInfo>> members_;
    std::unordered_map<std::string, size_t> index_; // folded name -> position
};

class TZel_ObjectBase : Counted<TZel_ObjectBase> {
  public:
    explicit TZel_ObjectBase(TZel_Object* descriptor);
    virtual ~TZel_ObjectBase();
    TZel_Object* descriptor() const { return descriptor_; }
    // A wrapper entry stands for a native object owned elsewhere (made by an
    // object-valued getter); getobject does not find it.
    bool wrapper = false;
    TZel_ObjectBase* peer() const { return peer_; }
    // The peer is owned: it is freed with this instance.
    void setPeer(TZel_ObjectBase* peer);
    // The number is taken from the descriptor's interpreter (see
    // TZel_ObjectList::nextObjectNumber); an instance without a class table
    // behind it gets one from a counter of its own kind.
    int64_t objectNumber() const { return number_; }

    // The instance's value of a field, or null while it has none.
    Value* field(const TZel_MethodInfo* member);
    // The instance's value of a field, made empty when it has none.
    Value& fieldForWrite(const TZel_MethodInfo* member);

  private:
    TZel_Object* descriptor_;
    int64_t number_;
    TZel_ObjectBase* peer_ = nullptr;
    // The field values, released with the instance and counted while alive.
    // Instances have few fields: a search by member beats a table.
    struct FieldSlot : Counted<FieldSlot> {
        const TZel_MethodInfo* member;
        Value value;
    };
    std::vector<FieldSlot> fields_;
};

// Parses "flags letters" ("s", "a", "f" in any combination) into bits.
uint8_t ParseMemberFlags(std::string_view letters);

// The class table and the declaration under construction.
class TZel_ObjectList {
  public:
    TZel_Object* findClass(std::string_view name) const;
    // A script or library class, owned by the table.
    TZel_Object* addClass(std::unique_ptr<TZel_Object> cls);

    // Declaration state driven by obj/pos/sys/fld/prp/hed:close lines.
    bool inDeclaration = false;
    std::string pendingClassName;
    std::string pendingParentName;
    int64_t pendingStartLine = -1;
    std::unique_ptr<TZel_Object> pendingClass = std::make_unique<TZel_Object>();

    // Counts every change to this table's classes and their member tables, so
    // that what a call line found can be kept until something changes. Each
    // interpreter's table counts its own.
    uint64_t changes = 1;

    // The next object number of this interpreter's instances. Numbers are
    // never reused within an interpreter, so a number kept after its object
    // was freed names nothing rather than some newer object. They start high,
    // far from the counts and indexes that scripts hold.
    int64_t nextObjectNumber = int64_t{1} << 40;

  private:
    std::vector<std::unique_ptr<TZel_Object>> classes_;
    std::unordered_map<std::string, TZel_Object*> byName_;
};

} // namespace velloc
