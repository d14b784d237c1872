// The About box (TAboutDialog): the editor's picture, version and date.
#pragma once

#include <QDialog>

class QLabel;

namespace velloc {

// The version and date texts the box shows.
inline constexpr const char* kEditorVersion = "0.97β";
inline constexpr const char* kEditorDate = "2006/12/07";

class TAboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutDialog(QWidget* parent);
    QLabel* Image() const { return image_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }

  private:
    QLabel* image_;
    QLabel* label1_;
    QLabel* label2_;
};

} // namespace velloc
