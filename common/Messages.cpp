/*
 * Words errors and folder names for the user and shows messages and yes/no questions. Inform and
 * Ask each build a box and hand it to Show, which blocks until the user has answered.
 */
#include "Messages.h"

#include <QFile>
#include <QMessageBox>

QString ErrorText(const std::exception &error)
{
    return QString::fromStdString(error.what());
}

QString ErrorReason(const std::exception &error)
{
    QString reason = ErrorText(error);
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

QString FolderText(const std::string &folder)
{
    return QFile::decodeName(QByteArray::fromStdString(folder));
}

MessageBoxes::MessageBoxes(QWidget *parent, QString title)
    : parent_(parent)
    , title_(std::move(title))
{
}

// Keeps just the address, so the window must outlive the boxes shown after this call.
void MessageBoxes::BelongTo(QWidget &window)
{
    parent_ = &window;
}

void MessageBoxes::Inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, parent_);
    Show(box);
}

bool MessageBoxes::Ask(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape selects No, the box's one button with a negative role, and so gives false.
    return Show(box) == QMessageBox::Yes;
}

// A dialog with a parent opens centred on it; the font and icon a separate window does not take
// from its parent by itself.
int MessageBoxes::Show(QMessageBox &box) const
{
    if (parent_ != nullptr) {
        box.setFont(parent_->font());
        box.setWindowIcon(parent_->window()->windowIcon());
    }
    return box.exec();
}
