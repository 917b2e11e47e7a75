/*
 * Turns a snapshot of exam results into a two-sheet workbook through libxlsxwriter.
 * writeResultsXlsx opens the workbook and makes the formats both sheets share, then writeResults
 * and writeStatistics fill one worksheet each, cell by cell, through a SheetWriter of their own.
 * Both report into one lxw_error, so the caller hears of the first failure on either sheet. A
 * failed cell does not stop the writing: the workbook is closed first, and only then is the error
 * thrown as a UserFileError.
 */
#include "ResultsXlsx.h"

#include "DateText.h"
#include "ExamScore.h"
#include "ItemStatistics.h"
#include "TimeText.h"
#include "UserFile.h"
#include "WrongTally.h"

#include <QFile>
#include <QStringList>

#include <xlsxwriter.h>

#include <array>

namespace {

// A cell holds at most this many characters.
constexpr qsizetype MaxCellText = 32767;
// A spreadsheet holds a time as a fraction of a day: 5400 seconds divided by this give 0.0625,
// which the duration format shows as 1:30:00.
constexpr double SecondsPerDay = 86400.0;
// The spreadsheet's own short date, which it shows in its user's format.
constexpr std::uint8_t ShortDateFormatIndex = 14;

struct Column {
    const char *heading;
    double width;
};

// The place of an entry is the column number that writeResult writes to, so a column moved here
// must move there too.
constexpr std::array<Column, 9> ResultColumns{{
    {"Employee number", 16},
    {"First name", 18},
    {"Last name", 22},
    {"Finish date", 12},
    {"Total time", 11},
    {"Wrong answers", 14},
    {"Wrong questions", 24},
    {"Percentage", 11},
    {"Verdict", 11},
}};

// Tied in the same way to the column numbers in writeStatistics. The widths add up to 149
// characters, and LegendLineCharacters has to stay in step with that sum.
constexpr std::array<Column, 7> StatisticsColumns{{
    {"Question", 10},
    {"Question text", 60},
    {"Exams", 8},
    {"Wrong", 8},
    {"Facility", 9},
    {"Discrimination", 14},
    {"To look at", 40},
}};

// A line of the legend below the statistics takes about this many characters across the sheet's
// columns, and this many points in height.
constexpr int LegendLineCharacters = 140;
constexpr double LegendLineHeight = 15;

// The formats of the cells, made once per workbook.
struct Formats {
    lxw_format *heading;
    lxw_format *wrapped;
    lxw_format *text;
    lxw_format *date;
    lxw_format *duration;
    lxw_format *oneDecimal;
    lxw_format *twoDecimals;
};

lxw_format *numberFormat(lxw_workbook *book, const char *format)
{
    lxw_format *const cellFormat = workbook_add_format(book);
    format_set_num_format(cellFormat, format);
    return cellFormat;
}

// The workbook owns these formats and frees them in workbook_close, so the pointers are good only
// until then.
Formats makeFormats(lxw_workbook *book)
{
    Formats formats{};
    formats.heading = workbook_add_format(book);
    format_set_bold(formats.heading);
    formats.wrapped = workbook_add_format(book);
    format_set_text_wrap(formats.wrapped);
    format_set_align(formats.wrapped, LXW_ALIGN_VERTICAL_TOP);
    // "@" marks a cell as text, so that an employee number such as 000123 keeps its zeros even
    // when the cell is edited.
    formats.text = numberFormat(book, "@");
    formats.date = workbook_add_format(book);
    format_set_num_format_index(formats.date, ShortDateFormatIndex);
    // The brackets let the hours run past a day: 90000 seconds show as 25:00:00, not 1:00:00.
    formats.duration = numberFormat(book, "[h]:mm:ss");
    formats.oneDecimal = numberFormat(book, "0.0");
    formats.twoDecimals = numberFormat(book, "0.00");
    return formats;
}

// Writes the cells of one sheet; the first failure is kept and later writes are skipped.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet *sheet, lxw_error &status)
        : m_sheet(sheet)
        , m_status(status)
    {
    }

