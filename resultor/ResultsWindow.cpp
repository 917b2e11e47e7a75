#include "ResultsWindow.h"

#include "ClassicFont.h"
#include "ComputedListModel.h"
#include "DataFileError.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TimeText.h"
#include "Twips.h"
#include "WrongTallyModel.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>

#include <new>
#include <utility>

using ExamData::TestRecord;

namespace {

struct StatsLabelLayout {
    int Left, Top, Width, Height;
    const char *Caption;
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

QString Text(const std::string &utf8) { return QString::fromStdString(utf8); }

QString WrongQuestionsText(const std::vector<std::int16_t> &positions)
{
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(positions.size()));
    for (const std::int16_t position : positions)
        numbers.append(QString::number(position + 1));
    return QStringLiteral("Questions Wrong : ") + numbers.join(QStringLiteral(", "));
}

} // namespace

ResultsWindow::ResultsWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , DataFolder(QFile::encodeName(dataFolder).toStdString())
    , UserMessages(messages)
    , DeleteRecord(new QPushButton(QStringLiteral("Delete Record"), this))
    , WrongList(new QListView(this))
    , EmployeeBox(new QComboBox(this))
    , EmployeeEntries(new ComputedListModel([this](int row) { return EmployeeEntryText(row); }, EmployeeBox))
    , WrongLines(new WrongTallyModel(WrongList))
    , Label(new QLabel(QStringLiteral("Questions Wrong"), this))
{
    SetupControls();
    connect(EmployeeBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::EmployeeBoxClick);
    connect(DeleteRecord, &QPushButton::clicked, this, &ResultsWindow::DeleteRecordClick);
    Load();
}

void ResultsWindow::SetupControls()
{
    setWindowTitle(QStringLiteral("Resultor"));
    setFont(ClassicFont());
    resize(Twips::Size(5655, 2865));

    DeleteRecord->setObjectName(QStringLiteral("DeleteRecord"));
    // Enter on the button presses it, as Space does.
    DeleteRecord->setAutoDefault(true);
    DeleteRecord->setGeometry(Twips::Rect(1560, 0, 1215, 255));

    WrongList->setObjectName(QStringLiteral("WrongList"));
    WrongList->setAccessibleName(QStringLiteral("Questions Wrong"));
    WrongList->setGeometry(Twips::Rect(4440, 240, 1215, 2595));
    WrongList->setModel(WrongLines);
    WrongList->setUniformItemSizes(true);
    WrongList->setSelectionMode(QAbstractItemView::SingleSelection);

    EmployeeBox->setObjectName(QStringLiteral("EmployeeBox"));
    EmployeeBox->setAccessibleName(QStringLiteral("Employee Number"));
    EmployeeBox->setGeometry(Twips::Rect(0, 0, 1575, 315));
    ShowEntries(*EmployeeBox, *EmployeeEntries);

    Label->setObjectName(QStringLiteral("Label"));
    Label->setGeometry(Twips::Rect(4410, 0, 1335, 255));
    Label->setBuddy(WrongList);

    for (int index = 0; index < int(EmployeeStatsLabel.size()); ++index) {
        const StatsLabelLayout &layout = StatsLabelLayouts[index];
        QLabel *const label = new QLabel(this);
        label->setObjectName(QStringLiteral("EmployeeStatsLabel%1").arg(index));
        label->setGeometry(Twips::Rect(layout.Left, layout.Top, layout.Width, layout.Height));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        EmployeeStatsLabel[index] = label;
        SetStatsCaption(index, QString::fromLatin1(layout.Caption));
    }
    EmployeeStatsLabel[WrappingStatsLabel]->setWordWrap(true);

    setTabOrder(DeleteRecord, WrongList);
    setTabOrder(WrongList, EmployeeBox);
    DeleteRecord->setFocus();
}

void ResultsWindow::Load()
{
    ReadQuestionCount();
    ReadRecords();
}

void ResultsWindow::EmployeeBoxClick()
{
    const int index = EmployeeBox->currentIndex();
    if (index < 0 || index >= RecordCount)
        return;
    const TestRecord &record = TestRecords[index];
    SetStatsCaption(0, QStringLiteral("Employee Number : ") + QString::number(record.EmployeeNumber));
    SetStatsCaption(1, QStringLiteral("Employee Name : ") + Text(record.LastName) + QStringLiteral(", ")
                           + Text(record.FirstName));
    SetStatsCaption(2, QStringLiteral("Finish Time : ") + Text(record.FinishDate));
    SetStatsCaption(3, QStringLiteral("Total Time : ") + MinutesSecondsText(record.TotalTime));
    SetStatsCaption(4, QStringLiteral("Number Questions Wrong : ") + QString::number(record.WrongCount()));
    SetStatsCaption(5, WrongQuestionsText(record.WrongQuestions));
}

void ResultsWindow::DeleteRecordClick()
{
    if (!UserMessages.Ask(QStringLiteral("Are you sure you want to delete this record?")))
        return;
    const int position = EmployeeBox->currentIndex();
    EmptyLists();
    // With no entry selected there is no record to remove; the file is read anew instead, so
    // that records stored since the lists were filled appear.
    if (position < 0 || position >= RecordCount)
        ReadRecords();
    else
        RemoveRecord(position);
}

