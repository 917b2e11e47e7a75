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

bool FitsInExam(int box, const QString &text)
{
    return box == 0 ? ExamScreen::QuestionFits(text) : ExamScreen::AnswerFits(box - 1, text);
}

QAction &MarkOf(QLineEdit &box)
{
    if (auto *const existing = box.findChild<QAction *>(MarkName))
        return *existing;
    QAction *const mark =
        box.addAction(box.style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    mark->setObjectName(MarkName);
    return *mark;
}

// `Record` is a QuestionRecord, const or not.
template <typename Record, typename Visit>
void ForEachText(Record &question, Visit visit)
{
    visit(question.QuestionText);
    for (auto &answer : question.AnswerText)
        visit(answer);
}

} // namespace

QString Problems(int box, const QString &text)
{
    QStringList problems;
    const QString unkept = StorableText::UnkeptCharacters(text);
    if (!unkept.isEmpty())
        problems << QStringLiteral("These characters will not be kept: %1").arg(StorableText::CharacterList(unkept));
    if (!FitsInExam(box, text))
        problems << QStringLiteral("shows cut off in the exam");
    return problems.join(QLatin1Char('\n'));
}

void Show(QLineEdit &box, const QString &problems)
{
    box.setToolTip(problems);
    if (problems.isEmpty() && box.findChild<QAction *>(MarkName) == nullptr)
        return;
    QAction &mark = MarkOf(box);
    mark.setToolTip(problems);
    mark.setVisible(!problems.isEmpty());
}

QString UnkeptCharacters(const ExamData::QuestionRecord &question)
{
    QString unkept;
    ForEachText(question, [&unkept](const std::string &text) {
        if (!StorableText::IsKept(text))
            unkept += StorableText::UnkeptCharacters(QString::fromStdString(text));
    });
    return StorableText::UnkeptCharacters(unkept);
}

void KeepOnlyStorable(ExamData::QuestionRecord &question)
{
    ForEachText(question, [](std::string &text) {
        if (!StorableText::IsKept(text))
            text = StorableText::KeptText(QString::fromStdString(text)).toStdString();
    });
}

} // namespace TextMarks
