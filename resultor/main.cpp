#include "DataFolder.h"
#include "Messages.h"
#include "ResultsWindow.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    ResultsWindow window(DataFolder::OfThisProgram(messages), messages);
    window.show();
    return app.exec();
}
