#include "TextMarks.h"

#include "ExamScreen.h"
#include "QuestionRecord.h"
#include "StorableText.h"

#include <QAction>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

namespace TextMarks {

namespace {

const QString MarkName = QStringLiteral("Mark");

bool fitsInExam(int box, const QString &text)
{
    return box == 0 ? ExamScreen::questionFits(text) : ExamScreen::answerFits(box - 1, text);
}

QAction &markOf(QLineEdit &box)
{
    if (auto *const existing = box.findChild<QAction *>(MarkName))
        return *existing;
    QAction *const mark =
        box.addAction(box.style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    mark->setObjectName(MarkName);
    return *mark;
}

// `Record` is a QuestionRecord, const or not.
template <typename Record, typename Visit> void forEachText(Record &question, Visit visit)
{
    visit(question.questionText);
    for (auto &answer : question.answerText)
        visit(answer);
}

} // namespace

QString problems(int box, const QString &text)
{
    QStringList problems;
    if (text.isEmpty())
        problems << (box == 0 ? QStringLiteral("The question is empty")
                              : QStringLiteral("The answer is empty"));
    const QString unkept = StorableText::unkeptCharacters(text);
    if (!unkept.isEmpty())
        problems << QStringLiteral("These characters will not be kept: %1")
                        .arg(StorableText::characterList(unkept));
    if (!fitsInExam(box, text))
        problems << QStringLiteral("shows cut off in the exam");
    return problems.join(QLatin1Char('\n'));
}

void show(QLineEdit &box, const QString &problems)
{
    box.setToolTip(problems);
    if (problems.isEmpty() && box.findChild<QAction *>(MarkName) == nullptr)
        return;
    QAction &mark = markOf(box);
    mark.setToolTip(problems);
    mark.setVisible(!problems.isEmpty());
}

QString unkeptCharacters(const ExamData::QuestionRecord &question)
{
    QString unkept;
    forEachText(question, [&unkept](const std::string &text) {
        if (!StorableText::isKept(text))
            unkept += StorableText::unkeptCharacters(QString::fromStdString(text));
    });
    return StorableText::unkeptCharacters(unkept);
}

void keepOnlyStorable(ExamData::QuestionRecord &question)
{
    forEachText(question, [](std::string &text) {
        if (!StorableText::isKept(text))
            text = StorableText::keptText(QString::fromStdString(text)).toStdString();
    });
}

} // namespace TextMarks
