/*
 * Checks the free functions behind the save dialog on tables of values, then drives a real dialog
 * from end to end. Qt Test pairs each slot with the one of the same name ending in _data, which
 * fills the table, and runs the slot once per row. The last test changes process-wide environment
 * variables, so it puts them back before it returns. Its dialog blocks the caller, so a callback
 * queued beforehand reads and accepts it from inside, leaving what it saw in local variables that
 * are compared afterwards.
 */
#include "FileChooser.h"
#include "TestFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// The save dialog: where it starts, the name it proposes, and the suffix a name typed without one
// gets.
class FileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void filterSuffix_data();
    void filterSuffix();
    void proposedName_data();
    void proposedName();
    void saveDialog_data();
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
    // The suffix is all that follows "*." in the first pattern, so "*.tar.gz" has to give "tar.gz"
    // and not just "gz".
    QTest::newRow("a double suffix") << "Archives (*.tar.gz)"
                                     << "tar.gz";
    // A bare "*" names no suffix, so the result is empty, as it is for a filter without brackets.
    QTest::newRow("any file") << "All files (*)"
                              << "";
    QTest::newRow("no pattern") << "Text"
                                << "";
}

void FileChooserTest::filterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    // The leading :: is needed: inside the class the plain name finds this test slot, which hides
    // the function under test.
    QCOMPARE(::filterSuffix(filter), suffix);
}

void FileChooserTest::proposedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("results") << "results"
                             << "CSV files (*.csv)"
                             << "results-2027-01-01.csv";
    QTest::newRow("report") << "report"
                            << "PDF files (*.pdf)"
                            << "report-2027-01-01.pdf";
    QTest::newRow("no suffix") << "questions"
                               << "All files (*)"
                               << "questions-2027-01-01";
}

void FileChooserTest::proposedName()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, proposed);
    // The date is passed in, so the expected names hold on whatever day the test runs.
    QCOMPARE(proposedFileName(name, QDate(2027, 1, 1), filter), proposed);
}

void FileChooserTest::saveDialog_data()
{
    QTest::addColumn<bool>("withDocuments");

    QTest::newRow("home with a documents folder") << true;
    QTest::newRow("home without one") << false;
}

// In a home folder of the test's own, where the desktop's folders are named by no setting: the
// dialog starts in the documents folder where there is one, else in the home folder, and
// proposes a name that says what the file holds, with the date and the suffix of the file type,
// which follows the type chosen.
void FileChooserTest::saveDialog()
{
    QFETCH(bool, withDocuments);

    TestFolder folder;
    QList<std::pair<const char *, QByteArray>> saved;
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        saved.append({variable, qgetenv(variable)});
    qputenv("HOME", QFile::encodeName(folder.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    // A failed check returns from the function at once, so the variables are restored by a guard.
    // A null value means the variable was unset, which differs from set but empty.
    const auto restore = qScopeGuard([&] {
        for (const auto &[variable, value] : saved) {
            if (value.isNull())
                qunsetenv(variable);
            else
                qputenv(variable, value);
        }
    });
    const QString documents = folder.filePath(QStringLiteral("Documents"));
    // Shows that the changed environment has taken effect, before the folder exists: Qt names the
    // path either way.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    if (withDocuments)
        QVERIFY(QDir().mkpath(documents));
    const QString start = withDocuments ? documents : folder.path();
    QCOMPARE(startFolder(), start);

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QString startedIn;
    QStringList proposed;
    // Has to be queued before fileToWrite, whose event loop then runs it while the dialog is open.
    QTimer::singleShot(0, this, [&] {
        auto *const dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // These are the object names inside Qt's own dialog; a native one would have no such
        // children.
        auto *const name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        startedIn = dialog->directory().absolutePath();
        proposed << name->text();
        auto *const types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        types->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which a user's choice would, so it
        // is emitted by hand.
        emit types->activated(1);
        proposed << name->text();
        // QFileDialog declares accept as protected, so it is called by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogs files(nullptr);
    QString chosenFilter;
    const QString chosen = files.fileToWrite(QStringLiteral("Export questions"),
                                             QStringLiteral("Question text (*.txt);;GIFT (*.gift)"),
                                             QStringLiteral("questions"), chosenFilter);
    QCOMPARE(startedIn, QDir(start).absolutePath());
    // The first entry is the proposal on opening, the second the one after index 1 was chosen:
    // only .txt turns into .gift.
    QCOMPARE(proposed, (QStringList{"questions-" + today + ".txt", "questions-" + today + ".gift"}));
    QCOMPARE(chosen, QDir(start).filePath("questions-" + today + ".gift"));
    QCOMPARE(chosenFilter, QStringLiteral("GIFT (*.gift)"));
}

QTEST_MAIN(FileChooserTest)
#include "FileChooserTest.moc"
