// CImageList: a list of equally sized pictures for tool bars, derived from
// CObject.
//
// The native list (TImageList) holds the size of one image, the images, and
// the automatic-size switch (on at first). Changing the width or height
// empties it. A picture wider than the list is cut into slices of the list's
// width, one image each (a part narrower than a slice at the right is left
// out); a picture smaller than the list's size sits at the top left of an
// image with transparent rest, and a taller one is cut at the list's height.
// With automatic size on, "addimage" first grows the list to the picture
// (height, then width), which empties it. Tool bars show a list by reference
// and hear of every change. The main window owns the list.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "classlib/CObject.h"

namespace velloc {

class TImageList : public QObject {
  public:
    explicit TImageList(QObject* owner);

    int width() const { return width_; }
    int height() const { return height_; }
    // A size below 1 is taken as 1. A change empties the list.
    void setWidth(int width);
    void setHeight(int height);
    bool autoSize = true;

    const std::vector<QImage>& images() const { return images_; }
    size_t count() const { return images_.size(); }
    // Adds a picture as one image per slice of the list's width.
    void add(const QImage& picture);
    // Removes image index when there is one.
    void remove(int index);
    void clear();

    // Calls changed whenever the images or the size change, until context is
    // destroyed.
    void watch(QObject* context, std::function<void()> changed);

  private:
    void notify();

    int width_ = 16;
    int height_ = 16;
    std::vector<QImage> images_;
    struct Watcher {
        QPointer<QObject> context;
        std::function<void()> changed;
    };
    std::vector<Watcher> watchers_;
};

class TZel_CImageList : public TZel_Object {
  public:
    TZel_CImageList();
};

class TObj_CImageList : public TObj_CObject {
  public:
    explicit TObj_CImageList(TZel_Object* descriptor);
    QPointer<TImageList> list;
};

// A new instance around a new list, or around list when given.
TObj_CImageList* NewImageList(TZel_Object* descriptor, TImageList* list = nullptr);

LibraryClassEntry CImageListClass();

} // namespace velloc
