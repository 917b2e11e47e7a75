/*
 * Checks how a file name to save under comes about: filterSuffix takes the suffix from a filter's
 * first pattern, and the save dialog adds it to a name typed without one. The dialog is the real
 * one, driven from a timer while it is open, so the test needs a full QApplication.
 */
#include "FileChooser.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// The save dialog: where it starts, and the suffix a name typed without one gets.
class FileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void filterSuffix_data();
    void filterSuffix();
    void saveDialog();
};

void FileChooserTest::filterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("one pattern") << "CSV files (*.csv)"
                                 << "csv";
    QTest::newRow("the first of two") << "GIFT (*.gift *.txt)"
                                      << "gift";
    QTest::newRow("a double suffix") << "Archives (*.tar.gz)"
                                     << "tar.gz";
    QTest::newRow("any file") << "All files (*)"
                              << "";
    QTest::newRow("no pattern") << "Text"
                                << "";
}

void FileChooserTest::filterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    // The leading :: is needed because the test slot of the same name hides the function.
    QCOMPARE(::filterSuffix(filter), suffix);
}

// In a home folder of the test's own, whose documents folder the dialog opens.
void FileChooserTest::saveDialog()
{
    TestFolder folder;
    const QByteArray home = qgetenv("HOME");
    const QByteArray configuration = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(folder.path()));
    // A configuration folder set by the user could name another documents folder, so the variable
    // is removed and the one under the new HOME applies.
    qunsetenv("XDG_CONFIG_HOME");
    // Runs on every way out, including the early return of a failed check, so later tests get the
    // real environment back.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        if (!configuration.isEmpty())
            qputenv("XDG_CONFIG_HOME", configuration);
    });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(documents, folder.filePath(QStringLiteral("Documents")));
    QVERIFY(QDir().mkpath(documents));
    QString startedIn;
    // fileToWrite blocks until the dialog closes, so the timer is set beforehand and fires within
    // the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *const dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        startedIn = dialog->directory().absolutePath();
        dialog->selectFile(folder.filePath(QStringLiteral("results")));
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogs files(nullptr);
    QString chosenFilter;
    const QString chosen = files.fileToWrite(QStringLiteral("Export results"),
                                             QStringLiteral("CSV files (*.csv)"), chosenFilter);
    QCOMPARE(startedIn, QDir(documents).absolutePath());
    QCOMPARE(chosen, folder.filePath(QStringLiteral("results.csv")));
    QCOMPARE(chosenFilter, QStringLiteral("CSV files (*.csv)"));
}

QTEST_MAIN(FileChooserTest)
#include "FileChooserTest.moc"
