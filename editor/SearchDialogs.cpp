/*
 * Builds the find dialog, or the replace dialog when replace is set, with fields, two check boxes
 * and a direction group on the left and a button column on the right. The buttons only signal:
 * find-next runs find, the replace buttons emit replace with false for one and true for all, and
 * cancel rejects. options reads the current choices into a SearchOptions.
 */
#include "editor/SearchDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velloc {

TFindDialog::TFindDialog(QWidget* parent, bool replace) : QDialog(parent) {
    setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    auto* fields = new QGridLayout;
    findEdit_ = new QLineEdit;
    fields->addWidget(new QLabel(QStringLiteral("検索する文字列(&N):")), 0, 0);
    fields->addWidget(findEdit_, 0, 1);
    // In find mode, replaceEdit_ and the replace buttons are not created here, which is why
    // options tests replaceEdit_ against null.
    if (replace) {
        replaceEdit_ = new QLineEdit;
        fields->addWidget(new QLabel(QStringLiteral("置換後の文字列(&P):")), 1, 0);
        fields->addWidget(replaceEdit_, 1, 1);
    }
    matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"));
    wholeWord_ = new QCheckBox(QStringLiteral("単語単位で探す(&W)"));
    up_ = new QRadioButton(QStringLiteral("上へ(&U)"));
    down_ = new QRadioButton(QStringLiteral("下へ(&D)"));
    // Both radio buttons share one group box, so they exclude each other and searching starts
    // downward.
    down_->setChecked(true);
    auto* direction = new QGroupBox(QStringLiteral("検索する方向"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    auto* optionsRow = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(wholeWord_);
    boxes->addWidget(matchCase_);
    optionsRow->addLayout(boxes);
    optionsRow->addWidget(direction);
    left->addLayout(optionsRow);
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    findNext_ = new QPushButton(QStringLiteral("次を検索(&F)"));
    // As the default button, find-next is what Enter presses.
    findNext_->setDefault(true);
    buttons->addWidget(findNext_);
    connect(findNext_, &QPushButton::clicked, this, &TFindDialog::find);
    if (replace) {
        replace_ = new QPushButton(QStringLiteral("置換して次に(&R)"));
        replaceAll_ = new QPushButton(QStringLiteral("すべて置換(&A)"));
        buttons->addWidget(replace_);
        buttons->addWidget(replaceAll_);
        // A lambda is needed because the signal carries whether to replace all, which clicked does
        // not supply.
        connect(replace_, &QPushButton::clicked, this, [this] { emit this->replace(false); });
        connect(replaceAll_, &QPushButton::clicked, this, [this] { emit this->replace(true); });
    }
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Setting this layout on the dialog reparents every widget added above to it. The stretch
    // factor of 1 gives the fields any extra width.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

SearchOptions TFindDialog::options() const {
    SearchOptions o;
    o.text = findEdit_->text();
    // In find mode the replacement keeps SearchOptions' default.
    if (replaceEdit_ != nullptr) o.replacement = replaceEdit_->text();
    o.down = down_->isChecked();
    o.matchCase = matchCase_->isChecked();
    o.wholeWord = wholeWord_->isChecked();
    return o;
}

} // namespace velloc
