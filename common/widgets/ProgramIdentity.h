#pragma once

#include <QString>

// Names the running program to the desktop as its menu entry does: the application name, which
// the window system takes as the window class (the entry's StartupWMClass), the entry's file
// name, and the entry's icon for every window of the program.
// `name` is the program's name ("Questionnaire"), `entry` its menu entry ("exam-suite-questionnaire").
void identifyProgram(const QString &name, const QString &entry);

// The icon of a menu entry, from the icons built into the programs.
QString programIconPath(const QString &entry);