void ResultsWindow::ReadQuestionCount()
{
    try {
        QuestionCount = ExamData::QuestionBankFile::ReadQuestionCount(DataFolder);
    } catch (const ExamData::DataFileError &error) {
        QuestionCount = 0;
        ShowError(error);
    } catch (const std::bad_alloc &) {
        QuestionCount = 0;
        ShowError(ExamData::OutOfMemoryError(DataFolder, ExamData::QuestionBankFile::FileName));
    }
}

// Shows the records of teststaken.dat; an absent or unreadable file leaves both lists empty.
void ResultsWindow::ReadRecords()
{
    try {
        auto records = ExamData::ResultsFile::LoadTestRecords(DataFolder);
        if (records)
            ShowRecords(std::move(*records));
        else
            SetRecords({});
    } catch (const ExamData::DataFileError &error) {
        SetRecords({});
        ShowError(error);
    } catch (const std::bad_alloc &) {
        SetRecords({});
        ShowError(ExamData::OutOfMemoryError(DataFolder, ExamData::ResultsFile::FileName));
    }
}

void ResultsWindow::RemoveRecord(int position)
{
    TestRecord expected = TestRecords[position];
    expected.TotalTime = StoredTotalTimes[position];
    try {
        using ExamData::ResultsFile::RemoveOutcome;
        auto result = ExamData::ResultsFile::RemoveTestRecord(DataFolder, position, expected);
        switch (result.Outcome) {
        case RemoveOutcome::FileAbsent:
            SetRecords({});
            break;
        case RemoveOutcome::Removed:
            // After the only record is gone the lists stay empty and the labels keep its details.
            if (result.Records.empty())
                SetRecords({});
            else
                ShowRecords(std::move(result.Records));
            break;
        case RemoveOutcome::RecordMoved:
            UserMessages.Inform(QStringLiteral("This record was not deleted, because another program has "
                                               "changed the results meanwhile. The lists now show the "
                                               "results as they are."));
            ShowRecords(std::move(result.Records));
            break;
        }
    } catch (const ExamData::DamagedFileError &error) {
        SetRecords({});
        ShowError(error);
    } catch (const ExamData::DataFileError &error) {
        ShowError(error);
        ReadRecords();
    } catch (const std::bad_alloc &) {
        ShowError(ExamData::OutOfMemoryError(DataFolder, ExamData::ResultsFile::FileName));
        ReadRecords();
    }
}

// Takes over the records as the file holds them, fills both lists and selects the first entry,
// which shows its details.
void ResultsWindow::ShowRecords(std::vector<TestRecord> stored)
{
    SetRecords(std::move(stored));
    FillEmployeeBox();
    FillWrongList();
    if (EmployeeBox->count() > 0)
        EmployeeBox->setCurrentIndex(0);
}

// The window state of these records; the lists are left as they are.
void ResultsWindow::SetRecords(std::vector<TestRecord> stored)
{
    TestRecords = std::move(stored);
    StoredTotalTimes.clear();
    StoredTotalTimes.reserve(TestRecords.size());
    for (TestRecord &record : TestRecords) {
        StoredTotalTimes.push_back(record.TotalTime);
        record.TotalTime /= 1000;
    }
    RecordCount = static_cast<std::int16_t>(TestRecords.size());
}

void ResultsWindow::EmptyLists()
{
    const QSignalBlocker blocker(EmployeeBox);
    EmployeeEntries->SetRowCount(0);
    WrongLines->SetTally({});
}

// One entry per record: its employee number.
void ResultsWindow::FillEmployeeBox()
{
    const QSignalBlocker blocker(EmployeeBox);
    EmployeeEntries->SetRowCount(RecordCount);
    // Filling selects the first entry by itself; selecting is left to the caller, so that it
    // raises the click as it does for the user.
    EmployeeBox->setCurrentIndex(-1);
}

void ResultsWindow::FillWrongList()
{
    WrongLines->SetTally(BuildWrongTally());
}

// How many records answered each question of the bank wrongly. A position the bank does not
// have (it was shortened since, or the record is odd) is not counted.
std::vector<int> ResultsWindow::BuildWrongTally() const
{
    std::vector<int> tally(QuestionCount > 0 ? QuestionCount : 0, 0);
    for (const TestRecord &record : TestRecords) {
        for (const std::int16_t position : record.WrongQuestions) {
            if (position >= 0 && position < QuestionCount)
                ++tally[position];
        }
    }
    return tally;
}

// The box is filled after the records it stands for; a row without its record shows nothing
// rather than reading past the records.
QString ResultsWindow::EmployeeEntryText(int row) const
{
    if (row < 0 || row >= static_cast<int>(TestRecords.size()))
        return {};
    return QString::number(TestRecords[static_cast<std::size_t>(row)].EmployeeNumber);
}

void ResultsWindow::SetStatsCaption(int index, const QString &caption)
{
    QLabel *const label = EmployeeStatsLabel[index];
    label->setText(caption);
    if (index != WrappingStatsLabel)
        label->adjustSize();
}

void ResultsWindow::ShowError(const std::exception &error)
{
    UserMessages.Inform(QString::fromStdString(error.what()));
}
