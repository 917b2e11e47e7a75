/*
 * Puts an import and an export command on the editor window and carries them out. An import asks
 * for a file, parses it, and then has to pass three gates in order: no errors, no refusal by the
 * window, and the user's consent where something would be left out. Only then do the questions
 * reach the window, so an early return leaves the bank as it was. An export writes the window's
 * bank, edits included, and reports either the failure or where the text went.
 */
#include "QuestionsMenu.h"

#include "CappedList.h"
#include "Controls.h"
#include "EditorWindow.h"
#include "Failures.h"
#include "FileChooser.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "QuestionTransfer.h"
#include "UserFile.h"
#include "WindowMenus.h"

#include <QAction>
#include <QDir>

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");
// Joined from the two constants above, which must stay ahead of it: objects at namespace scope in
// one file are initialized in order of definition. Qt's file dialogs take ";;" as the separator
// between filters.
const QString Filters = TextFilter + QStringLiteral(";;") + GiftFilter;

// A message box shows this many problems; the rest are counted.
constexpr qsizetype ShownProblems = 20;

// A name ending in ".gift" is GIFT whatever the filter; another name is read as the filter says.
TextForm formOfChoice(const QString &path, const QString &filter)
{
    // "q.txt" under the GIFT filter is read as GIFT, since that filter admits .txt too; under the
    // other filter it is Text.
    return formOfFile(path, filter == GiftFilter ? TextForm::Gift : TextForm::Text);
}

QString listed(const QStringList &lines)
{
    return cappedList(lines, ShownProblems, QStringLiteral("\n"), QStringLiteral("\n\u2026 and %1 more."));
}

} // namespace

// The window is the QObject parent and deletes this object along with itself; `messages` and
// `files` are held by reference and must outlive it.
QuestionsMenu::QuestionsMenu(EditorWindow &window, const ExamData::DataFolderPath &dataFolder,
                             Messages &messages, FileChooser &files)
    : QObject(&window)
    , m_window(window)
    , m_dataFolder(dataFolder)
    , m_messages(messages)
    , m_files(files)
{
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *const import =
        newAction(window, QStringLiteral("ImportQuestions"), QStringLiteral("Import questions\u2026"),
                  QKeySequence(Qt::CTRL | Qt::Key_I));
    // `export` is a C++ keyword, hence the longer name.
    QAction *const exportAction =
        newAction(window, QStringLiteral("ExportQuestions"), QStringLiteral("Export questions\u2026"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(import, &QAction::triggered, this, &QuestionsMenu::importQuestions);
    connect(exportAction, &QAction::triggered, this, &QuestionsMenu::exportQuestions);
    fillMenuBar(*window.menuBar(), window, {import, exportAction}, messages);
    openContextMenuFromKeyboard(window);
}

void QuestionsMenu::importQuestions()
{
    QString filter;
    const QString path = m_files.fileToRead(QStringLiteral("Import questions"), Filters, filter);
    if (path.isEmpty())
        return;
    // Declared outside the callable that fills it in, so the result is still there once
    // failureText() returns.
    QuestionImport found;
    if (const std::optional<QString> failure =
            failureText(m_dataFolder, ExamData::QuestionBankFile::FileName,
                        [&] { found = readImport(path, formOfChoice(path, filter)); })) {
        m_messages.inform(*failure);
        return;
    }
    const BankText::ReadResult &read = found.read;
    const QString name = QDir::toNativeSeparators(path);
    if (!found.errors.isEmpty()) {
        // Both values go into one arg() call, so a "%2" inside the file name is not taken for a
        // place to fill.
        m_messages.inform(QStringLiteral("Nothing was imported, because %1 has these problems:\n\n%2")
                              .arg(name, listed(found.errors)));
        return;
    }
    // A file with no question the bank can take, or more than it has room for, gives nothing to
    // agree to.
    if (const std::optional<QString> refusal = m_window.importRefusal(read.questions.size(), name)) {
        const QString text = QStringLiteral("Nothing was imported: %1.").arg(*refusal);
        // When the file held nothing but unsupported questions, they are listed to explain the
        // refusal; when usable questions were found, the refusal stands alone.
        const bool noneFound = read.questions.empty() && !found.unsupported.isEmpty();
        m_messages.inform(noneFound ? text + QStringLiteral("\n\n") + listed(found.unsupported) : text);
        return;
    }
    if (!mayImport(name, found))
        return;
    m_window.appendQuestions(read.questions);
}

// Questions of other kinds are left out, and what the bank has no place for, only when the user
// agrees.
bool QuestionsMenu::mayImport(const QString &name, const QuestionImport &found)
{
    const BankText::ReadResult &read = found.read;
    const QStringList &unsupported = found.unsupported;
    if (unsupported.isEmpty() && read.dropped.empty())
        return true;
    QStringList paragraphs;
    if (!unsupported.isEmpty())
        paragraphs << QStringLiteral(
                          "%1 holds questions of a kind the bank cannot hold; they are left out:\n\n%2")
                          .arg(name, listed(unsupported));
    // With unsupported questions the paragraph before has already named the file, so this one says
    // "the file" instead.
    if (!read.dropped.empty())
        paragraphs << QStringLiteral("The bank has no place for some of what %1 holds: %2.")
                          .arg(unsupported.isEmpty() ? name : QStringLiteral("the file"), droppedText(read));
    paragraphs << QStringLiteral("Import %1?")
                      .arg(counted(static_cast<qsizetype>(read.questions.size()), "question"));
    return m_messages.ask(paragraphs.join(QStringLiteral("\n\n")));
}

void QuestionsMenu::exportQuestions()
{
    QString filter;
    const QString path =
        m_files.fileToWrite(QStringLiteral("Export questions"), Filters, QStringLiteral("questions"), filter);
    if (path.isEmpty())
        return;
    // The leading :: picks the free function; the plain name would find this member, which takes
    // no arguments.
    if (const std::optional<QString> failure =
            failureText(m_dataFolder, ExamData::QuestionBankFile::FileName, [&] {
                ::exportQuestions(m_window.bank().questions(), path, formOfChoice(path, filter),
                                  m_dataFolder);
            })) {
        m_messages.inform(*failure);
        return;
    }
    m_messages.inform(writtenText(path));
}
