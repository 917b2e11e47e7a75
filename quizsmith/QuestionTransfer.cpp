#include "QuestionTransfer.h"

#include "BankText.h"
#include "GiftText.h"

#include <QDir>

TextForm FormOfFile(const QString &path)
{
    return path.endsWith(QLatin1String(".gift"), Qt::CaseInsensitive) ? TextForm::Gift : TextForm::Text;
}

BankText::ReadResult ReadQuestions(const QByteArray &text, TextForm form)
{
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    return form == TextForm::Gift ? Gift::ParseGift(bytes) : BankText::ParseBankText(bytes);
}

QByteArray WriteQuestions(const std::vector<ExamData::QuestionRecord> &bank, TextForm form)
{
    const std::string text = form == TextForm::Gift ? Gift::WriteGift(bank) : BankText::WriteBankText(bank);
    return QByteArray::fromStdString(text);
}

QStringList ProblemLines(const QString &path, const BankText::ReadResult &result, BankText::ProblemKind kind)
{
    QStringList lines;
    for (const BankText::Problem &problem : result.Problems) {
        if (problem.Kind == kind)
            lines << QStringLiteral("%1:%2: %3")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(problem.Line)
                         .arg(QString::fromStdString(problem.Text));
    }
    return lines;
}
