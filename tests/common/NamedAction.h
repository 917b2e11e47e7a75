#pragma once

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

// The window's action of that object name, or none.
inline QAction *namedAction(const QWidget &window, const QString &name)
{
    for (QAction *const action : window.actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// A right click on the window offers the action of that object name, with its text and its
// shortcut shown.
inline void verifyContextAction(const QWidget &window, const QString &name, const QString &text,
                                const QKeySequence &shortcut)
{
    QCOMPARE(window.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QAction *const action = namedAction(window, name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isShortcutVisibleInContextMenu());
}

// The window's menu bar: File offers `commands` (by object name, in order), a separator and Quit;
// Help offers About, which tells the program's name and version; Quit closes the window.
inline void verifyMenuBar(QWidget &window, const QStringList &commands, const QStringList &informed)
{
    const auto *const menuBar = window.findChild<QMenuBar *>(QStringLiteral("MenuBar"));
    QVERIFY(menuBar != nullptr);
    const auto *const file = menuBar->findChild<QMenu *>(QStringLiteral("FileMenu"));
    const auto *const help = menuBar->findChild<QMenu *>(QStringLiteral("HelpMenu"));
    QVERIFY(file != nullptr && help != nullptr);
    QStringList fileEntries;
    for (const QAction *const action : file->actions())
        fileEntries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    const QStringList expected = commands + QStringList{QStringLiteral("-"), QStringLiteral("Quit")};
    QCOMPARE(fileEntries, expected);
    QCOMPARE(file->actions().last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(help->actions().size(), 1);
    QVERIFY(menuBar->sizeHint().height() > 0);
    help->actions().first()->trigger();
    QCOMPARE(informed.size(), 1);
    QVERIFY2(informed.first().startsWith(window.windowTitle() + QLatin1Char(' ')),
             qPrintable(informed.first()));
    QVERIFY2(informed.first().contains(QRegularExpression(QStringLiteral("^\\w+ \\d+\\.\\d+"))),
             qPrintable(informed.first()));
}

// The controls stand in the client area right below the menu bar, which has the layout's size.
inline void verifyClientArea(QWidget &window, QSize clientSize)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto *const menuBar = window.findChild<QMenuBar *>(QStringLiteral("MenuBar"));
    const auto *const clientArea = window.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QVERIFY(menuBar != nullptr && clientArea != nullptr);
    QCOMPARE(clientArea->geometry(), QRect(QPoint(0, menuBar->height()), clientSize));
    QCOMPARE(window.size(), QSize(clientSize.width(), clientSize.height() + menuBar->height()));
}

// Shift+F10 on the control with the focus opens the window's context menu, with the action of
// that object name.
inline void verifyKeyboardContextMenu(QWidget &window, QWidget &focused, const QString &name)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    focused.setFocus();
    QStringList offered;
    // The menu runs its own event loop; it is read and closed from inside it.
    QTimer::singleShot(0, &window, [&offered] {
        if (auto *const menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *const action : menu->actions())
                offered << action->objectName();
            menu->close();
        }
    });
    QTest::keyClick(&focused, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY2(offered.contains(name), qPrintable(offered.join(QLatin1Char(','))));
}

// Ctrl+Q closes the window as its close button does.
inline void verifyQuitKey(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
}
