/*
 * Implements CToolBar and CToolButton. A TToolBarControl is a QFrame that holds its buttons in one
 * horizontal row ended by a stretch, with a normal and a disabled image list whose changes refresh
 * every button. Each TToolButtonControl draws its icon from its bar's lists by image index and
 * then asks the bar to refit its height, which re-docks an aligned bar. Buttons added with add
 * belong to CToolButton objects and go back to the main window when the bar's object is freed,
 * while buttons made by addbutton belong to the bar and are deleted then. buttonRegister pairs
 * each button with an identifier and is pruned whenever Buttons is read.
 */
#include "windowclasses/ToolBarClasses.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <algorithm>

#include "builtins/Commands.h"
#include "classlib/ClassFramework.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/Layout.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/ObjectArguments.h"
#include "windowclasses/PopupMenuClass.h"
#include "windowclasses/WindowText.h"

namespace velloc {

// --- the native bar ------------------------------------------------------

TToolBarControl::TToolBarControl(QWidget* parent)
    : QFrame(parent), images_(new TImageList(MainWindow())), disabledImages_(new TImageList(MainWindow())) {
    // The row starts with only a stretch. place inserts before it, so the stretch stays last and
    // the buttons pack to the left.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addStretch();
    // The width is kept. The height starts at kLeastHeight, the same floor fitHeight uses.
    resize(width(), kLeastHeight);
    // Both lists run refresh through watch, so image changes reach the buttons.
    images_->watch(this, [this] { refresh(); });
    disabledImages_->watch(this, [this] { refresh(); });
}

void TToolBarControl::place(TToolButtonControl* button) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // After reparenting, bar() returns this bar, which refresh needs in order to pick up its
    // images.
    button->setParent(this);
    // Before the stretch that keeps the row at the left.
    row->insertWidget(row->count() - 1, button);
    button->show();
    // refresh runs after the reparenting so the icon comes from this bar's lists; it also refits
    // the height.
    button->refresh();
    fitHeight();
}

std::vector<TToolButtonControl*> TToolBarControl::buttons() const {
    std::vector<TToolButtonControl*> out;
    auto* row = layout();
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = dynamic_cast<TToolButtonControl*>(row->itemAt(i)->widget())) out.push_back(button);
    return out;
}

void TToolBarControl::takeButtonsOff() {
    for (TToolButtonControl* button : buttons()) {
        layout()->removeWidget(button);
        // Bar-owned buttons from addbutton are deleted once control returns to the event loop, and
        // hiding takes them off screen at once. The others wait hidden on the main window for
        // another bar.
        if (button->ownedByBar) {
            button->deleteLater();
            button->hide();
            continue;
        }
        button->hide();
        button->setParent(MainWindow());
    }
    // The register empties together with the row.
    buttonRegister.clear();
    fitHeight();
}

void TToolBarControl::setShowCaption(bool show) {
    showCaption_ = show;
    refresh();
}

void TToolBarControl::setImages(TImageList* list, bool disabled) {
    (disabled ? disabledImages_ : images_) = list;
    list->watch(this, [this] { refresh(); });
    refresh();
}

void TToolBarControl::refresh() {
    for (TToolButtonControl* button : buttons()) button->refresh();
    fitHeight();
}

void TToolBarControl::fitHeight() {
    // activate makes the layout recompute now, so sizeHint counts the latest buttons. The height
    // never goes below kLeastHeight.
    layout()->activate();
    int height = std::max(kLeastHeight, sizeHint().height());
    if (height == this->height()) return;
    resize(width(), height);
    // Only a real change resizes the bar. An aligned bar is then laid out again with its siblings
    // through Redock on its parent.
    if (AlignOf(this) != Align::None) Redock(parentWidget());
}

// --- the native button ---------------------------------------------------

