#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>

// Every control of the three windows is made here: a child of its window, under the name by
// which the tests and the accessibility tools find it.
template <typename Control> Control *newControl(QWidget *parent, const QString &name)
{
    auto *const control = new Control(parent);
    control->setObjectName(name);
    return control;
}

template <typename Control> Control *newControl(QWidget *parent, const QString &name, const QString &caption)
{
    Control *const control = newControl<Control>(parent, name);
    control->setText(caption);
    return control;
}

// A numbered row of controls, named name0, name1, ...
template <typename Control, std::size_t Count>
std::array<Control *, Count> newControls(QWidget *parent, const QString &name)
{
    std::array<Control *, Count> controls{};
    for (std::size_t index = 0; index < Count; ++index)
        controls[index] = newControl<Control>(parent, name + QString::number(index));
    return controls;
}

// A command of the window, in its context menu and on its shortcut.
inline QAction *newAction(QWidget &window, const QString &name, const QString &text,
                          const QKeySequence &shortcut)
{
    auto *const action = new QAction(text, &window);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutVisibleInContextMenu(true);
    window.addAction(action);
    return action;
}
