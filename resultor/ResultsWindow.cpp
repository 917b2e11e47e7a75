#include "ResultsWindow.h"

#include "ClassicFont.h"
#include "ComputedListModel.h"
#include "Controls.h"
#include "DataFileError.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TimeText.h"
#include "Twips.h"
#include "UniformListView.h"
#include "WrongTally.h"
#include "WrongTallyModel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <new>
#include <utility>

using ExamData::TestRecord;

namespace {

struct StatsLabelLayout {
    int left, top, width, height;
    const char *caption;
};

constexpr std::array<StatsLabelLayout, 6> StatsLabelLayouts{{
    {0, 360, 1290, 195, "Employee Number"},
    {0, 720, 1155, 195, "Employee Name"},
    {0, 1080, 795, 195, "Finish Date"},
    {0, 1440, 750, 195, "Total Time"},
    {0, 1800, 1830, 195, "Number Questions Wrong"},
    {0, 2160, 4440, 555, "Questions Wrong :"},
}};

// The last label keeps its size and wraps; the others fit themselves to their captions.
constexpr int WrappingStatsLabel = 5;

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

ResultsWindow::ResultsWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , m_dataFolder(QFile::encodeName(dataFolder).toStdString())
    , m_userMessages(messages)
    , m_deleteRecord(
          newControl<QPushButton>(this, QStringLiteral("DeleteRecord"), QStringLiteral("Delete Record")))
    , m_wrongList(newControl<UniformListView>(this, QStringLiteral("WrongList")))
    , m_employeeBox(newControl<QComboBox>(this, QStringLiteral("EmployeeBox")))
    , m_employeeEntries(
          new ComputedListModel([this](int row) { return employeeEntryText(row); }, m_employeeBox))
    , m_wrongLines(new WrongTallyModel(m_wrongList))
    , m_wrongListCaption(newControl<QLabel>(this, QStringLiteral("Label"), QStringLiteral("Questions Wrong")))
    , m_detailLines(newControls<QLabel, 6>(this, QStringLiteral("EmployeeStatsLabel")))
{
    setupControls();
    connect(m_employeeBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::showSelectedRecord);
    connect(m_deleteRecord, &QPushButton::clicked, this, &ResultsWindow::deleteSelectedRecord);
    load();
}

void ResultsWindow::setupControls()
{
    setWindowTitle(QStringLiteral("Resultor"));
    setFont(classicFont());
    resize(Twips::size(5655, 2865));

    // Enter on the button presses it, as Space does.
    m_deleteRecord->setAutoDefault(true);
    m_deleteRecord->setGeometry(Twips::rect(1560, 0, 1215, 255));

    m_wrongList->setAccessibleName(QStringLiteral("Questions Wrong"));
    m_wrongList->setGeometry(Twips::rect(4440, 240, 1215, 2595));
    m_wrongList->setModel(m_wrongLines);
    m_wrongList->setSelectionMode(QAbstractItemView::SingleSelection);

    m_employeeBox->setAccessibleName(QStringLiteral("Employee Number"));
    m_employeeBox->setGeometry(Twips::rect(0, 0, 1575, 315));
    showEntries(*m_employeeBox, *m_employeeEntries);

    m_wrongListCaption->setGeometry(Twips::rect(4410, 0, 1335, 255));
    m_wrongListCaption->setBuddy(m_wrongList);

    for (int index = 0; index < int(m_detailLines.size()); ++index) {
        const StatsLabelLayout &layout = StatsLabelLayouts[index];
        QLabel *const line = m_detailLines[index];
        line->setGeometry(Twips::rect(layout.left, layout.top, layout.width, layout.height));
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setStatsCaption(index, QString::fromLatin1(layout.caption));
    }
    m_detailLines[WrappingStatsLabel]->setWordWrap(true);

    setTabOrder(m_deleteRecord, m_wrongList);
    setTabOrder(m_wrongList, m_employeeBox);
    m_deleteRecord->setFocus();
}

void ResultsWindow::load()
{
    readQuestionCount();
    readRecords();
}

void ResultsWindow::showSelectedRecord()
{
    const int index = m_employeeBox->currentIndex();
    if (index < 0 || index >= m_testRecords.count())
        return;
    const TestRecord record = m_testRecords.at(index);
    setStatsCaption(0, QStringLiteral("Employee Number : ") + QString::number(record.employeeNumber));
    setStatsCaption(1, QStringLiteral("Employee Name : ") + text(record.lastName) + QStringLiteral(", ")
                           + text(record.firstName));
    setStatsCaption(2, QStringLiteral("Finish Time : ") + text(record.finishDate));
    setStatsCaption(3, QStringLiteral("Total Time : ") + minutesSecondsText(wholeSeconds(record.totalTime)));
    setStatsCaption(4, QStringLiteral("Number Questions Wrong : ") + QString::number(record.wrongCount()));
    setStatsCaption(5, QStringLiteral("Questions Wrong : ") + wrongQuestionNumbers(record.wrongQuestions));
}

void ResultsWindow::deleteSelectedRecord()
{
    if (!m_userMessages.ask(QStringLiteral("Are you sure you want to delete this record?")))
        return;
    const int position = m_employeeBox->currentIndex();
    emptyLists();
    // With no entry selected there is no record to remove; the file is read anew instead, so
    // that records stored since the lists were filled appear.
    if (position < 0 || position >= m_testRecords.count())
        readRecords();
    else
        removeRecord(position);
}

void ResultsWindow::readQuestionCount()
{
    try {
        m_bankQuestionCount = ExamData::QuestionBankFile::readQuestionCount(m_dataFolder);
    } catch (const ExamData::DataFileError &error) {
        m_bankQuestionCount = 0;
        showError(error);
    } catch (const std::bad_alloc &) {
        m_bankQuestionCount = 0;
        showError(ExamData::OutOfMemoryError(m_dataFolder, ExamData::QuestionBankFile::FileName));
    }
}

// Shows the records of teststaken.dat; an absent or unreadable file leaves both lists empty.
void ResultsWindow::readRecords()
{
    try {
        auto records = ExamData::ResultsFile::loadTestRecords(m_dataFolder);
        if (records)
            showRecords(std::move(*records));
        else
            m_testRecords = {};
    } catch (const ExamData::DataFileError &error) {
        m_testRecords = {};
        showError(error);
    } catch (const std::bad_alloc &) {
        m_testRecords = {};
        showError(ExamData::OutOfMemoryError(m_dataFolder, ExamData::ResultsFile::FileName));
    }
}

void ResultsWindow::removeRecord(int position)
{
    const TestRecord expected = m_testRecords.at(position);
    try {
        using ExamData::ResultsFile::RemoveOutcome;
        auto result = ExamData::ResultsFile::removeTestRecord(m_dataFolder, position, expected);
        switch (result.outcome) {
        case RemoveOutcome::FileAbsent:
            m_testRecords = {};
            break;
        case RemoveOutcome::Removed:
            // After the only record is gone the lists stay empty and the labels keep its details.
            if (result.records.empty())
                m_testRecords = {};
            else
                showRecords(std::move(result.records));
            break;
        case RemoveOutcome::RecordMoved:
            m_userMessages.inform(QStringLiteral("This record was not deleted, because another program has "
                                                 "changed the results meanwhile. The lists now show the "
                                                 "results as they are."));
            showRecords(std::move(result.records));
            break;
        }
    } catch (const ExamData::DamagedFileError &error) {
        m_testRecords = {};
        showError(error);
    } catch (const ExamData::DataFileError &error) {
        showError(error);
        readRecords();
    } catch (const std::bad_alloc &) {
        showError(ExamData::OutOfMemoryError(m_dataFolder, ExamData::ResultsFile::FileName));
        readRecords();
    }
}

// Takes over the records as the file holds them, fills both lists and selects the first entry,
// which shows its details.
void ResultsWindow::showRecords(ExamData::TestRecordList stored)
{
    m_testRecords = std::move(stored);
    fillEmployeeBox();
    fillWrongList();
    if (m_employeeBox->count() > 0)
        m_employeeBox->setCurrentIndex(0);
}

void ResultsWindow::emptyLists()
{
    const QSignalBlocker blocker(m_employeeBox);
    m_employeeEntries->setRowCount(0);
    m_wrongLines->setTally({});
}

// One entry per record: its employee number.
void ResultsWindow::fillEmployeeBox()
{
    const QSignalBlocker blocker(m_employeeBox);
    m_employeeEntries->setRowCount(m_testRecords.count());
    // Filling selects the first entry by itself; selecting is left to the caller, so that the
    // selection shows its record as a selection by the user does.
    m_employeeBox->setCurrentIndex(-1);
}

void ResultsWindow::fillWrongList()
{
    m_wrongLines->setTally(buildWrongTally(m_testRecords, m_bankQuestionCount));
}

// The box is filled after the records it stands for; a row without its record shows nothing
// rather than reading past the records.
QString ResultsWindow::employeeEntryText(int row) const
{
    if (row < 0 || row >= m_testRecords.count())
        return {};
    return QString::number(m_testRecords.employeeNumber(row));
}

void ResultsWindow::setStatsCaption(int index, const QString &caption)
{
    QLabel *const label = m_detailLines[index];
    label->setText(caption);
    if (index != WrappingStatsLabel)
        label->adjustSize();
}

void ResultsWindow::showError(const std::exception &error)
{
    m_userMessages.inform(errorText(error));
}
