/*
 * Shows the recorded test results one at a time, with a tally of wrong answers beside them, and
 * lets the user find or delete a record. The index in the employee box is also the position of the
 * record in m_book, and details, search and deletion all rely on that. Loading and deleting both
 * end in showChange, which refills the lists and selects the first entry. Selecting an entry, by
 * the user or by code, makes the box's signal call showSelectedRecord, so the lists are filled
 * with that signal blocked.
 */
#include "ResultsWindow.h"

#include "ClassicFont.h"
#include "ComputedListModel.h"
#include "Controls.h"
#include "FindDialog.h"
#include "Messages.h"
#include "TimeText.h"
#include "Twips.h"
#include "UniformListView.h"
#include "WindowMenus.h"
#include "WrongTally.h"
#include "WrongTallyModel.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

using ExamData::TestRecord;

namespace {

// The detail lines, EmployeeStatsLabel0 to 5, in their order.
enum DetailLine {
    // These values index DetailLineCaptions, m_detailLines and the list from detailCaptions, so a
    // new or moved line must change in all of them together.
    EmployeeNumberLine,
    NameLine,
    FinishDateLine,
    TotalTimeLine,
    WrongCountLine,
    WrongQuestionsLine
};

// What the detail lines show until a record is selected.
constexpr std::array<const char *, 6> DetailLineCaptions{
    "Employee Number", "Employee Name",          "Finish Date",
    "Total Time",      "Number Questions Wrong", "Questions Wrong :",
};

// The last line keeps its size and wraps; the others fit themselves to their captions.
constexpr int WrappingDetailLine = WrongQuestionsLine;

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// The six detail lines of a record, as the labels show them.
QStringList detailCaptions(const TestRecord &record)
{
    // The order must be that of DetailLine: showSelectedRecord picks captions by its values, and
    // deleteSelectedRecord takes the first three for its question.
    return {
        QStringLiteral("Employee Number : ") + QString::number(record.employeeNumber),
        QStringLiteral("Employee Name : ") + text(record.lastName) + QStringLiteral(", ")
            + text(record.firstName),
        QStringLiteral("Finish Time : ") + text(record.finishDate),
        QStringLiteral("Total Time : ") + minutesSecondsText(wholeSeconds(record.totalTime)),
        QStringLiteral("Number Questions Wrong : ") + QString::number(record.wrongCount()),
        QStringLiteral("Questions Wrong : ") + wrongQuestionNumbers(record.wrongQuestions),
    };
}

} // namespace

