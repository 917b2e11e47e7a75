#pragma once

#include <QAction>
#include <QString>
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
