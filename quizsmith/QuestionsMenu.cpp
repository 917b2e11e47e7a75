#include "QuestionsMenu.h"

#include "CappedList.h"
#include "Controls.h"
#include "DataFolder.h"
#include "EditorWindow.h"
#include "Failures.h"
#include "FileChooser.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "QuestionTransfer.h"

#include <QAction>
#include <QDir>

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");

// A message box shows this many problems; the rest are counted.
constexpr qsizetype ShownProblems = 20;

TextForm formOfFilter(const QString &filter)
{
    return filter == GiftFilter ? TextForm::Gift : TextForm::Text;
}

QString listed(const QStringList &lines)
{
    return cappedList(lines, ShownProblems, QStringLiteral("\n"), QStringLiteral("\n\u2026 and %1 more."));
}

} // namespace

QuestionsMenu::QuestionsMenu(EditorWindow &window, const QString &dataFolder, Messages &messages,
                             FileChooser &files)
    : QObject(&window)
    , m_window(window)
    , m_dataFolder(dataFolder)
    , m_messages(messages)
    , m_files(files)
{
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(newAction(window, QStringLiteral("ImportQuestions"), QStringLiteral("Import questions\u2026"),
                      QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &QuestionsMenu::importQuestions);
    connect(newAction(window, QStringLiteral("ExportQuestions"), QStringLiteral("Export questions\u2026"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            &QAction::triggered, this, &QuestionsMenu::exportQuestions);
}

void QuestionsMenu::importQuestions()
{
    QString filter;
    const QString path = m_files.fileToRead(QStringLiteral("Import questions"),
                                            TextFilter + QStringLiteral(";;") + GiftFilter, filter);
    if (path.isEmpty())
        return;
    QuestionImport found;
    if (const std::optional<QString> failure =
            failureText(DataFolder::nativePath(m_dataFolder), ExamData::QuestionBankFile::FileName,
                        [&] { found = readImport(path, formOfFilter(filter)); })) {
        m_messages.inform(*failure);
        return;
    }
    const BankText::ReadResult &read = found.read;
    const QString name = QDir::toNativeSeparators(path);
    if (!found.errors.isEmpty()) {
        m_messages.inform(QStringLiteral("Nothing was imported, because %1 has these problems:\n\n%2")
                              .arg(name, listed(found.errors)));
        return;
    }
    if (!found.unsupported.isEmpty()
        && !m_messages.ask(
            QStringLiteral("%1 holds questions of a kind the bank cannot hold:\n\n%2\n\nImport the other "
                           "%3 questions without them?")
                .arg(name, listed(found.unsupported))
                .arg(read.questions.size())))
        return;
    if (!m_window.canAppend(read.questions.size())) {
        m_messages.inform(
            QStringLiteral("Nothing was imported: the bank cannot take %1 more questions. It holds at "
                           "most %2, and one that could not be read on opening takes none.")
                .arg(read.questions.size())
                .arg(ExamData::MaxQuestionCount));
        return;
    }
    m_window.appendQuestions(read.questions);
}

void QuestionsMenu::exportQuestions()
{
    QString filter;
    const QString path = m_files.fileToWrite(QStringLiteral("Export questions"),
                                             TextFilter + QStringLiteral(";;") + GiftFilter, filter);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> failure =
            failureText(DataFolder::nativePath(m_dataFolder), ExamData::QuestionBankFile::FileName, [&] {
                ::exportQuestions(m_window.bank().questions(), path, formOfFilter(filter), m_dataFolder);
            }))
        m_messages.inform(*failure);
}
