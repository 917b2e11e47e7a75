#include "EditorWindow.h"
#include "Messages.h"
#include "ProgramIdentity.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    IdentifyProgram(QStringLiteral("Quizsmith"), QStringLiteral("exam-suite-quizsmith"));
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    EditorWindow window(QCoreApplication::applicationDirPath(), messages);
    messages.BelongTo(window);
    window.show();
    return application.exec();
}
