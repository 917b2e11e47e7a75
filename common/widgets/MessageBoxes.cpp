#include "MessageBoxes.h"

#include <QMessageBox>
#include <QWidget>

MessageBoxes::MessageBoxes(QWidget *parent, QString title)
    : m_parent(parent)
    , m_title(std::move(title))
{
}

void MessageBoxes::belongTo(QWidget &window)
{
    m_parent = &window;
}

void MessageBoxes::inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_title, text, QMessageBox::Ok, m_parent);
    show(box);
}

bool MessageBoxes::ask(const QString &text)
{
    return askAbout(text, QString());
}

// The subject stands in a line of its own below the question, which keeps its words.
bool MessageBoxes::askAbout(const QString &question, const QString &subject)
{
    QMessageBox box(QMessageBox::NoIcon, m_title, question, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setInformativeText(subject);
    box.setDefaultButton(QMessageBox::Yes);
    return show(box) == QMessageBox::Yes;
}

// Cancel is the box's Escape button, and closing the box answers it too.
Messages::Answer MessageBoxes::askOrCancel(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    switch (show(box)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// A dialog with a parent opens centred on it; the font and icon a separate window does not take
// from its parent by itself.
int MessageBoxes::show(QMessageBox &box) const
{
    if (m_parent != nullptr) {
        box.setFont(m_parent->font());
        box.setWindowIcon(m_parent->window()->windowIcon());
    }
    return box.exec();
}
