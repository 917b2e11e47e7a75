#include "QuizsmithCommandLine.h"

#include "CommandLine.h"
#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "QuestionTransfer.h"
#include "UserFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

struct Options {
    QString Import;
    QString Export;
    QString Format;
    bool SkipUnsupported = false;
};

TextForm FormOf(const Options &options, const QString &path)
{
    if (options.Format.isEmpty())
        return FormOfFile(path);
    if (options.Format == QLatin1String("gift"))
        return TextForm::Gift;
    if (options.Format == QLatin1String("text"))
        return TextForm::Text;
    throw CommandLineError(QStringLiteral("unknown format '%1' (text or gift)").arg(options.Format));
}

void PrintLines(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void ImportQuestions(const std::string &folder, const Options &options)
{
    const QString &path = options.Import;
    const BankText::ReadResult read = ReadQuestions(ReadInputFile(path), FormOf(options, path));
    const QString name = QDir::toNativeSeparators(path);
    const QStringList errors = ProblemLines(path, read, BankText::ProblemKind::Error);
    const QStringList unsupported = ProblemLines(path, read, BankText::ProblemKind::Unsupported);
    PrintLines(errors);
    PrintLines(unsupported);
    if (!errors.isEmpty())
        throw CommandLineError(QStringLiteral("nothing imported because of the problems above (%1 in %2)")
                                   .arg(errors.size())
                                   .arg(name));
    if (!unsupported.isEmpty() && !options.SkipUnsupported)
        throw CommandLineError(QStringLiteral("nothing imported: %1 holds %2 questions of a kind the bank cannot "
                                              "hold (--skip-unsupported leaves them out)")
                                   .arg(name)
                                   .arg(unsupported.size()));
    ExamData::QuestionBank bank = ExamData::QuestionBankFile::LoadQuestionBank(folder);
    if (static_cast<std::size_t>(bank.Count()) + read.Questions.size()
        > static_cast<std::size_t>(ExamData::MaxQuestionCount))
        throw CommandLineError(QStringLiteral("nothing imported: the bank of %1 questions cannot take %2 more")
                                   .arg(bank.Count())
                                   .arg(read.Questions.size()));
    for (const ExamData::QuestionRecord &question : read.Questions)
        bank.Append(question);
    ExamData::QuestionBankFile::SaveQuestionBank(folder, bank);
}

void ExportQuestions(const QString &dataFolder, const std::string &folder, const Options &options)
{
    const auto bank = ExamData::QuestionBankFile::LoadQuestionBank(folder).Questions();
    WriteOutputFile(options.Export, WriteQuestions(bank, FormOf(options, options.Export)), dataFolder);
}

} // namespace

int RunQuizsmithCommandLine(const QString &dataFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Imports and exports the questions of the bank, without opening a "
                                                    "window."));
    const QCommandLineOption import(QStringLiteral("import"),
                                    QStringLiteral("Appends the questions of <file> to the bank and saves it."),
                                    QStringLiteral("file"));
    const QCommandLineOption exportTo(QStringLiteral("export"),
                                      QStringLiteral("Writes the bank to <file> (\"-\" for standard output)."),
                                      QStringLiteral("file"));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("The form of the file: text or gift (default: gift for a name "
                                                   "ending in .gift, text otherwise)."),
                                    QStringLiteral("form"));
    const QCommandLineOption skip(QStringLiteral("skip-unsupported"),
                                  QStringLiteral("Imports a GIFT file without its questions of other kinds than "
                                                 "multiple choice with four answers and one right."));
    parser.addOptions({import, exportTo, format, skip});
    ParseArguments(parser);
    if (!parser.isSet(import) && !parser.isSet(exportTo)) {
        PrintReason(QStringLiteral("nothing to do: give --import or --export (see --help)"));
        return 1;
    }
    const Options options{parser.value(import), parser.value(exportTo), parser.value(format), parser.isSet(skip)};
    const std::string folder = QFile::encodeName(dataFolder).toStdString();
    return RunCommand([&] {
        if (parser.isSet(import))
            ImportQuestions(folder, options);
        if (parser.isSet(exportTo))
            ExportQuestions(dataFolder, folder, options);
    });
}