TToolButtonControl::TToolButtonControl(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

TToolBarControl* TToolButtonControl::bar() const {
    // This is null when the parent is not a toolbar, for example for a button waiting hidden on
    // the main window.
    return dynamic_cast<TToolBarControl*>(parentWidget());
}

void TToolButtonControl::setStyle(Style style) {
    style_ = style;
    setCheckable(style == Style::Check);
    // Only Check makes the button toggle. DropDown gets a separate arrow part that opens the menu,
    // while the other styles open a menu only on a held press.
    setPopupMode(style == Style::DropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    refresh();
}

void TToolButtonControl::setImageIndex(int index) {
    imageIndex_ = index;
    refresh();
}

void TToolButtonControl::refresh() {
    TToolBarControl* owner = bar();
    QIcon icon;
    // 16×16 is the icon size when there is no bar or no normal list. With a list, the list's own
    // width and height apply even when the index is out of range.
    QSize size(16, 16);
    if (owner && owner->images()) {
        const auto& images = owner->images()->images();
        size = QSize(owner->images()->width(), owner->images()->height());
        // An index outside 0 to count minus 1, such as the -1 set after a rejected ImageIndex,
        // leaves that mode without a pixmap.
        if (imageIndex_ >= 0 && static_cast<size_t>(imageIndex_) < images.size())
            icon.addPixmap(QPixmap::fromImage(images[static_cast<size_t>(imageIndex_)]), QIcon::Normal);
    }
    if (owner && owner->disabledImages()) {
        const auto& images = owner->disabledImages()->images();
        if (imageIndex_ >= 0 && static_cast<size_t>(imageIndex_) < images.size())
            icon.addPixmap(QPixmap::fromImage(images[static_cast<size_t>(imageIndex_)]), QIcon::Disabled);
    }
    setIcon(icon);
    setIconSize(size);
    bool caption = owner && owner->showCaption();
    setToolButtonStyle(caption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    updateGeometry();
    update();
    // Refitting the bar last lets a caption or a larger icon make it taller.
    if (owner) owner->fitHeight();
}

QSize TToolButtonControl::sizeHint() const {
    if (style_ == Style::Separator || style_ == Style::Divider)
        return QSize(8, QToolButton::sizeHint().height());
    return QToolButton::sizeHint();
}

void TToolButtonControl::paintEvent(QPaintEvent* event) {
    if (style_ == Style::Button || style_ == Style::Check || style_ == Style::DropDown) {
        QToolButton::paintEvent(event);
        return;
    }
    // A separator paints nothing and just leaves a gap. A divider draws a dark line and a light
    // line side by side at the middle; at width 8 they fall at x 3 and 4, running from 2 pixels
    // below the top to 3 above the bottom.
    if (style_ != Style::Divider) return;
    QPainter painter(this);
    int x = width() / 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x - 1, 2, x - 1, height() - 3);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x, 2, x, height() - 3);
}

// --- CToolBar ------------------------------------------------------------

TObj_CToolBar::~TObj_CToolBar() {
    // Freeing the script object empties the bar, deleting bar-owned buttons and parking the
    // others, but leaves the bar control itself on the main window.
    if (TToolBarControl* b = bar()) b->takeButtonsOff();
}

namespace {

TObj_CToolBar* BarSelf(CallContext& c) {
    return NativePart<TObj_CToolBar>(c, "CToolBar");
}

TToolBarControl* Bar(CallContext& c) {
    TObj_CToolBar* self = BarSelf(c);
    return self ? self->bar() : nullptr;
}

TToolBarControl* NewBarControl() {
    auto* bar = NewChildControl<TToolBarControl>();
    // A new bar docks at the top.
    SetAlign(bar, Align::Top);
    return bar;
}

// The bar control stays on the main window when its object goes.
TObj_CToolBar* NewBar(TZel_Object* descriptor) {
    auto* instance = new TObj_CToolBar(descriptor);
    instance->attach(NewBarControl(), false);
    AddAncestorPeers(instance);
    return instance;
}

void BarCreate(CallContext& c, MemberResult& result) {
    EnterInstance(c.system, NewBar(c.owner), result);
}

void Buttons(CallContext& c, MemberResult&) {
    // Writing is refused. The argument is still taken off the stack and propertySet cleared before
    // the error is reported.
    if (IsWrite(c)) {
        Value ignored;
        c.interpreter.TakeArgument(ignored);
        c.frame.propertySet = false;
        c.interpreter.ReportError(SJIS("CToolBar.Buttonsは読み取り専用です。"));
        return;
    }
    TToolBarControl* bar = Bar(c);
    if (!bar) return;
    // Buttons freed or taken off since leave the register.
    std::erase_if(bar->buttonRegister,
                  [bar](const auto& entry) { return !entry.second || entry.second->bar() != bar; });
    std::string lines;
    // Each identifier ends with CR LF, so two buttons give "id1\r\nid2\r\n" and an empty bar gives
    // empty text.
    for (const auto& [identifier, button] : bar->buttonRegister) lines += identifier + "\r\n";
    ReturnText(c, lines);
}

void Add(CallContext& c, MemberResult&) {
    // The value before it is taken: the register keeps it as written.
    Value given = c.frame.mainStack.empty() ? Value() : c.frame.mainStack.at(0);
    auto* part = TakeObjectArgument<TObj_CToolButton>(
        c, "ToolBar.Add", "CToolButton", SJIS("`CToolBar.Add`にはCToolButtonを指定してください。"));
    if (!part) return;
    TToolBarControl* bar = Bar(c);
    if (!bar || !part || !part->button()) return;
    bar->place(part->button());
    bar->buttonRegister.emplace_back(given.str(), part->button());
}

void AddButton(CallContext& c, MemberResult& result) {
    TToolBarControl* bar = Bar(c);
    TZel_Object* descriptor = c.interpreter.classes().findClass("CToolButton");
    if (!bar || !descriptor) return;
    auto* button = new TToolButtonControl(bar);
    // ownedByBar marks the button for deletion when the bar is emptied.
    button->ownedByBar = true;
    bar->place(button);
    auto* instance = new TObj_CToolButton(descriptor);
    instance->attach(button, false);
    AddAncestorPeers(instance);
    // The identifier here is the button's control identity in decimal, whereas add keeps the
    // argument text as written.
    bar->buttonRegister.emplace_back(std::to_string(ControlIdentity(button)), button);
    EnterInstance(c.system, instance, result, true);
}

void ShowCaption(CallContext& c, MemberResult& result) {
    TToolBarControl* bar = Bar(c);
    if (!bar) return;
    if (!IsWrite(c)) {
        ReturnTruth(c, bar->showCaption());
        return;
    }
    bool show;
    if (!TakeTruth(c, show, "CToolBar.ShowCaption")) return;
    bar->setShowCaption(show);
    Assigned(result);
}

template <bool Disabled> void Images(CallContext& c, MemberResult& result) {
    const char* member = Disabled ? "DisabledImages" : "Images";
    TToolBarControl* bar = Bar(c);
    if (!bar) return;
    if (!IsWrite(c)) {
        // Each reading wraps the bar's current list in a new CImageList instance.
        TZel_Object* descriptor = c.interpreter.classes().findClass("CImageList");
        TImageList* list = Disabled ? bar->disabledImages() : bar->images();
        if (!descriptor || !list) return;
        EnterInstance(c.system, NewImageList(descriptor, list), result, true);
        return;
    }
    std::string displayName = std::string("ToolBar.") + member;
    auto* part = TakeObjectArgument<TObj_CImageList>(
        c, displayName, "CImageList",
        FormatMessage(SJIS("`CToolBar.%s`にはCImageListを指定してください。"), {member}));
    // propertySet is cleared whether or not the argument was an image list.
    c.frame.propertySet = false;
    if (!part || !part->list) return;
    // The bar uses the caller's list itself, so later changes to that list refresh the buttons.
    bar->setImages(part->list, Disabled);
    Assigned(result);
}

// --- CToolButton ---------------------------------------------------------

TObj_CToolButton* ButtonSelf(CallContext& c) {
    return NativePart<TObj_CToolButton>(c, "CToolButton");
}

TToolButtonControl* Button(CallContext& c) {
    TObj_CToolButton* self = ButtonSelf(c);
    return self ? self->button() : nullptr;
}

// A button without a bar waits, hidden, on the main window.
QWidget* NewButtonControl() {
    auto* button = new TToolButtonControl(MainWindow());
    button->hide();
    return button;
}

void ButtonText(CallContext& c, MemberResult& result) {
    TToolButtonControl* button = Button(c);
    if (!button) return;
    if (!IsWrite(c)) {
        ReturnText(c, FromQt(button->text()));
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CToolButton.Text")) return;
    button->setText(ToQt(text));
    // refresh lets the bar grow when captions are shown.
    button->refresh();
    Assigned(result);
}

constexpr const char* kStyleNames[] = {"button", "check", "dropdown", "separator", "divider"};

void Style(CallContext& c, MemberResult& result) {
    TToolButtonControl* button = Button(c);
    if (!button) return;
    if (!IsWrite(c)) {
        // kStyleNames is indexed by the Style value both here and in the loop below, so its order
        // must match the enum's.
        ReturnText(c, kStyleNames[static_cast<int>(button->style())]);
        return;
    }
    std::string text;
    if (!TakeText(c, text, "CToolButton.Style")) return;
    std::string lowered = LowerText(text);
    auto style = TToolButtonControl::Style::Button;
    // Case is ignored, and an unknown name such as "radio" falls back to button.
    for (int i = 0; i < 5; ++i)
        if (lowered == kStyleNames[i]) style = static_cast<TToolButtonControl::Style>(i);
    button->setStyle(style);
    Assigned(result);
}

void ImageIndex(CallContext& c, MemberResult& result) {
    TToolButtonControl* button = Button(c);
    if (!button) return;
    if (!IsWrite(c)) {
        ReturnNumber(c, button->imageIndex());
        return;
    }
    int32_t index;
    if (!TakeNumber(c, index, "CToolButton.ImageIndex")) return;
    TToolBarControl* bar = button->bar();
    auto countOf = [](TImageList* list) { return list ? static_cast<int64_t>(list->count()) : 0; };
    int64_t images = bar ? countOf(bar->images()) : 0, disabled = bar ? countOf(bar->disabledImages()) : 0;
    // An index is accepted when it fits either list: with 3 normal and 5 disabled images, 4 is
    // taken and 5 is not. A negative index is below every count, so it always passes and shows no
    // image. Without a bar, every non-negative index fails.
    if (index < images || index < disabled) {
        button->setImageIndex(index);
        Assigned(result);
        return;
    }
    // A rejected index still clears the image to -1 before the error is reported.
    button->setImageIndex(-1);
    c.interpreter.ReportError(SJIS("リストの範囲を超えました。`CToolButton.ImageIndex`"));
}

void Menu(CallContext& c, MemberResult& result) {
    TToolButtonControl* button = Button(c);
    if (!button) return;
    if (!IsWrite(c)) {
        TZel_Object* descriptor = c.interpreter.classes().findClass("CPopupMenu");
        if (!descriptor) return;
        TObj_CPopupMenu* popup = NewPopupMenu(descriptor);
        // The reading builds a fresh pop-up menu that holds the button's drop-down menu as one
        // sub-menu entry.
        if (QMenu* dropDown = button->menu()) popup->menu->addMenu(dropDown);
        EnterInstance(c.system, popup, result, true);
        return;
    }
    auto* part = TakeObjectArgument<TObj_CPopupMenu>(
        c, "CToolButton.Menu", "CPopupMenu", SJIS("`CToolButton.Menu`にはCPopupMenuを指定してください。"));
    c.frame.propertySet = false;
    if (!part || !part->menu) return;
    int index = button->imageIndex();
    button->setMenu(part->menu);
    // Setting the same index again runs refresh once the menu is attached.
    button->setImageIndex(index);
    Assigned(result);
}

} // namespace

TZel_CToolBar::TZel_CToolBar() {
    className = "CToolBar";
    AddMember("create", "pbc", "constructor", 0, BarCreate);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("buttons", "pbc", "property", 0, Buttons);
    AddMember("add", "pbc", "function", 1, Add);
    AddMember("showcaption", "pbc", "property", 0, ShowCaption);
    AddMember("images", "pbc", "property", 0, Images<false>);
    AddMember("disabledimages", "pbc", "property", 0, Images<true>);
    AddMember("addbutton", "pbc", "function", 0, AddButton);
}

TZel_CToolButton::TZel_CToolButton() {
    className = "CToolButton";
    AddMember("create", "pbc", "constructor", 0, CreateControl<TObj_CToolButton, NewButtonControl>);
    AddMember("free", "pbc", "destructor", 0, StandardFree);
    AddMember("text", "pbc", "property", 0, ButtonText);
    AddMember("imageindex", "pbc", "property", 0, ImageIndex);
    AddMember("style", "pbc", "property", 0, Style);
    AddMember("menu", "pbc", "property", 0, Menu);
    AddMouseEvents(*this);
}

LibraryClassEntry CToolBarClass() {
    // makePeer gives NewBar here, so a bar made as a peer is docked at the top like one from
    // create.
    LibraryClassEntry entry{"CToolBar",
                            "CControl",
                            [] { return std::unique_ptr<TZel_Object>(std::make_unique<TZel_CToolBar>()); },
                            [](TZel_Object* descriptor) -> TZel_ObjectBase* { return NewBar(descriptor); },
                            {}};
    return entry;
}

LibraryClassEntry CToolButtonClass() {
    return ControlClassEntry<TZel_CToolButton, TObj_CToolButton, NewButtonControl>("CToolButton", "CControl");
}

} // namespace velloc
