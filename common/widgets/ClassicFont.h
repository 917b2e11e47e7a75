#pragma once

#include <QFont>

// The windows are laid out for MS Sans Serif, the classic dialog font (8 point for ordinary
// controls). Where it is missing, Liberation Sans, which has its metrics, stands in.
QFont classicFont(int pointSize = 8);
