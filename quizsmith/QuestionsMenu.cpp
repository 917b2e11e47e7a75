#include "QuestionsMenu.h"

#include "EditorWindow.h"
#include "Controls.h"
#include "FileChooser.h"
#include "Messages.h"
#include "QuestionTransfer.h"
#include "UserFile.h"

#include <QAction>
#include <QDir>

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");

// A message box shows this many problems; the rest are counted.
constexpr qsizetype ShownProblems = 20;

TextForm FormOfFilter(const QString &filter)
{
    return filter == GiftFilter ? TextForm::Gift : TextForm::Text;
}

QString Listed(const QStringList &lines)
{
    QString text = lines.mid(0, ShownProblems).join(QLatin1Char('\n'));
    if (lines.size() > ShownProblems)
        text += QStringLiteral("\n\u2026 and %1 more.").arg(lines.size() - ShownProblems);
    return text;
}

} // namespace

QuestionsMenu::QuestionsMenu(EditorWindow &window, const QString &dataFolder, Messages &messages, FileChooser &files)
    : QObject(&window)
    , Window(window)
    , DataFolder(dataFolder)
    , Messenger(messages)
    , Files(files)
{
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(NewAction(window, QStringLiteral("ImportQuestions"), QStringLiteral("Import questions\u2026"),
                      QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &QuestionsMenu::ImportQuestionsClick);
    connect(NewAction(window, QStringLiteral("ExportQuestions"), QStringLiteral("Export questions\u2026"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            &QAction::triggered, this, &QuestionsMenu::ExportQuestionsClick);
}

void QuestionsMenu::ImportQuestionsClick()
{
    QString filter;
    const QString path = Files.FileToRead(QStringLiteral("Import questions"), TextFilter + QStringLiteral(";;") + GiftFilter,
                                          filter);
    if (path.isEmpty())
        return;
    BankText::ReadResult read;
    try {
        read = ReadQuestions(ReadInputFile(path), FormOfFilter(filter));
    } catch (const UserFileError &error) {
        Messenger.Inform(ErrorText(error));
        return;
    }
    const QString name = QDir::toNativeSeparators(path);
    if (read.HasErrors()) {
        Messenger.Inform(QStringLiteral("Nothing was imported, because %1 has these problems:\n\n%2")
                             .arg(name, Listed(ProblemLines(path, read, BankText::ProblemKind::Error))));
        return;
    }
    const QStringList unsupported = ProblemLines(path, read, BankText::ProblemKind::Unsupported);
    if (!unsupported.isEmpty()
        && !Messenger.Ask(QStringLiteral("%1 holds questions of a kind the bank cannot hold:\n\n%2\n\nImport the other "
                                         "%3 questions without them?")
                              .arg(name, Listed(unsupported))
                              .arg(read.Questions.size())))
        return;
    if (!Window.CanAppend(read.Questions.size())) {
        Messenger.Inform(QStringLiteral("Nothing was imported: the bank cannot take %1 more questions. It holds at "
                                        "most %2, and one that could not be read on opening takes none.")
                             .arg(read.Questions.size())
                             .arg(ExamData::MaxQuestionCount));
        return;
    }
    Window.AppendQuestions(read.Questions);
}

void QuestionsMenu::ExportQuestionsClick()
{
    QString filter;
    const QString path = Files.FileToWrite(QStringLiteral("Export questions"),
                                           TextFilter + QStringLiteral(";;") + GiftFilter, filter);
    if (path.isEmpty())
        return;
    try {
        WriteOutputFile(path, WriteQuestions(Window.Bank().Questions(), FormOfFilter(filter)), DataFolder);
    } catch (const UserFileError &error) {
        Messenger.Inform(ErrorText(error));
    }
}
