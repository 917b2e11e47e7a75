#pragma once

#include "Messages.h"

#include <QString>

class QWidget;

// What the window benchmarks share: a message seam nobody answers, and waiting for a window to
// reach the screen.
namespace Bench {

// Counts the messages and answers every question with No. A benchmark that expects none can
// tell from count that something went wrong.
class QuietMessages : public Messages {
public:
    void inform(const QString &text) override;
    bool ask(const QString &text) override;

    int count = 0;
    QString last;
};

// Shows the window and returns once it has been painted. Throws after a few seconds without a
// paint.
void showUntilPainted(QWidget &window);

// Processes events until some part of the window has been painted again: what the user sees
// of a change made just before.
void waitUntilPainted(QWidget &window);

// The benchmarks draw offscreen unless told otherwise.
void useOffscreenByDefault();

} // namespace Bench
