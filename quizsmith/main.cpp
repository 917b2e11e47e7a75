#include "EditorWindow.h"
#include "Messages.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    EditorWindow window(QCoreApplication::applicationDirPath(), messages);
    window.show();
    return application.exec();
}
