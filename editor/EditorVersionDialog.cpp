/*
 * Builds the fixed-size About box by placing each child at absolute pixel positions: the program's
 * own picture across the top, a sunken rule, a label with the version text, a label with the date
 * text, and an OK button that accepts the dialog. Every child is created with the dialog as its
 * parent, so Qt deletes them along with it.
 */
#include "editor/EditorVersionDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <stdexcept>

namespace velloc {

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About Velloc"));
    // The fixed 400 by 283 size fits the child geometries below: the picture fills the top 150
    // pixels and the button ends at y 268.
    setFixedSize(400, 283);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setGeometry(0, 0, 400, 150);
    QPixmap picture(QStringLiteral(":/editor/velloc_image.png"));
    // The picture is part of the program: without it the build is broken.
    if (picture.isNull()) throw std::runtime_error("VELLOC_IMAGE");
    image_->setPixmap(picture);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 156, 384, 4);

    label1_ = new QLabel(QStringLiteral("Velloc ver ") + QString::fromUtf8(kEditorVersion), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(24, 172, 352, 24);
    label2_ = new QLabel(QStringLiteral("Last Update ") + QString::fromUtf8(kEditorDate), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(24, 200, 352, 24);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(160, 240, 80, 28);
    // As the default button, OK is what Enter presses.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace velloc
