#pragma once

#include "QuestionBank.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// An installation of the exam recorder in a folder of its own, as the package lays it out: the
// programs' folder with a copy of the recorder and its data-folder setting, and the data folder
// (mode 2770, in a folder of its own) with a bank. The recorder to copy is RECORDER_PROGRAM.
class RecorderInstallation {
public:
    explicit RecorderInstallation(const ExamData::QuestionBank &bank = twoQuestions())
    {
        QDir base(m_base.path());
        base.mkpath(QStringLiteral("programs"));
        base.mkpath(QStringLiteral("shared/data"));
        setMode(programs(), 0755);
        setMode(shared(), 0755);
        setMode(data(), 02770);
        QFile::copy(QStringLiteral(RECORDER_PROGRAM), program());
        writeSetting(data());
        if (!bank.empty())
            ExamData::QuestionBankFile::saveQuestionBank(dataFolder(), bank);
    }

    // Two questions; the correct answers are 1 and 4.
    static ExamData::QuestionBank twoQuestions()
    {
        const ExamData::QuestionRecord first{"First?", {"a", "b", "c", "d"}, 0};
        const ExamData::QuestionRecord second{"Second?", {"e", "f", "g", "h"}, 3};
        return ExamData::QuestionBank({first, second});
    }

    static bool setMode(const QString &path, int mode)
    {
        return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
    }

    QString programs() const { return m_base.filePath(QStringLiteral("programs")); }
    QString program() const { return programs() + QStringLiteral("/exam-recorder"); }
    QString setting() const { return programs() + QStringLiteral("/data-folder"); }
    QString shared() const { return m_base.filePath(QStringLiteral("shared")); }
    QString data() const { return m_base.filePath(QStringLiteral("shared/data")); }
    ExamData::DataFolderPath dataFolder() const
    {
        return ExamData::DataFolderPath(QFile::encodeName(data()).toStdString());
    }

    void writeSetting(const QString &folder) const
    {
        QFile file(setting());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QFile::encodeName(folder) + '\n');
        file.close();
        setMode(setting(), 0644);
    }

    std::vector<ExamData::TestRecord> stored() const
    {
        const auto list = ExamData::ResultsFile::loadTestRecords(dataFolder());
        return list ? list->records() : std::vector<ExamData::TestRecord>();
    }

private:
    TestFolder m_base;
};
