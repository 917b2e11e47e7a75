#pragma once

#include "DataFolderPath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// A fresh, empty folder for one test, removed again when the test ends, with whole-file reads and
// writes of the files in it.
class TestFolder {
public:
    bool isValid() const { return m_dir.isValid(); }

    QString path() const { return m_dir.path(); }
    // The path as the system's calls take it: in the file system's own encoding.
    std::string nativePath() const { return QFile::encodeName(m_dir.path()).toStdString(); }
    // The folder as a data folder, as the programs pass it on.
    ExamData::DataFolderPath dataFolder() const { return ExamData::DataFolderPath(nativePath()); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    std::string nativeFilePath(const QString &name) const
    {
        return QFile::encodeName(filePath(name)).toStdString();
    }

    // Replaces the file's bytes; false when they could not all be written.
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // The file's bytes, or none when it cannot be read.
    QByteArray read(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return QFile::exists(filePath(name)); }
    bool remove(const QString &name) const { return QFile::remove(filePath(name)); }

    // The names in the folder, sorted, hidden ones included.
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};
