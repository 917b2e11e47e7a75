#include "ExamWindow.h"
#include "Messages.h"
#include "SystemClock.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(QCoreApplication::applicationDirPath(), clock, messages);
    window.show();
    return application.exec();
}
