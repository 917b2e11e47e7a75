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

} // namespace

ResultsWindow::ResultsWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , DataFolder(QFile::encodeName(dataFolder).toStdString())
    , UserMessages(messages)
    , DeleteRecord(NewControl<QPushButton>(this, QStringLiteral("DeleteRecord"), QStringLiteral("Delete Record")))
    , WrongList(NewControl<UniformListView>(this, QStringLiteral("WrongList")))
    , EmployeeBox(NewControl<QComboBox>(this, QStringLiteral("EmployeeBox")))
    , EmployeeEntries(new ComputedListModel([this](int row) { return EmployeeEntryText(row); }, EmployeeBox))
    , WrongLines(new WrongTallyModel(WrongList))
    , WrongListCaption(NewControl<QLabel>(this, QStringLiteral("Label"), QStringLiteral("Questions Wrong")))
    , DetailLines(NewControls<QLabel, 6>(this, QStringLiteral("EmployeeStatsLabel")))
{
    SetupControls();
    connect(EmployeeBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::ShowSelectedRecord);
    connect(DeleteRecord, &QPushButton::clicked, this, &ResultsWindow::DeleteSelectedRecord);
    Load();
}

void ResultsWindow::SetupControls()
{
    setWindowTitle(QStringLiteral("Resultor"));
    setFont(ClassicFont());
    resize(Twips::Size(5655, 2865));

    // Enter on the button presses it, as Space does.
    DeleteRecord->setAutoDefault(true);
    DeleteRecord->setGeometry(Twips::Rect(1560, 0, 1215, 255));

    WrongList->setAccessibleName(QStringLiteral("Questions Wrong"));
    WrongList->setGeometry(Twips::Rect(4440, 240, 1215, 2595));
    WrongList->setModel(WrongLines);
    WrongList->setSelectionMode(QAbstractItemView::SingleSelection);

    EmployeeBox->setAccessibleName(QStringLiteral("Employee Number"));
    EmployeeBox->setGeometry(Twips::Rect(0, 0, 1575, 315));
    ShowEntries(*EmployeeBox, *EmployeeEntries);

    WrongListCaption->setGeometry(Twips::Rect(4410, 0, 1335, 255));
    WrongListCaption->setBuddy(WrongList);

    for (int index = 0; index < int(DetailLines.size()); ++index) {
        const StatsLabelLayout &layout = StatsLabelLayouts[index];
        QLabel *const line = DetailLines[index];
        line->setGeometry(Twips::Rect(layout.Left, layout.Top, layout.Width, layout.Height));
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetStatsCaption(index, QString::fromLatin1(layout.Caption));
    }
    DetailLines[WrappingStatsLabel]->setWordWrap(true);

    setTabOrder(DeleteRecord, WrongList);
    setTabOrder(WrongList, EmployeeBox);
    DeleteRecord->setFocus();
}

void ResultsWindow::Load()
{
    ReadQuestionCount();
    ReadRecords();
}

void ResultsWindow::ShowSelectedRecord()
{
    const int index = EmployeeBox->currentIndex();
    if (index < 0 || index >= TestRecords.Count())
        return;
    const TestRecord record = TestRecords.At(index);
    SetStatsCaption(0, QStringLiteral("Employee Number : ") + QString::number(record.EmployeeNumber));
    SetStatsCaption(1, QStringLiteral("Employee Name : ") + Text(record.LastName) + QStringLiteral(", ")
                           + Text(record.FirstName));
    SetStatsCaption(2, QStringLiteral("Finish Time : ") + Text(record.FinishDate));
    SetStatsCaption(3, QStringLiteral("Total Time : ") + MinutesSecondsText(WholeSeconds(record.TotalTime)));
    SetStatsCaption(4, QStringLiteral("Number Questions Wrong : ") + QString::number(record.WrongCount()));
    SetStatsCaption(5, QStringLiteral("Questions Wrong : ") + WrongQuestionNumbers(record.WrongQuestions));
}

void ResultsWindow::DeleteSelectedRecord()
{
    if (!UserMessages.Ask(QStringLiteral("Are you sure you want to delete this record?")))
        return;
    const int position = EmployeeBox->currentIndex();
    EmptyLists();
    // With no entry selected there is no record to remove; the file is read anew instead, so
    // that records stored since the lists were filled appear.
    if (position < 0 || position >= TestRecords.Count())
        ReadRecords();
    else
        RemoveRecord(position);
}

void ResultsWindow::ReadQuestionCount()
{
    try {
        BankQuestionCount = ExamData::QuestionBankFile::ReadQuestionCount(DataFolder);
    } catch (const ExamData::DataFileError &error) {
        BankQuestionCount = 0;
        ShowError(error);
    } catch (const std::bad_alloc &) {
        BankQuestionCount = 0;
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
            TestRecords = {};
    } catch (const ExamData::DataFileError &error) {
        TestRecords = {};
        ShowError(error);
    } catch (const std::bad_alloc &) {
        TestRecords = {};
        ShowError(ExamData::OutOfMemoryError(DataFolder, ExamData::ResultsFile::FileName));
    }
}

void ResultsWindow::RemoveRecord(int position)
{
    const TestRecord expected = TestRecords.At(position);
    try {
        using ExamData::ResultsFile::RemoveOutcome;
        auto result = ExamData::ResultsFile::RemoveTestRecord(DataFolder, position, expected);
        switch (result.Outcome) {
        case RemoveOutcome::FileAbsent:
            TestRecords = {};
            break;
        case RemoveOutcome::Removed:
            // After the only record is gone the lists stay empty and the labels keep its details.
            if (result.Records.Empty())
                TestRecords = {};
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
        TestRecords = {};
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
void ResultsWindow::ShowRecords(ExamData::TestRecordList stored)
{
    TestRecords = std::move(stored);
    FillEmployeeBox();
    FillWrongList();
    if (EmployeeBox->count() > 0)
        EmployeeBox->setCurrentIndex(0);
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
    EmployeeEntries->SetRowCount(TestRecords.Count());
    // Filling selects the first entry by itself; selecting is left to the caller, so that the
    // selection shows its record as a selection by the user does.
    EmployeeBox->setCurrentIndex(-1);
}

void ResultsWindow::FillWrongList()
{
    WrongLines->SetTally(BuildWrongTally(TestRecords.AllWrongQuestions(), BankQuestionCount));
}

// The box is filled after the records it stands for; a row without its record shows nothing
// rather than reading past the records.
QString ResultsWindow::EmployeeEntryText(int row) const
{
    if (row < 0 || row >= TestRecords.Count())
        return {};
    return QString::number(TestRecords.EmployeeNumber(row));
}

void ResultsWindow::SetStatsCaption(int index, const QString &caption)
{
    QLabel *const label = DetailLines[index];
    label->setText(caption);
    if (index != WrappingStatsLabel)
        label->adjustSize();
}

void ResultsWindow::ShowError(const std::exception &error)
{
    UserMessages.Inform(ErrorText(error));
}
