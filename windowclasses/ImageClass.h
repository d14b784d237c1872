// CImage: a picture control on the main window that a script loads, saves
// and draws on.
//
// The native control (TPictureControl) shows its picture at the top left and
// holds the drawing surface: the pen (black, one pixel), the brush (white:
// the background of written text) and the current position (0, 0 at
// first). The drawing font is the control's own font, so the "font" property
// of every control serves it. Drawing grows the picture to the control's
// size first (new parts white); "load" makes the control the picture's size.
#pragma once

#include <QImage>
#include <QPen>
#include <QWidget>

#include "windowclasses/ControlClass.h"

namespace velloc {

class TPictureControl : public QWidget {
  public:
    explicit TPictureControl(QWidget* parent);

    QImage picture;
    QPen pen;
    QColor brush;
    QPoint position;

    // Makes the picture at least the control's size, new parts white.
    void coverControl();
    // Makes the picture exactly this size, keeping what fits.
    void resizePicture(QSize size);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class TZel_CImage : public TZel_WindowClass {
  public:
    TZel_CImage();
};

class TObj_CImage : public TObj_CControl {
  public:
    explicit TObj_CImage(TZel_Object* descriptor) : TObj_CControl(descriptor) {}
    TPictureControl* picture() const { return static_cast<TPictureControl*>(control()); }
};

LibraryClassEntry CImageClass();

} // namespace velloc
