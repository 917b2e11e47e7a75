#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

// How the tests, the tools and the benchmarks reach the windows' controls: by their object
// names, as a screen reader or an automation tool would.

// The window's control of that name; a missing one ends the run, naming it.
template <typename Control> Control *namedControl(const QWidget &window, const QString &name)
{
    auto *const control = window.findChild<Control *>(name);
    if (control == nullptr)
        qFatal("the window %s has no control %s", qPrintable(window.objectName()), qPrintable(name));
    return control;
}

// The exam window's controls, and the sign-in and the answers given through them.
class ExamDriver {
public:
    explicit ExamDriver(const QWidget &window)
        : m_window(window)
    {
    }

    QLineEdit *box(const char *name) const
    {
        return namedControl<QLineEdit>(m_window, QString::fromLatin1(name));
    }
    QPushButton *go() const { return namedControl<QPushButton>(m_window, QStringLiteral("Go")); }
    QRadioButton *answer(int index) const
    {
        return namedControl<QRadioButton>(m_window, QStringLiteral("Answer%1").arg(index));
    }
    // The caption of Go, which names the exam's state.
    QString state() const { return go()->text(); }

    // Fills the sign-in boxes and presses Go.
    void signIn(const QString &number = QStringLiteral("123456"),
                const QString &first = QStringLiteral("Ann"),
                const QString &last = QStringLiteral("Lee")) const
    {
        box("EmployeeNum")->setText(number);
        box("First")->setText(first);
        box("Last")->setText(last);
        go()->click();
    }

    // Selects answer `index` of the question shown and presses Go.
    void answerWith(int index) const
    {
        answer(index)->setChecked(true);
        go()->click();
    }

private:
    const QWidget &m_window;
};

// The results window's controls.
class ResultsDriver {
public:
    explicit ResultsDriver(const QWidget &window)
        : m_window(window)
    {
    }

    QComboBox *employeeBox() const
    {
        return namedControl<QComboBox>(m_window, QStringLiteral("EmployeeBox"));
    }
    QListView *wrongList() const { return namedControl<QListView>(m_window, QStringLiteral("WrongList")); }
    QPushButton *deleteRecord() const
    {
        return namedControl<QPushButton>(m_window, QStringLiteral("DeleteRecord"));
    }
    QLabel *detailLine(int index) const
    {
        return namedControl<QLabel>(m_window, QStringLiteral("EmployeeStatsLabel%1").arg(index));
    }

private:
    const QWidget &m_window;
};

// The question editor's controls: box 0 holds the question, boxes 1 to 4 the answers.
class EditorDriver {
public:
    explicit EditorDriver(const QWidget &window)
        : m_window(window)
    {
    }

    QComboBox *questionList() const
    {
        return namedControl<QComboBox>(m_window, QStringLiteral("QuestionList"));
    }
    QLineEdit *box(int index) const
    {
        return namedControl<QLineEdit>(m_window, QStringLiteral("Answer%1").arg(index));
    }
    QRadioButton *correctAnswer(int index) const
    {
        return namedControl<QRadioButton>(m_window, QStringLiteral("CorrectAnswerLabel%1").arg(index));
    }
    QPushButton *button(const char *name) const
    {
        return namedControl<QPushButton>(m_window, QString::fromLatin1(name));
    }

private:
    const QWidget &m_window;
};
