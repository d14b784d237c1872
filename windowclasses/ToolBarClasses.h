// CToolBar and CToolButton: a flat tool bar on the main window (docked at
// the top), and the buttons on it, with pictures from image lists, captions,
// styles, drop-down menus and click and mouse events.
//
// The bar (TToolBarControl) lays its buttons out in a row in the order they
// were put on it. It has two image lists of its own from the start, one for
// enabled and one for disabled pictures; "images" and "disabledimages" put
// other lists in their place by reference, and every change of a list shows
// on the buttons at once. Its register lists the buttons the script put on
// it: the value given to "add", or the identity of a button "addbutton"
// made. A button (TToolButtonControl) shows picture imageIndex of its bar's
// lists; as a separator or divider it is an empty gap (a divider with a
// line in it).
#pragma once

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "windowclasses/ControlClass.h"
#include "windowclasses/ImageListClass.h"

namespace velloc {

class TToolButtonControl;

class TToolBarControl : public QFrame {
  public:
    explicit TToolBarControl(QWidget* parent);

    // Puts a button at the end of the row.
    void place(TToolButtonControl* button);
    // The buttons on the bar, in order.
    std::vector<TToolButtonControl*> buttons() const;
    // Takes every button off the bar; they go back to the main window,
    // hidden, and those made by "addbutton" are deleted.
    void takeButtonsOff();

    bool showCaption() const { return showCaption_; }
    void setShowCaption(bool show);

    TImageList* images() const { return images_; }
    TImageList* disabledImages() const { return disabledImages_; }
    void setImages(TImageList* list, bool disabled);
    // Shows every button's picture again.
    void refresh();
    // Makes the bar as high as its buttons need (at least kLeastHeight) and
    // docks its window's controls again when that changed its height.
    void fitHeight();
    static constexpr int kLeastHeight = 29;

    std::vector<std::pair<std::string, QPointer<TToolButtonControl>>> buttonRegister;

  private:
    QPointer<TImageList> images_;
    QPointer<TImageList> disabledImages_;
    bool showCaption_ = false;
};

class TToolButtonControl : public QToolButton {
  public:
    enum class Style { Button, Check, DropDown, Separator, Divider };

    explicit TToolButtonControl(QWidget* parent);

    Style style() const { return style_; }
    void setStyle(Style style);
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);
    // The bar the button is on, or null.
    TToolBarControl* bar() const;
    // Shows the picture and caption as the bar says.
    void refresh();
    // Made by "addbutton": the bar owns it, not a script object.
    bool ownedByBar = false;

    // A separator or divider is a narrow gap.
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Style style_ = Style::Button;
    int imageIndex_ = -1;
};

class TZel_CToolBar : public TZel_WindowClass {
  public:
    TZel_CToolBar();
};

class TObj_CToolBar : public TObj_CControl {
  public:
    explicit TObj_CToolBar(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
    ~TObj_CToolBar() override;
    TToolBarControl* bar() const { return static_cast<TToolBarControl*>(control()); }
};

class TZel_CToolButton : public TZel_WindowClass {
  public:
    TZel_CToolButton();
};

class TObj_CToolButton : public TObj_CControl {
  public:
    explicit TObj_CToolButton(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
    TToolButtonControl* button() const { return static_cast<TToolButtonControl*>(control()); }
};

LibraryClassEntry CToolBarClass();
LibraryClassEntry CToolButtonClass();

} // namespace velloc
