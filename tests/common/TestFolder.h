#pragma once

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
    bool IsValid() const { return dir.isValid(); }

    QString Path() const { return dir.path(); }
    // The path as the data library takes it: in the file system's own encoding.
    std::string NativePath() const { return QFile::encodeName(dir.path()).toStdString(); }
    QString FilePath(const QString &name) const { return dir.filePath(name); }
    std::string NativeFilePath(const QString &name) const { return QFile::encodeName(FilePath(name)).toStdString(); }

    // Replaces the file's bytes; false when they could not all be written.
    bool Write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // The file's bytes, or none when it cannot be read.
    QByteArray Read(const QString &name) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString &name) const { return QFile::exists(FilePath(name)); }
    bool Remove(const QString &name) const { return QFile::remove(FilePath(name)); }

    // The names in the folder, sorted, hidden ones included.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

private:
    QTemporaryDir dir;
};
