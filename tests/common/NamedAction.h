#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QTest>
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
