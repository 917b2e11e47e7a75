#pragma once

#include "DataFolderPath.h"
#include "QuestionRecord.h"
#include "TextProblem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Questions to and from the text forms, for the editor's menu and its command line.

enum class TextForm { Text, Gift };

// GIFT for a name ending in ".gift", `otherwise` for any other name.
TextForm formOfFile(const QString &path, TextForm otherwise = TextForm::Text);

BankText::ReadResult readQuestions(const QByteArray &text, TextForm form);
QByteArray writeQuestions(const std::vector<ExamData::QuestionRecord> &bank, TextForm form);

// "1 question", "12 questions".
QString counted(qsizetype count, const char *noun);

// What the import leaves out of the questions it takes, as one sentence's list:
// "feedback dropped from 2 questions; 1 category line skipped".
QString droppedText(const BankText::ReadResult &result);

// The problems of one kind, each as "<file>:<line>: <problem>".
QStringList problemLines(const QString &path, const BankText::ReadResult &result, BankText::ProblemKind kind);

// A file's questions as an import finds them, for the editor's menu and its command line alike:
// nothing is imported while there are errors; unsupported questions are left out only when the
// user agrees.
struct QuestionImport {
    BankText::ReadResult read;
    QStringList errors;
    QStringList unsupported;
};

// Reads the file the user named, or standard input for "-". Throws UserFileError.
QuestionImport readImport(const QString &path, TextForm form);

// What an import reads, for its messages: the file's name, or "standard input" for "-".
QString importedName(const QString &path);

// Writes the questions to the file the user named ("-" for standard output). Throws
// UserFileError.
void exportQuestions(const std::vector<ExamData::QuestionRecord> &bank, const QString &path, TextForm form,
                     const ExamData::DataFolderPath &dataFolder);
