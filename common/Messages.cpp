#include "Messages.h"

#include <QMessageBox>

MessageBoxes::MessageBoxes(QWidget *parent, QString title)
    : parent_(parent)
    , title_(std::move(title))
{
}

void MessageBoxes::Inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool MessageBoxes::Ask(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
