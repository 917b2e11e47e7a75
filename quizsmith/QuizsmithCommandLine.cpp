/*
 * Runs an import, an export or both from the command line, without a window. The arguments become
 * one Options value, and the commands run inside runCommand(), refusing by throwing
 * CommandLineError. An import makes the same checks as the menu's, but a switch stands in for the
 * user's consent, and what is dropped is reported rather than asked about. Import and export meet
 * only in the stored bank: one saves it, the other loads it afresh.
 */
#include "QuizsmithCommandLine.h"

#include "BankEditor.h"
#include "CommandLine.h"
#include "QuestionBankFile.h"
#include "QuestionTransfer.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace {

struct Options {
    QString importFrom;
    QString exportTo;
    QString format;
    bool skipUnsupported = false;
};

// --format outranks the name: "text" with "a.gift" gives Text. Without it, "-" is Text, having no
// suffix. The words must match exactly, so "GIFT" is refused.
TextForm formOf(const Options &options, const QString &path)
{
    if (options.format.isEmpty())
        return formOfFile(path);
    if (options.format == QLatin1String("gift"))
        return TextForm::Gift;
    if (options.format == QLatin1String("text"))
        return TextForm::Text;
    throw CommandLineError(QStringLiteral("unknown format '%1' (text or gift)").arg(options.format));
}

void printLines(const QStringList &lines)
{
    // Goes to standard error, so that an export to "-" has standard output to itself.
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// The bank is read and saved only for questions to add: a file without any leaves it untouched.
void importQuestions(const ExamData::DataFolderPath &folder, const Options &options)
{
    const QString &path = options.importFrom;
    const QuestionImport found = readImport(path, formOf(options, path));
    const QString name = importedName(path);
    if (!found.errors.isEmpty()) {
        printLines(found.errors);
        throw CommandLineError(QStringLiteral("nothing imported because of the %1 above in %2")
                                   .arg(counted(found.errors.size(), "problem"), name));
    }
    // Printed before the switch is looked at, so a run with --skip-unsupported still shows which
    // questions are left out.
    printLines(found.unsupported);
    if (!found.unsupported.isEmpty() && !options.skipUnsupported)
        throw CommandLineError(
            QStringLiteral("nothing imported: %1 holds %2 of a kind the bank cannot hold (--skip-unsupported "
                           "leaves such questions out)")
                .arg(name, counted(found.unsupported.size(), "question")));
    const std::vector<ExamData::QuestionRecord> &questions = found.read.questions;
    BankEditor editor(folder);
    editor.read();
    // Has to come before append(): throwing here means save() is not reached and the stored bank
    // stays as it was.
    if (const std::optional<QString> refusal = editor.importRefusal(questions.size(), name))
        throw CommandLineError(QStringLiteral("nothing imported: %1").arg(*refusal));
    editor.append(questions);
    editor.save();
    // Gives a last line such as "imported 12 questions from a.gift; feedback dropped from 2
    // questions"; with nothing dropped, the "; " goes too.
    const QString dropped = droppedText(found.read);
    printReason(QStringLiteral("imported %1 from %2%3")
                    .arg(counted(static_cast<qsizetype>(questions.size()), "question"), name,
                         dropped.isEmpty() ? QString() : QStringLiteral("; ") + dropped));
}

void exportBank(const ExamData::DataFolderPath &dataFolder, const Options &options)
{
    exportQuestions(ExamData::QuestionBankFile::loadQuestionBank(dataFolder).questions(), options.exportTo,
                    formOf(options, options.exportTo), dataFolder);
}

} // namespace

int runQuizsmithCommandLine(const ExamData::DataFolderPath &dataFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Imports and exports the questions of the bank, without opening a "
                       "window."));
    const QCommandLineOption import(
        QStringLiteral("import"),
        QStringLiteral(
            "Appends the questions of <file> (\"-\" for standard input) to the bank and saves it."),
        QStringLiteral("file"));
    const QCommandLineOption exportTo(
        QStringLiteral("export"), QStringLiteral("Writes the bank to <file> (\"-\" for standard output)."),
        QStringLiteral("file"));
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("The form of the file: text or gift (default: gift for a name "
                       "ending in .gift, text otherwise)."),
        QStringLiteral("form"));
    const QCommandLineOption skip(
        QStringLiteral("skip-unsupported"),
        QStringLiteral("Imports a GIFT file without its questions of other kinds than "
                       "multiple choice with four answers and one right."));
    parser.addOptions({import, exportTo, format, skip});
    parseArguments(parser);
    if (!commandGiven(parser, {import, exportTo}))
        return 1;
    const Options options{parser.value(import), parser.value(exportTo), parser.value(format),
                          parser.isSet(skip)};
    return runCommand(dataFolder, ExamData::QuestionBankFile::FileName, [&] {
        // isSet() decides, as value() is empty for an option not given. An exception from the
        // import leaves the callable, so the export after it does not run.
        if (parser.isSet(import))
            importQuestions(dataFolder, options);
        if (parser.isSet(exportTo))
            exportBank(dataFolder, options);
    });
}
