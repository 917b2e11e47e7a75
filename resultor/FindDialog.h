#pragma once

#include "ResultSearch.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Finds a result by employee number or name, beside the results window: Next (and Enter in the
// box) and Previous ask the window for the next or previous match, as F3 and Shift+F3 do in
// either window; the window selects it and says below the box which match it is, or that none
// is.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent);

    QString query() const;
    // Brings the dialog up with its box's text selected, for typing anew.
    void showForTyping();
    void showNote(const QString &note);

signals:
    void findRequested(SearchDirection direction);

private:
    QLineEdit *const m_findBox;
    QPushButton *const m_nextMatch;
    QPushButton *const m_previousMatch;
    QPushButton *const m_close;
    QLabel *const m_note;
};
