/*
 * Turns questions into text and back, in the bank's text form or GIFT, and moves that text through
 * files or standard input. An import goes from path to bytes to ReadResult, then sorts the
 * problems into errors and unsupported questions for the caller to act on; it changes no bank
 * itself. An export runs the other way. Nothing here keeps state between calls.
 */
#include "QuestionTransfer.h"

#include "BankText.h"
#include "GiftText.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>

TextForm formOfFile(const QString &path, TextForm otherwise)
{
    // The suffix wins over `otherwise`, in any letter case: "A.GIFT" is Gift even when the caller
    // passes Text.
    return path.endsWith(QLatin1String(".gift"), Qt::CaseInsensitive) ? TextForm::Gift : otherwise;
}

BankText::ReadResult readQuestions(const QByteArray &text, TextForm form)
{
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
                         .arg(importedName(path))
                         .arg(problem.line)
                         .arg(QString::fromStdString(problem.text));
    }
    return lines;
}

namespace {

const QString StandardStreamName = QStringLiteral("-");

// All of standard input, up to its end, as a pipe or a redirected file gives it.
QByteArray readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw UserFileError(QStringLiteral("standard input cannot be read: %1").arg(input.errorString()));
    const QByteArray bytes = input.readAll();
    // readAll() returns what it got before a failure, so only the error state tells a short read
    // from the end of input.
    if (input.error() != QFileDevice::NoError)
        throw UserFileError(QStringLiteral("standard input cannot be read: %1").arg(input.errorString()));
    return bytes;
}

} // namespace

QString importedName(const QString &path)
{
    return path == StandardStreamName ? QStringLiteral("standard input") : QDir::toNativeSeparators(path);
}

QuestionImport readImport(const QString &path, TextForm form)
{
    QuestionImport found;
    // A failed read throws here, before anything is parsed; both lists below come from this one
    // result.
    found.read = readQuestions(path == StandardStreamName ? readStandardInput() : readInputFile(path), form);
    found.errors = problemLines(path, found.read, BankText::ProblemKind::Error);
    found.unsupported = problemLines(path, found.read, BankText::ProblemKind::Unsupported);
    return found;
}

void exportQuestions(const std::vector<ExamData::QuestionRecord> &bank, const QString &path, TextForm form,
                     const ExamData::DataFolderPath &dataFolder)
{
    writeOutputFile(path, writeQuestions(bank, form), dataFolder);
}
