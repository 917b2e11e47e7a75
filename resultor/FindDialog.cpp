/*
 * Lays out the find dialog and turns its buttons into requests, without searching anything itself.
 * A click on Next or Previous emits findRequested with a direction; whoever receives it reads the
 * text through query() and answers through showNote(). The note stays until the user edits the box
 * or another note replaces it.
 */
#include "FindDialog.h"

#include "Controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent)
    , m_findBox(newControl<QLineEdit>(this, QStringLiteral("FindBox")))
    , m_nextMatch(newControl<QPushButton>(this, QStringLiteral("NextMatch"), QStringLiteral("Next")))
    , m_previousMatch(
          newControl<QPushButton>(this, QStringLiteral("PreviousMatch"), QStringLiteral("Previous")))
    , m_close(newControl<QPushButton>(this, QStringLiteral("FindClose"), QStringLiteral("Close")))
    , m_note(newControl<QLabel>(this, QStringLiteral("FindNote")))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find a result"));
    auto *const caption = new QLabel(QStringLiteral("&Employee number or name:"), this);
    caption->setBuddy(m_findBox);
    m_findBox->setAccessibleName(QStringLiteral("Employee number or name"));
    // Keeps the dialog wide enough for a note from the start, though the label is still empty when
    // the layout is first measured.
    m_note->setMinimumWidth(m_findBox->sizeHint().width() * 2);
    m_nextMatch->setDefault(true);
    m_nextMatch->setToolTip(QStringLiteral("The next match (F3)"));
    m_previousMatch->setToolTip(QStringLiteral("The previous match (Shift+F3)"));

    auto *const layout = new QGridLayout(this);
    layout->addWidget(caption, 0, 0, 1, 3);
    layout->addWidget(m_findBox, 1, 0, 1, 3);
    layout->addWidget(m_note, 2, 0, 1, 3);
    layout->addWidget(m_previousMatch, 3, 0);
    layout->addWidget(m_nextMatch, 3, 1);
    layout->addWidget(m_close, 3, 2);

    connect(m_nextMatch, &QPushButton::clicked, this,
            [this] { emit findRequested(SearchDirection::Forward); });
    connect(m_previousMatch, &QPushButton::clicked, this,
            [this] { emit findRequested(SearchDirection::Backward); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's own typing, not for setText(); without this, a note about
    // the previous text would stand beside the new one.
    connect(m_findBox, &QLineEdit::textEdited, m_note, &QLabel::clear);
}

QString FindDialog::query() const
{
    return m_findBox->text();
}

void FindDialog::showForTyping()
{
    // show() alone does nothing for a dialog already open behind another window, so raise() and
    // activateWindow() bring it forward.
    show();
    raise();
    activateWindow();
    m_findBox->setFocus();
    m_findBox->selectAll();
}

void FindDialog::showNote(const QString &note)
{
    m_note->setText(note);
}
