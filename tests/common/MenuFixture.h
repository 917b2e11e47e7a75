#pragma once

#include "FakeFiles.h"
#include "FakeMessages.h"
#include "NamedAction.h"
#include "TestFolder.h"

#include <QAction>
#include <QString>

#include <functional>

// One test's window of a program with a menu, over a data folder of its own whose files `fill`
// writes before the window opens on them, with message boxes and file choices the test drives.
// The program's fixture adds its menu, and the fakes of any other dialog it asks through.
template <typename Window> class MenuFixture {
public:
    using Fill = std::function<void(const TestFolder &folder)>;

    explicit MenuFixture(const Fill &fill)
        : window(filled(folder, fill), messages)
    {
    }

    QAction *action(const QString &name) const { return namedAction(window, name); }

    TestFolder folder;
    FakeMessages messages;
    FakeFiles files;
    Window window;

private:
    static ExamData::DataFolderPath filled(const TestFolder &folder, const Fill &fill)
    {
        fill(folder);
        return folder.dataFolder();
    }
};
