/*
 * Turns question text into records and records into text, in one of two forms, and adds the file
 * access that the menu and the command line share. An import reads the whole file, parses it and
 * sorts the parser's problems into errors and unsupported questions; whether it goes ahead is left
 * to the caller. An export builds the complete text before the file writer is called.
 */
#include "QuestionTransfer.h"

#include "BankText.h"
#include "GiftText.h"
#include "UserFile.h"

#include <QDir>

TextForm formOfFile(const QString &path, TextForm otherwise)
{
    // The case of the ending does not matter: "BANK.GIFT" gives Gift even when `otherwise` is
    // Text.
    return path.endsWith(QLatin1String(".gift"), Qt::CaseInsensitive) ? TextForm::Gift : otherwise;
}

BankText::ReadResult readQuestions(const QByteArray &text, TextForm form)
{
    // The view borrows the bytes of `text` without copying them, and takes their length from it,
    // so a zero byte inside does not cut the text short.
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    return form == TextForm::Gift ? Gift::parseGift(bytes) : BankText::parseBankText(bytes);
}

QByteArray writeQuestions(const std::vector<ExamData::QuestionRecord> &bank, TextForm form)
{
    const std::string text = form == TextForm::Gift ? Gift::writeGift(bank) : BankText::writeBankText(bank);
    return QByteArray::fromStdString(text);
}

QString counted(qsizetype count, const char *noun)
{
    return QString::fromStdString(BankText::counted(static_cast<std::size_t>(count), noun));
}

QString droppedText(const BankText::ReadResult &result)
{
    QStringList texts;
    for (const std::string &dropped : result.dropped)
        texts << QString::fromStdString(dropped);
    return texts.join(QStringLiteral("; "));
}

QStringList problemLines(const QString &path, const BankText::ReadResult &result, BankText::ProblemKind kind)
{
    QStringList lines;
    for (const BankText::Problem &problem : result.problems) {
        if (problem.kind == kind)
            lines << QStringLiteral("%1:%2: %3")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(problem.line)
                         .arg(QString::fromStdString(problem.text));
    }
    return lines;
}

QuestionImport readImport(const QString &path, TextForm form)
{
    QuestionImport found;
    found.read = readQuestions(readInputFile(path), form);
    found.errors = problemLines(path, found.read, BankText::ProblemKind::Error);
    found.unsupported = problemLines(path, found.read, BankText::ProblemKind::Unsupported);
    return found;
}

void exportQuestions(const std::vector<ExamData::QuestionRecord> &bank, const QString &path, TextForm form,
                     const QString &dataFolder)
{
    writeOutputFile(path, writeQuestions(bank, form), dataFolder);
}