    template <std::size_t Count>
    void header(const std::array<Column, Count> &columns, lxw_format *format, lxw_row_t rows)
    {
        for (std::size_t index = 0; index < Count; ++index) {
            const auto column = static_cast<lxw_col_t>(index);
            keep(worksheet_write_string(m_sheet, 0, column, columns[index].heading, format));
            keep(worksheet_set_column(m_sheet, column, column, columns[index].width, nullptr));
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        // The header is row 0, so the number of data rows is also the index of the last one: 3
        // records give a filter over rows 0 to 3.
        keep(worksheet_autofilter(m_sheet, 0, 0, rows, static_cast<lxw_col_t>(Count - 1)));
        // Printed, the sheet is one landscape page wide, the header on every page.
        worksheet_set_landscape(m_sheet);
        // A height of 0 pages leaves the length open, so a long table is not shrunk onto one page.
        worksheet_fit_to_pages(m_sheet, 1, 0);
        keep(worksheet_repeat_rows(m_sheet, 0, 0));
    }

    // A text across the columns up to `lastColumn`, wrapped within them.
    void paragraph(lxw_row_t row, lxw_col_t lastColumn, const QString &value, lxw_format *format)
    {
        const QByteArray utf8 = value.left(MaxCellText).toUtf8();
        // Spreadsheet programs do not fit a row's height to merged cells, so it is estimated here:
        // 300 characters give 300 / 140 + 1 = 3 lines, 45 points. Rounding up this way may leave a
        // spare line but allows for breaks between words.
        const auto lines = static_cast<int>(value.size() / LegendLineCharacters) + 1;
        keep(worksheet_merge_range(m_sheet, row, 0, row, lastColumn, utf8.constData(), format));
        keep(worksheet_set_row(m_sheet, row, LegendLineHeight * lines, nullptr));
    }

    void text(lxw_row_t row, lxw_col_t column, const QString &value, lxw_format *format = nullptr)
    {
        // The library refuses a longer string with an error, which would fail the whole workbook;
        // a cut text costs only its end.
        const QByteArray utf8 = value.left(MaxCellText).toUtf8();
        keep(worksheet_write_string(m_sheet, row, column, utf8.constData(), format));
    }

    void number(lxw_row_t row, lxw_col_t column, double value, lxw_format *format = nullptr)
    {
        keep(worksheet_write_number(m_sheet, row, column, value, format));
    }

    void date(lxw_row_t row, lxw_col_t column, QDate value, lxw_format *format)
    {
        lxw_datetime cell{value.year(), value.month(), value.day(), 0, 0, 0};
        keep(worksheet_write_datetime(m_sheet, row, column, &cell, format));
    }

private:
    // The library call whose result comes in here has already run, so after a failure the later
    // calls are still made; only their error codes are dropped.
    void keep(lxw_error error)
    {
        if (m_status == LXW_NO_ERROR)
            m_status = error;
    }

    lxw_worksheet *const m_sheet;
    lxw_error &m_status;
};

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// The spreadsheet's dates start in 1900.
bool isSheetDate(QDate date)
{
    return date.year() >= 1900 && date.year() <= 9999;
}

void writeResult(SheetWriter &sheet, lxw_row_t row, const ResultsSnapshot &results,
                 const ExamData::TestRecord &record, const QLocale &locale, const Formats &formats)
{
    sheet.text(row, 0, employeeNumberText(record.employeeNumber), formats.text);
    sheet.text(row, 1, text(record.firstName), formats.text);
    sheet.text(row, 2, text(record.lastName), formats.text);
    const QString finishDate = text(record.finishDate);
    const std::optional<QDate> date = readShortDate(finishDate, locale);
    // A text that does not read as a date, or reads as one outside the years 1900 to 9999, is
    // written as it was stored, so the record's finish date is not lost.
    if (date && isSheetDate(*date))
        sheet.date(row, 3, *date, formats.date);
    else
        sheet.text(row, 3, finishDate, formats.text);
    sheet.number(row, 4, wholeSeconds(record.totalTime) / SecondsPerDay, formats.duration);
    sheet.number(row, 5, record.wrongCount());
    sheet.text(row, 6, wrongQuestionNumbers(record.wrongQuestions), formats.text);
    if (const std::optional<double> percent = recordPercent(results, record)) {
        sheet.number(row, 7, oneDecimalPercent(*percent), formats.oneDecimal);
        // Judged from the percentage as recordPercent gave it, not from the rounded one in the
        // cell beside it.
        sheet.text(row, 8, isPassed(*percent) ? QStringLiteral("passed") : QStringLiteral("not passed"));
    }
}

void writeResults(lxw_worksheet *sheet, lxw_error &status, const ResultsSnapshot &results,
                  const QLocale &locale, const Formats &formats)
{
    SheetWriter writer(sheet, status);
    const auto rows = static_cast<lxw_row_t>(results.records.size());
    writer.header(ResultColumns, formats.heading, rows);
    lxw_row_t row = 1;
    for (const ExamData::TestRecord &record : results.records)
        writeResult(writer, row++, results, record, locale, formats);
}

// What each column of the statistics says, and the flags.
QStringList statisticsLegend()
{
    // Each entry becomes a paragraph in a row of its own. arg fills the lowest-numbered marker
    // still left, so the calls must stay in the order of %1 to %4.
    return {
        QStringLiteral("Question: the question's number in the bank. Question text: as the bank holds it "
                       "now."),
        QStringLiteral("Exams: the results counted, those that the bank as it is now can score. Wrong: how "
                       "many of them answered the question wrongly."),
        QStringLiteral("Facility: the share of the exams counted that answered the question right, from 0 "
                       "to 1."),
        QStringLiteral("Discrimination: from -1 to 1, how much better the exams that answered the question "
                       "right did on the other questions (the corrected item-total correlation); empty when "
                       "every exam answered it alike."),
        QStringLiteral("To look at: \"%1\" where the discrimination is negative, as when the answer marked "
                       "correct is not the right one; \"too easy\" above a facility of %2, \"too hard\" "
                       "below %3, \"low discrimination\" below %4. The flagged questions come first, the "
                       "lowest discrimination first.")
            .arg(QString::fromLatin1(KeyFlagText))
            .arg(EasyFacility)
            .arg(HardFacility)
            .arg(PoorDiscrimination),
    };
}

void writeStatistics(lxw_worksheet *sheet, lxw_error &status, const ResultsSnapshot &results,
                     const Formats &formats)
{
    SheetWriter writer(sheet, status);
    const std::vector<QuestionStatistics> statistics = itemStatistics(results);
    writer.header(StatisticsColumns, formats.heading, static_cast<lxw_row_t>(statistics.size()));
    lxw_row_t row = 1;
    // The rows keep the order itemStatistics returned; the legend's promise that flagged questions
    // come first rests on it.
    for (const QuestionStatistics &question : statistics) {
        writer.number(row, 0, question.position + 1);
        writer.text(row, 1, questionText(results, question.position), formats.text);
        writer.number(row, 2, question.exams);
        writer.number(row, 3, question.wrong);
        writer.number(row, 4, question.facility, formats.twoDecimals);
        // Without a value the cell stays empty, since a 0 would read as a measured result.
        if (question.discrimination)
            writer.number(row, 5, *question.discrimination, formats.twoDecimals);
        writer.text(row, 6, flagsText(question));
        ++row;
    }
    // Below the table and its filter, after a blank row.
    row += 1;
    const auto lastColumn = static_cast<lxw_col_t>(StatisticsColumns.size() - 1);
    // With 20 questions the table ends at row 20, row 21 stays blank, this heading goes to row 22
    // and the legend starts at row 23.
    writer.text(row++, 0, QStringLiteral("What the columns say"), formats.heading);
    for (const QString &line : statisticsLegend())
        writer.paragraph(row++, lastColumn, line, formats.wrapped);
}

[[noreturn]] void refuse(const QString &reason)
{
    throw UserFileError(QStringLiteral("the spreadsheet cannot be made: %1").arg(reason));
}

[[noreturn]] void refuse(lxw_error error)
{
    refuse(QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

void writeResultsXlsx(const ResultsSnapshot &results, const QLocale &locale, const QString &path,
                      const QString &workFolder)
{
    QByteArray libraryFolder = QFile::encodeName(workFolder);
    lxw_workbook_options options{};
    options.tmpdir = libraryFolder.data();
    lxw_workbook *const book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (book == nullptr)
        refuse(LXW_ERROR_MEMORY_MALLOC_FAILED);
    const Formats formats = makeFormats(book);
    lxw_error status = LXW_NO_ERROR;
    writeResults(workbook_add_worksheet(book, "Results"), status, results, locale, formats);
    writeStatistics(workbook_add_worksheet(book, "Item statistics"), status, results, formats);
    // Closing writes the file and frees the workbook with its sheets and formats, so it has to
    // come before either refusal below. An error kept from the cells is reported ahead of one from
    // closing, as it came first.
    const lxw_error closed = workbook_close(book);
    if (status != LXW_NO_ERROR)
        refuse(status);
    if (closed != LXW_NO_ERROR)
        refuse(closed);
}
