/*
 * Keeps one registry for the whole process that maps identity numbers to native objects and their
 * script instances. An identity lives in a dynamic property on the object. Lookups by object read
 * that property, and lookups by number go through the map. A destroyed signal removes the map
 * entry, and the counter only grows.
 */
#include "windowclasses/ControlIdentity.h"

#include <QObject>
#include <unordered_map>

namespace velloc {

namespace {

constexpr char kIdentityProperty[] = "vellocIdentity";

struct Registered {
    // A weak pointer, so a lookup never hands out a deleted object.
    QPointer<QObject> control;
    TZel_ObjectBase* instance = nullptr;
};

struct Registry {
    int32_t last = 0;
    std::unordered_map<int32_t, Registered> controls;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

int32_t RegisterControl(QObject* control, TZel_ObjectBase* instance) {
    if (!control) return 0;
    if (int32_t known = ControlIdentity(control)) {
        // A control that is already registered keeps its number. A null instance leaves the stored
        // instance as it was.
        if (instance) SetControlInstance(known, instance);
        return known;
    }
    Registry& r = registry();
    // 2^31 - 1 identities are more than any process makes; past them no
    // control gets a number rather than a reused one.
    if (r.last == INT32_MAX) return 0;
    int32_t identity = ++r.last;
    control->setProperty(kIdentityProperty, identity);
    r.controls[identity] = Registered{control, instance};
    QObject::connect(control, &QObject::destroyed, [identity] { registry().controls.erase(identity); });
    return identity;
}

int32_t ControlIdentity(const QObject* control) {
    if (!control) return 0;
    QVariant v = control->property(kIdentityProperty);
    return v.isValid() ? v.toInt() : 0;
}

QObject* FindNativeObject(int32_t identity) {
    auto& controls = registry().controls;
    auto it = controls.find(identity);
    return it == controls.end() ? nullptr : it->second.control.data();
}

QWidget* FindControl(int32_t identity) {
    return qobject_cast<QWidget*>(FindNativeObject(identity));
}

TZel_ObjectBase* ControlInstance(int32_t identity) {
    auto& controls = registry().controls;
    auto it = controls.find(identity);
    // An entry whose object is gone gives null, even if an instance is still recorded for it.
    return it == controls.end() || !it->second.control ? nullptr : it->second.instance;
}

void SetControlInstance(int32_t identity, TZel_ObjectBase* instance) {
    auto& controls = registry().controls;
    if (auto it = controls.find(identity); it != controls.end()) it->second.instance = instance;
}

} // namespace velloc
