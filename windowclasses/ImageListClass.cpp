/*
 * Implements the native image list and the script class around it. TImageList keeps each side
 * within 1..kLargestSide, cuts added pictures into equal images and calls its watchers after each
 * change that alters it. TObj_CImageList reaches its list through a QPointer, so every member
 * looks the list up with ReceiverList and does nothing when it is missing. Property members read
 * on a plain call; on an assignment frame, writable ones take one argument, clear propertySet and
 * answer with a result code.
 */
#include "windowclasses/ImageListClass.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "builtins/Commands.h"
#include "builtins/PackedNames.h"
#include "platform/Encoding.h"
#include "windowclasses/ImageFiles.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/WindowClass.h"

namespace velloc {

namespace {

// Sizes are kept where an image of the list stays a modest allocation.
constexpr int kLargestSide = 8192;

// Clamps any requested side, so 0 or -5 becomes 1 and 10000 becomes 8192.
int boundedSide(int side) {
    return std::clamp(side, 1, kLargestSide);
}

} // namespace

TImageList::TImageList(QObject* owner) : QObject(owner) {}

void TImageList::setWidth(int width) {
    width = boundedSide(width);
    // Comparing after clamping means that setting 0 on a 1-wide list keeps the images and notifies
    // no one.
    if (width == width_) return;
    width_ = width;
    images_.clear();
    notify();
}

void TImageList::setHeight(int height) {
    height = boundedSide(height);
    if (height == height_) return;
    height_ = height;
    images_.clear();
    notify();
}

void TImageList::add(const QImage& picture) {
    if (picture.isNull()) return;
    // A 40-wide picture in a 16-wide list gives 40/16 = 2 images, with the last 8 columns dropped.
    // A 10-wide picture gives 0, which is raised to 1, so it still becomes one image.
    int slices = std::max(1, picture.width() / width_);
    for (int i = 0; i < slices; ++i) {
        QImage image(width_, height_, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The source rectangle is clipped to the picture, so parts past its right or bottom edge
        // stay transparent and rows below height_ are cut off.
        painter.drawImage(QPoint(0, 0), picture, QRect(i * width_, 0, width_, height_));
        painter.end();
        images_.push_back(std::move(image));
    }
    notify();
}

void TImageList::remove(int index) {
    // An index outside the list is ignored, with no notification.
    if (index < 0 || static_cast<size_t>(index) >= images_.size()) return;
    images_.erase(images_.begin() + index);
    notify();
}

void TImageList::clear() {
    if (images_.empty()) return;
    images_.clear();
    notify();
}

void TImageList::watch(QObject* context, std::function<void()> changed) {
    watchers_.push_back(Watcher{context, std::move(changed)});
}

void TImageList::notify() {
    std::erase_if(watchers_, [](const Watcher& w) { return !w.context; });
    // A watcher may add watchers; call those known now.
    std::vector<Watcher> now = watchers_;
    // Iterating over the copy keeps the loop valid when a callback appends to watchers_. The
    // context test skips a watcher whose context an earlier callback destroyed.
    for (const Watcher& w : now)
        if (w.context) w.changed();
}

TObj_CImageList::TObj_CImageList(TZel_Object* descriptor) : TObj_CObject(descriptor) {}

TObj_CImageList* NewImageList(TZel_Object* descriptor, TImageList* list) {
    auto* instance = NewWithObjectPeer<TObj_CImageList>(descriptor);
    // Without a given list, a new one is parented to the main window, which destroys it. The
    // instance's QPointer then reads null.
    instance->list = list ? list : new TImageList(MainWindow());
    return instance;
}

namespace {

// Null when NativePart yields no instance or the list is gone; every member below then does
// nothing.
TImageList* ReceiverList(CallContext& c) {
    auto* instance = NativePart<TObj_CImageList>(c, "CImageList");
    return instance ? instance->list.data() : nullptr;
}

void Create(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewImageList(c.owner), result);
}

// Each line of the argument names a picture file; a file that does not load
// is reported and the later ones are still added. One report is enough: the
// first error already ends the run.
void AddImage(CallContext& c, MemberResult&) {
    Value files;
    if (!c.interpreter.TakeArgument(files)) return;
    TImageList* list = ReceiverList(c);
    if (!list) return;
    std::vector<std::string> names;
    SplitLines(files.str(), names);
    bool reported = false;
    for (const std::string& name : names) {
        PackedName file = ResolvePackedName(c.system, name);
        QImage picture;
        std::string message;
        // The picture starts null, so an icon file is drawn over nothing and keeps only its own
        // pixels and transparency.
        if (!LoadImageFile(picture, file.os, file.script, message)) {
            if (!reported) c.interpreter.ReportError(message);
            reported = true;
            continue;
        }
        // Height is grown before width, and each growth empties the list. For example, a 16x16
        // list given a 32x20 picture becomes 32x20, drops its images and then gains this picture
        // as a single image.
        if (list->autoSize) {
            if (picture.height() > list->height()) list->setHeight(picture.height());
            if (picture.width() > list->width()) list->setWidth(picture.width());
        }
        list->add(picture);
    }
}

void AutoSize(CallContext& c, MemberResult& result) {
    if (c.frame.propertySet) {
        Value v;
        // The argument is taken before the receiver is looked up, so it is consumed even when
        // there is no list.
        if (!c.interpreter.TakeArgument(v)) return;
        c.frame.propertySet = false;
        if (TImageList* list = ReceiverList(c)) list->autoSize = v.isTrue();
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    if (TImageList* list = ReceiverList(c)) SetResult(c, Value(list->autoSize ? "1" : "0"));
}

// One handler serves both sides: Width selects the getter, the setter and the member name passed
// to TakeInt.
template <bool Width> void Side(CallContext& c, MemberResult& result) {
    if (c.frame.propertySet) {
        int32_t side;
        if (!TakeInt(c, side, Width ? "CImageList.Width" : "CImageList.Height")) return;
        c.frame.propertySet = false;
        if (TImageList* list = ReceiverList(c)) Width ? list->setWidth(side) : list->setHeight(side);
        result.code = MemberResult::PropertyAssigned;
        return;
    }
    if (TImageList* list = ReceiverList(c))
        SetResult(c, Value(std::to_string(Width ? list->width() : list->height())));
}

void Delete(CallContext& c, MemberResult&) {
    int32_t index;
    if (!TakeInt(c, index, "CImageList.Delete")) return;
    if (TImageList* list = ReceiverList(c)) list->remove(index);
}

void Clear(CallContext& c, MemberResult&) {
    if (TImageList* list = ReceiverList(c)) list->clear();
}

void Count(CallContext& c, MemberResult& result) {
    // Assigning to count takes no argument and is refused with the ReadOnly code.
    if (c.frame.propertySet) {
        c.frame.propertySet = false;
        result.code = MemberResult::ReadOnly;
        return;
    }
    if (TImageList* list = ReceiverList(c)) SetResult(c, Value(std::to_string(list->count())));
}

} // namespace

TZel_CImageList::TZel_CImageList() {
    className = "CImageList";
    AddMember("create", "pbc", "constructor", 0, Create);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("addimage", "pbc", "function", 1, AddImage);
    AddMember("autosize", "pbc", "property", 0, AutoSize);
    // Width and height share the Side template, which is instantiated once for each.
    AddMember("width", "pbc", "property", 0, Side<true>);
    AddMember("height", "pbc", "property", 0, Side<false>);
    AddMember("delete", "pbc", "function", 1, Delete);
    AddMember("clear", "pbc", "function", 0, Clear);
    AddMember("count", "pbc", "property", 0, Count);
}

LibraryClassEntry CImageListClass() {
    LibraryClassEntry entry = ObjectClassEntry<TZel_CImageList, TObj_CImageList>("CImageList");
    // makePeer goes through NewImageList, so each peer made this way gets a list of its own.
    entry.makePeer = [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewImageList(descriptor); };
    entry.knownToCompiler = false;
    return entry;
}

} // namespace velloc