// C++ initialises members in the order the class declares them, and several here use earlier ones:
// the client area needs the menu bar, the controls need the client area, and each model needs its
// view. The declarations must keep that order.
ResultsWindow::ResultsWindow(const ExamData::DataFolderPath &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , m_messages(messages)
    , m_book(dataFolder)
    , m_menuBar(newControl<QMenuBar>(this, QStringLiteral("MenuBar")))
    , m_clientArea(newClientArea(*this, *m_menuBar, Twips::size(5655, 2865), WindowBorder::Sizable))
    , m_deleteRecord(newControl<QPushButton>(m_clientArea, QStringLiteral("DeleteRecord"),
                                             QStringLiteral("Delete Record")))
    , m_wrongList(newControl<UniformListView>(m_clientArea, QStringLiteral("WrongList")))
    , m_employeeBox(newControl<QComboBox>(m_clientArea, QStringLiteral("EmployeeBox")))
    , m_employeeEntries(
          new ComputedListModel([this](int row) { return employeeEntryText(row); }, m_employeeBox))
    , m_wrongLines(new WrongTallyModel(m_wrongList))
    , m_wrongListCaption(
          newControl<QLabel>(m_clientArea, QStringLiteral("Label"), QStringLiteral("Questions Wrong")))
    , m_detailLines(newControls<QLabel, 6>(m_clientArea, QStringLiteral("EmployeeStatsLabel")))
{
    setupControls();
    connect(m_employeeBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::showSelectedRecord);
    connect(m_deleteRecord, &QPushButton::clicked, this, &ResultsWindow::deleteSelectedRecord);
    // Loading comes after the connections, because the selection it makes must reach
    // showSelectedRecord for the first record's details to appear.
    load();
}

void ResultsWindow::setupControls()
{
    setWindowTitle(QStringLiteral("Resultor"));
    setFont(classicFont());

    // Enter on the button presses it, as Space does.
    m_deleteRecord->setAutoDefault(true);

    m_wrongList->setAccessibleName(QStringLiteral("Questions Wrong"));
    m_wrongList->setModel(m_wrongLines);
    m_wrongList->setSelectionMode(QAbstractItemView::SingleSelection);

    m_employeeBox->setAccessibleName(QStringLiteral("Employee Number"));
    showEntries(*m_employeeBox, *m_employeeEntries);

    m_wrongListCaption->setBuddy(m_wrongList);

    // Places come before captions: setDetailLine then resizes each label but the wrapping one to
    // its text, so for those labels only the position given here lasts.
    placeControls();
    for (int index = 0; index < int(m_detailLines.size()); ++index) {
        m_detailLines[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setDetailLine(index, QString::fromLatin1(DetailLineCaptions[index]));
    }
    m_detailLines[WrappingDetailLine]->setWordWrap(true);

    setTabOrder(m_deleteRecord, m_wrongList);
    setTabOrder(m_wrongList, m_employeeBox);
    m_deleteRecord->setFocus();
}

void ResultsWindow::placeControls()
{
    const std::pair<QWidget *, QRect> places[] = {
        {m_employeeBox, Twips::rect(0, 0, 1575, 315)},
        {m_deleteRecord, Twips::rect(1560, 0, 1215, 255)},
        {m_wrongListCaption, Twips::rect(4410, 0, 1335, 255)},
        {m_wrongList, Twips::rect(4440, 240, 1215, 2595)},
        {m_detailLines[EmployeeNumberLine], Twips::rect(0, 360, 1290, 195)},
        {m_detailLines[NameLine], Twips::rect(0, 720, 1155, 195)},
        {m_detailLines[FinishDateLine], Twips::rect(0, 1080, 795, 195)},
        {m_detailLines[TotalTimeLine], Twips::rect(0, 1440, 750, 195)},
        {m_detailLines[WrongCountLine], Twips::rect(0, 1800, 1830, 195)},
        {m_detailLines[WrongQuestionsLine], Twips::rect(0, 2160, 4440, 555)},
    };
    for (const auto &[control, place] : places)
        control->setGeometry(place);
}

void ResultsWindow::load()
{
    showChange(m_book.load());
}

void ResultsWindow::showSelectedRecord()
{
    // The index is -1 when nothing is selected; the detail lines then keep the text they have.
    const int index = m_employeeBox->currentIndex();
    if (index < 0 || index >= m_book.records().count())
        return;
    const QStringList captions = detailCaptions(m_book.records().at(index));
    for (int line = EmployeeNumberLine; line <= WrongQuestionsLine; ++line)
        setDetailLine(line, captions[line]);
}

void ResultsWindow::openFind()
{
    // The dialog is made on first use and kept, so its query is still there for later searches.
    // This window is its parent.
    if (m_findDialog == nullptr) {
        m_findDialog = new FindDialog(this);
        m_findDialog->setFont(font());
        connect(m_findDialog, &FindDialog::findRequested, this, &ResultsWindow::findResult);
    }
    m_findDialog->showForTyping();
}

void ResultsWindow::findResult(SearchDirection direction)
{
    // Without a dialog the query is empty and the method returns early, so the code below can use
    // m_findDialog without testing it again.
    const ResultQuery query(m_findDialog != nullptr ? m_findDialog->query() : QString());
    if (query.isEmpty()) {
        openFind();
        return;
    }
    // The leading :: is needed, as the member function of the same name would hide the free
    // function.
    const SearchOutcome outcome =
        ::findResult(m_book.records(), query, m_employeeBox->currentIndex(), direction);
    if (!outcome.found) {
        m_findDialog->showNote(
            QStringLiteral("No result matches \"%1\".").arg(m_findDialog->query().trimmed()));
        return;
    }
    // The change of index shows the record's details through the box's signal. If the match is
    // already selected no signal comes, and its details stay.
    m_employeeBox->setCurrentIndex(*outcome.found);
    m_findDialog->showNote(
        outcome.matches == 1
            ? QStringLiteral("The only result that matches.")
            : QStringLiteral("Result %1 of the %2 that match.").arg(outcome.ordinal).arg(outcome.matches));
}

void ResultsWindow::deleteSelectedRecord()
{
    const QString question = QStringLiteral("Are you sure you want to delete this record?");
    // Read before the lists are emptied, because the box loses its selection then. It is -1 when
    // nothing is selected, and the question is then asked without details.
    const int position = m_employeeBox->currentIndex();
    const bool selected = position >= 0 && position < m_book.records().count();
    // The box names whose result goes: its number, name and date, as the details show them.
    const bool confirmed =
        selected ? m_messages.askAbout(question, detailCaptions(m_book.records().at(position))
                                                     .mid(EmployeeNumberLine, FinishDateLine + 1)
                                                     .join(QLatin1Char('\n')))
                 : m_messages.ask(question);
    if (!confirmed)
        return;
    // The lists are emptied before the book changes, so no row stands for a record that is going.
    // If the change comes back not listed, they stay empty.
    emptyLists();
    showChange(m_book.remove(position));
}

// After the messages, fills both lists with the records the book holds and selects the first
// entry, which shows its details; or leaves the lists empty.
void ResultsWindow::showChange(const ResultsBook::Change &change)
{
    for (const QString &message : change.messages)
        m_messages.inform(message);
    if (!change.listed)
        return;
    fillEmployeeBox();
    fillWrongList();
    // fillEmployeeBox leaves the index at -1, so going to 0 is a real change and the box emits its
    // signal.
    if (m_employeeBox->count() > 0)
        m_employeeBox->setCurrentIndex(0);
}

void ResultsWindow::emptyLists()
{
    // Keeps the loss of the selection from calling showSelectedRecord while the list is being
    // emptied.
    const QSignalBlocker blocker(m_employeeBox);
    m_employeeEntries->setRowCount(0);
    m_wrongLines->setTally({});
}

// One entry per record: its employee number.
void ResultsWindow::fillEmployeeBox()
{
    // Blocks the signals for both the filling and the reset to -1, and ends with this method, so
    // the selection made afterwards in showChange is signalled.
    const QSignalBlocker blocker(m_employeeBox);
    m_employeeEntries->setRowCount(m_book.records().count());
    // Filling selects the first entry by itself; selecting is left to the caller, so that the
    // selection shows its record as a selection by the user does.
    m_employeeBox->setCurrentIndex(-1);
}

void ResultsWindow::fillWrongList()
{
    m_wrongLines->setTally(buildWrongTally(m_book.records(), m_book.bankQuestionCount()));
}

// The box is filled after the records it stands for; a row without its record shows nothing
// rather than reading past the records.
QString ResultsWindow::employeeEntryText(int row) const
{
    if (row < 0 || row >= m_book.records().count())
        return {};
    return QString::number(m_book.records().employeeNumber(row));
}

void ResultsWindow::setDetailLine(int index, const QString &caption)
{
    QLabel *const label = m_detailLines[index];
    label->setText(caption);
    // The wrapping line keeps its placed rectangle, so a long list of question numbers breaks into
    // rows instead of widening the label.
    if (index != WrappingDetailLine)
        label->adjustSize();
}
