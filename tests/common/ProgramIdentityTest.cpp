/*
 * Reads each program's desktop entry as an INI file, compares it with the expected window class
 * and icon, then passes the same pair to identifyProgram and reads it back from Qt's
 * application-wide state. That state outlives a test, so both tests call identifyProgram before
 * looking at icons or windows. The message box test shows a window and inspects the modal box from
 * a timer while the box is open.
 */
#include "ProgramIdentity.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

// What the programs tell the desktop must match their menu entries, or taskbars show no icon; and
// their message boxes belong to their windows.
class ProgramIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void matchesMenuEntry_data();
    void matchesMenuEntry();
    void messageBoxBelongsToWindow();
};

void ProgramIdentityTest::matchesMenuEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry");

    QTest::newRow("Questionnaire") << "Questionnaire"
                                   << "exam-suite-questionnaire";
    QTest::newRow("Resultor") << "Resultor"
                              << "exam-suite-resultor";
    QTest::newRow("Quizsmith") << "Quizsmith"
                               << "exam-suite-quizsmith";
}

void ProgramIdentityTest::matchesMenuEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, entry);

    QSettings desktopEntry(QStringLiteral(DESKTOP_ENTRIES "/%1.desktop").arg(entry), QSettings::IniFormat);
    desktopEntry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktopEntry.value("StartupWMClass").toString(), name);
    QCOMPARE(desktopEntry.value("Icon").toString(), entry);

    identifyProgram(name, entry);
    QCOMPARE(QCoreApplication::applicationName(), name);
    QCOMPARE(QGuiApplication::desktopFileName(), entry);
    QVERIFY(QFile::exists(programIconPath(entry)));
    // Rendering to an image is what proves the icon can be drawn: a file that exists may still
    // give no picture. The pixel at 24,24 is the middle of the 48 by 48 image and must not be
    // fully transparent.
    const QImage icon = QApplication::windowIcon().pixmap(48, 48).toImage();
    QVERIFY2(!icon.isNull(), "the SVG icon engine is missing");
    QVERIFY(icon.pixelColor(24, 24).alpha() > 0);
}

void ProgramIdentityTest::messageBoxBelongsToWindow()
{
    identifyProgram(QStringLiteral("Resultor"), QStringLiteral("exam-suite-resultor"));
    QWidget window;
    window.setFont(QFont(QStringLiteral("Liberation Serif"), 13));
    window.setGeometry(300, 200, 500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    messages.belongTo(window);

    QRect shownAt;
    QFont shownIn;
    qint64 iconKey = 0;
    // Must be queued before inform, which holds this method until the box closes. The values are
    // copied out while the box exists, and accept then lets inform return.
    QTimer::singleShot(0, [&] {
        auto *const box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownAt = box->frameGeometry();
        shownIn = box->font();
        iconKey = box->windowIcon().cacheKey();
        box->accept();
    });
    messages.inform(QStringLiteral("A message"));

    // Manhattan length adds both axes, so one pixel of rounding in x and one in y still pass.
    QVERIFY2((shownAt.center() - window.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box at %1,%2").arg(shownAt.center().x()).arg(shownAt.center().y())));
    QCOMPARE(shownIn, window.font());
    QCOMPARE(iconKey, window.windowIcon().cacheKey());
}

QTEST_MAIN(ProgramIdentityTest)
#include "ProgramIdentityTest.moc"
