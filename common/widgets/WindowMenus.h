#pragma once

#include <QList>
#include <QSize>
#include <QString>

class Messages;
class QAction;
class QMenuBar;
class QWidget;

enum class WindowBorder { Sizable, Fixed };

// The area of `window` below its menu bar that holds the window's controls at the positions of
// the layout, as a window's client area does: the window is as large as the two together. With a
// fixed border neither can be resized.
QWidget *newClientArea(QWidget &window, QMenuBar &menuBar, QSize clientSize, WindowBorder border);

// The menu bar of a program: File with the program's `commands` and Quit (Ctrl+Q, closes the
// window as its close button does), Edit with `editCommands` where there are any, and Help with
// About, which tells the program's name and the suite's version.
void fillMenuBar(QMenuBar &menuBar, QWidget &window, const QList<QAction *> &commands, Messages &messages,
                 const QList<QAction *> &editCommands = {});

// Shift+F10 opens the context menu of the control that has the focus, as the Menu key does, and
// so the window's menu where the control has none of its own.
void openContextMenuFromKeyboard(QWidget &window);
