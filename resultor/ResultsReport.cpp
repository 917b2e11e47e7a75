/*
 * Lays out and paints the results report on a paged device, a PDF writer or a printer.
 * ReportWriter measures everything in its constructor, because each footer names the total number
 * of pages before the later pages exist. write() then paints the first page with the summary,
 * chart and most-missed questions, next the table of all results, and last the item statistics.
 * Positions are in millimetres on A4 and become device units in mm(). The drawing methods move a
 * shared `y` down the page, and the heights they use must agree with those that the constructor
 * reckoned with.
 */
#include "ResultsReport.h"

#include "CellPainter.h"
#include "DateText.h"
#include "ExamScore.h"
#include "ItemStatistics.h"
#include "TallyChart.h"
#include "TimeText.h"
#include "WrongTally.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace {

// The PDF's resolution; a printer paints at its own.
constexpr int PdfResolution = 600;
// All layout figures are millimetres on an A4 page, whatever paper the device has.
constexpr double PageWidth = 210, PageHeight = 297;
// This leaves 174 mm of width for text and tables, and the footer goes below Bottom.
constexpr double Left = 18, Right = PageWidth - 18, Top = 16, Bottom = PageHeight - 18;
constexpr double RowHeight = 5.2;
constexpr int MostMissedCount = 10;
// The report lists the worst of the flagged questions; the workbook has them all.
constexpr int FlaggedShown = 100;

// The width is in millimetres and includes a gap of 2 mm on the right, which the drawing methods
// leave free.
struct Column {
    const char *heading;
    double width;
    Qt::Alignment alignment;
};

// The widths add up to the 174 mm between Left and Right, so widening one column means narrowing
// another. rowTexts() gives its cells in this order.
constexpr std::array<Column, 6> Columns{{
    {"Number", 20, Qt::AlignLeft},
    {"Name", 60, Qt::AlignLeft},
    {"Date", 26, Qt::AlignLeft},
    {"Time", 20, Qt::AlignRight},
    {"%", 30, Qt::AlignRight},
    {"Verdict", 18, Qt::AlignLeft},
}};

QFont reportFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Question positions with at least one wrong answer, most wrong first, then in bank order: the ten
// most missed and every question tied with the tenth.
std::vector<int> mostMissed(const std::vector<int> &tally)
{
    std::vector<int> positions;
    for (std::size_t position = 0; position < tally.size(); ++position) {
        if (tally[position] > 0)
            positions.push_back(static_cast<int>(position));
    }
    // A stable sort keeps questions with equal counts in bank order.
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return tally[a] > tally[b]; });
    if (positions.size() > static_cast<std::size_t>(MostMissedCount)) {
        // With sorted counts 9, 8, 7, 6, 5, 4, 3, 3, 2, 2, 2, 1 the tenth is 2, so the eleventh
        // question stays, the twelfth goes and eleven are listed.
        const int tenth = tally[static_cast<std::size_t>(positions[MostMissedCount - 1])];
        const auto end = std::find_if(positions.begin() + MostMissedCount, positions.end(),
                                      [&](int p) { return tally[p] < tenth; });
        positions.erase(end, positions.end());
    }
    return positions;
}

// Pages for `rows` rows when the first page takes `firstPageRows` and every further one `pageRows`.
int pagesFor(int rows, int firstPageRows, int pageRows)
{
    if (rows <= firstPageRows)
        return 1;
    // The division rounds up: 35 rows with 10 on the first page and 24 on each further one leave
    // 25, and (25 + 23) / 24 is 2, so there are 3 pages.
    return 1 + (rows - firstPageRows + pageRows - 1) / pageRows;
}

// The earliest and latest finish dates that read as dates, and how many do not.
struct Period {
    std::optional<QDate> first;
    std::optional<QDate> last;
    int unreadable = 0;
};

Period periodOf(const std::vector<ExamData::TestRecord> &records, const QLocale &locale)
{
    Period period;
    for (const ExamData::TestRecord &record : records) {
        const std::optional<QDate> date = readShortDate(QString::fromStdString(record.finishDate), locale);
        if (!date) {
            ++period.unreadable;
            continue;
        }
        // The first readable date sets both ends; later ones can only widen the span.
        if (!period.first || *date < *period.first)
            period.first = date;
        if (!period.last || *date > *period.last)
            period.last = date;
    }
    return period;
}

// These widths too add up to 174 mm. FlagsColumn and TextColumn below are indexes into this list
// and must follow any change of its order.
constexpr std::array<Column, 6> StatisticsColumns{{
    {"Question", 18, Qt::AlignLeft},
    {"Wrong", 17, Qt::AlignRight},
    {"Facility", 15, Qt::AlignRight},
    {"Discrimination", 26, Qt::AlignRight},
    {"To look at", 44, Qt::AlignLeft},
    {"Text", 54, Qt::AlignLeft},
}};
// The columns whose texts wrap within their width, and how many lines they take at most.
constexpr std::size_t FlagsColumn = 4;
constexpr std::size_t TextColumn = 5;
// statisticsRows() shortens texts to fit this limit, which keeps a row well below the height of a
// page.
constexpr int MaxWrappedLines = 8;

// The question's text box takes 9.4 mm of this, which leaves 1.1 mm between rows.
constexpr double MissedRowHeight = 10.5;
constexpr double HeadingHeight = 8;
constexpr double NoteGap = 1.5;

// Where each page of a table begins: the index of its first row.
std::vector<std::size_t> pageStarts(const std::vector<double> &heights, double firstPage, double page)
{
    std::vector<std::size_t> starts{0};
    double left = firstPage;
    for (std::size_t row = 0; row < heights.size(); ++row) {
        // The second condition lets a row that is too high for any page stay where a page begins;
        // without it such a row would start the same page again.
        if (heights[row] > left && row > starts.back()) {
            starts.push_back(row);
            left = page;
        }
        left -= heights[row];
    }
    return starts;
}

// Gives the headings the same type as a row of cells, so that drawRow() can draw both.
template <std::size_t Count> std::array<QString, Count> headingTexts(const std::array<Column, Count> &columns)
{
    std::array<QString, Count> texts;
    for (std::size_t index = 0; index < Count; ++index)
        texts[index] = QString::fromLatin1(columns[index].heading);
    return texts;
}

// Paints one report, once: the page counter is not reset. The device and the results are held by
// reference and must outlive the writer, and the device's resolution and page size must be set
// beforehand.
class ReportWriter {
public:
    // The initialisers build on one another: the tally gives the most missed, the summary's length
    // and the heights of the notes give the room on the pages, and the rows give the page starts.
    // With four summary lines, 10 missed questions fit on the first page and 24 on a further one;
    // the results table takes 48 rows a page. Last comes the page count, where 100 results add
    // (100 + 47) / 48 = 3 pages and no results add none.
    ReportWriter(QPagedPaintDevice &device, const ResultsSnapshot &results, QDate today,
                 const QLocale &locale)
        : m_device(device)
        , m_resolution(device.logicalDpiY())
        , m_results(results)
        , m_today(today)
        , m_locale(locale)
        , m_tally(buildWrongTally(results.records, results.questionCount))
        , m_mostMissed(mostMissed(m_tally))
        , m_statistics(itemStatistics(results))
        , m_flaggedCount(
              static_cast<int>(std::count_if(m_statistics.begin(), m_statistics.end(),
                                             [](const QuestionStatistics &q) { return q.flagged(); })))
        , m_flaggedShown(std::min(m_flaggedCount, FlaggedShown))
        , m_summary(summaryLines())
        , m_noteHeights(noteHeights())
        , m_rowsPerPage(static_cast<int>((Bottom - Top - 2 * RowHeight) / RowHeight))
        , m_missedOnFirstPage(static_cast<int>((Bottom - firstListTop()) / MissedRowHeight))
        , m_missedPerPage(static_cast<int>((Bottom - Top - HeadingHeight) / MissedRowHeight))
        , m_statisticsRows(statisticsRows())
        , m_statisticsPages(pageStarts(m_statisticsRows.heights, Bottom - statisticsTableTop() - RowHeight,
                                       Bottom - Top - HeadingHeight - RowHeight))
        , m_pageCount(pagesFor(static_cast<int>(m_mostMissed.size()), m_missedOnFirstPage, m_missedPerPage)
                      + (static_cast<int>(results.records.size()) + m_rowsPerPage - 1) / m_rowsPerPage
                      + static_cast<int>(m_statisticsPages.size()))
    {
    }

    void write()
    {
        m_painter.begin(&m_device);
        // Worked out once and set again by nextPage(), so that all pages have the same scale.
        m_pageTransform = pageTransform();
        m_painter.setTransform(m_pageTransform);
        // These three calls must start exactly as many pages as m_pageCount adds up, or the
        // footers give a wrong total.
        writeFirstPage();
        writeResultPages();
        writeStatisticsPages();
        m_painter.end();
    }

private:
    // A statistics row: its cells' texts, and its height with the wrapped cells.
    struct StatisticsRows {
        // One entry shorter than `heights` when a closing line counts the flagged questions that
        // are not shown.
        std::vector<std::array<QString, StatisticsColumns.size()>> texts;
        std::vector<double> heights;
    };

    // An inch is 25.4 mm, so at 600 dots per inch 18 mm become about 425 units.
    double mm(double millimetres) const { return millimetres * m_resolution / 25.4; }

    QRectF mmRect(double left, double top, double width, double height) const
    {
        return {mm(left), mm(top), mm(width), mm(height)};
    }

    // The pages are laid out for A4; on a smaller page, such as one a printer is set to, they are
    // made smaller as a whole.
    QTransform pageTransform() const
    {
        const QRectF paper = m_device.pageLayout().fullRect(QPageLayout::Millimeter);
        // The 1.0 keeps larger paper from enlarging the report. US Letter, 215.9 by 279.4 mm, is
        // wide enough but gives 279.4 / 297, so everything shrinks to about 0.94.
        const double scale = std::min({1.0, paper.width() / PageWidth, paper.height() / PageHeight});
        return QTransform::fromScale(scale, scale);
    }

    void nextPage()
    {
        m_device.newPage();
        m_painter.setTransform(m_pageTransform);
    }

    // Repeats the steps of writeFirstPage() in order: title, date, gap, summary lines, gap, chart
    // heading, chart with its space, list heading. Four summary lines give 166 mm. A height
    // changed there must be changed here, or the list runs into the footer or leaves room unused.
    double firstListTop() const { return Top + 10 + 6 + 3 + 5.5 * m_summary.size() + 5 + 8 + 88 + 8; }

    double statisticsTableTop() const
    {
        // Mirrors the start of writeStatisticsPages(): the heading, the notes with their gaps,
        // then 2 mm.
        return Top + HeadingHeight + std::accumulate(m_noteHeights.begin(), m_noteHeights.end(), 0.0) + 2;
    }

    // The height in millimetres that `text` takes in `font`, wrapped within `width` millimetres.
    double wrappedHeight(const QFont &font, double width, const QString &text) const
    {
        // Measured for the device itself, so that lines wrap as they will when painted.
        const QFontMetricsF metrics(font, &m_device);
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, mm(width), mm(PageHeight)),
                                                   Qt::AlignLeft | Qt::TextWordWrap, text);
        // Turns device units back into millimetres, the reverse of mm().
        return bounds.height() * 25.4 / m_resolution;
    }

    std::vector<double> noteHeights() const
    {
        std::vector<double> heights;
        // The font size and width must equal those that writeStatisticsPages() draws the notes
        // with. The gap is part of each height, so a plain sum places the table.
        for (const QString &note : itemStatisticsNotes())
            heights.push_back(wrappedHeight(reportFont(8.5), Right - Left, note) + NoteGap);
        return heights;
    }

    void writeFirstPage()
    {
        double y = Top;
        m_painter.setFont(reportFont(18, true));
        drawLine(y, 10, QStringLiteral("Exam results"));
        m_painter.setFont(reportFont(10));
        drawLine(y, 6, QStringLiteral("Report of %1").arg(m_locale.toString(m_today, QLocale::LongFormat)));
        y += 3;
        for (const QString &line : m_summary)
            drawLine(y, 5.5, line);
        y += 5;
        m_painter.setFont(reportFont(12, true));
        drawLine(y, 8, QStringLiteral("Wrong answers per question"));
        drawTallyChart(m_painter, mmRect(Left, y, Right - Left, 78), m_tally, mm(1));
        // The chart is 78 mm high, so 10 mm stay free below it.
        y += 88;
        m_painter.setFont(reportFont(12, true));
        drawLine(y, HeadingHeight,
                 m_mostMissed.size() > static_cast<std::size_t>(MostMissedCount)
                     ? QStringLiteral("The ten most-missed questions, with all tied with the tenth")
                     : QStringLiteral("The ten most-missed questions"));
        // The list may run on to further pages and puts a footer on each page it leaves; the
        // footer after this call belongs to the last one.
        writeMostMissed(y);
        footer();
    }

    // Runs during construction and so may use only members declared before m_summary. Its lines
    // are counted by firstListTop().
    QStringList summaryLines() const
    {
        const int recorded = static_cast<int>(m_results.records.size());
        int scored = 0;
        int passed = 0;
        for (const ExamData::TestRecord &record : m_results.records) {
            // A result without a percentage counts as recorded but not as scored, so it is never
            // taken for a failed one.
            if (const auto percent = recordPercent(m_results, record)) {
                ++scored;
                passed += isPassed(*percent) ? 1 : 0;
            }
        }
        const QString counted = m_results.period.isWhole() ? QStringLiteral("Results recorded: %1")
                                                           : QStringLiteral("Results in the period: %1");
        QStringList lines{counted.arg(recorded), periodLine(),
                          QStringLiteral("Questions in the bank: %1").arg(m_results.questionCount)};
        // The longer wording appears only if some result has no score: of 10 results with 8 scored
        // and 5 passed it says 5 of the 8, and that 2 cannot be scored.
        if (scored == recorded)
            lines << QStringLiteral("Passed (more than 70 % answered correctly): %1 of %2")
                         .arg(passed)
                         .arg(recorded);
        else
            lines << QStringLiteral(
                         "Passed (more than 70 % answered correctly): %1 of the %2 results that the bank "
                         "as it is now can score; %3 cannot be scored")
                         .arg(passed)
                         .arg(scored)
                         .arg(recorded - scored);
        return lines;
    }

    // The finish dates that the results cover: those of the period asked for, or else the first
    // and the last.
    QString periodLine() const
    {
        if (!m_results.period.isWhole())
            return askedPeriodLine();
        const Period period = periodOf(m_results.records, m_locale);
        // No first date means that no record had a readable one, either because there are no
        // records or because none of their dates could be read.
        if (!period.first)
            return m_results.records.empty()
                       ? QStringLiteral("Period: none, as no result is recorded")
                       : QStringLiteral("Period: unknown, as no finish date reads as a date");
        QString line =
            QStringLiteral("Period: finished from %1 to %2")
                .arg(shortDateText(*period.first, m_locale), shortDateText(*period.last, m_locale));
        if (period.unreadable > 0)
            line += period.unreadable == 1
                        ? QStringLiteral(" (1 result has a finish date that does not read as a date)")
                        : QStringLiteral(" (%1 results have a finish date that does not read as a date)")
                              .arg(period.unreadable);
        return line;
    }

    // Called only when at least one end is given, which is why the last branch may use `to`
    // without a check.
    QString askedPeriodLine() const
    {
        const ResultsPeriod &asked = m_results.period;
        QString line;
        if (asked.from && asked.to)
            line = QStringLiteral("Period: finished from %1 to %2, as asked")
                       .arg(shortDateText(*asked.from, m_locale), shortDateText(*asked.to, m_locale));
        else if (asked.from)
            line = QStringLiteral("Period: finished on %1 or later, as asked")
                       .arg(shortDateText(*asked.from, m_locale));
        else
            line = QStringLiteral("Period: finished on %1 or earlier, as asked")
                       .arg(shortDateText(*asked.to, m_locale));
        const int undated = m_results.undatedLeftOut;
        if (undated > 0)
            line +=
                undated == 1
                    ? QStringLiteral(" (1 result is left out: its finish date does not read as a date)")
                    : QStringLiteral(" (%1 results are left out: their finish dates do not read as dates)")
                          .arg(undated);
        return line;
    }

    // `y` is taken by value, as nothing is drawn below this list on its last page.
    void writeMostMissed(double y)
    {
        m_painter.setFont(reportFont(9));
        if (m_mostMissed.empty()) {
            drawLine(y, 5,
                     m_tally.empty()
                         ? QStringLiteral("There is no question bank, so no question can be named.")
                         : QStringLiteral("No question has been answered wrongly."));
            return;
        }
        int rows = m_missedOnFirstPage;
        for (std::size_t index = 0; index < m_mostMissed.size(); ++index, --rows) {
            // Testing before a question is drawn, not after, avoids an empty continuation page
            // when the list ends exactly at the foot of a page, in step with pagesFor().
            if (rows == 0) {
                footer();
                nextPage();
                y = Top;
                m_painter.setFont(reportFont(12, true));
                drawLine(y, HeadingHeight, QStringLiteral("The most-missed questions, continued"));
                // The footer and the heading have changed the font, so the one for the list is set
                // again.
                m_painter.setFont(reportFont(9));
                rows = m_missedPerPage;
            }
            drawMissedQuestion(y, m_mostMissed[index]);
        }
    }

    void drawMissedQuestion(double &y, int position)
    {
        // A double, so that the division below keeps its fraction: 3 wrong of 12 results give
        // 25.0. It is not zero here, as a listed question has at least one wrong answer.
        const double recorded = static_cast<double>(m_results.records.size());
        const QFontMetricsF metrics(m_painter.font(), &m_device);
        // The 46 mm are the 16 for the question number and the 30 for the count, both drawn to the
        // left of the text.
        const double textWidth = mm(Right - Left - 46);
        const int wrong = m_tally[static_cast<std::size_t>(position)];
        m_painter.drawText(mmRect(Left, y, 16, 10), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("Q%1").arg(position + 1));
        m_painter.drawText(mmRect(Left + 16, y, 30, 10), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("%1 wrong (%2 %)")
                               .arg(wrong)
                               .arg(oneDecimalPercentText(wrong / recorded * 100.0, m_locale)));
        // Two lines of the question at most; a long text ends in an ellipsis.
        const QString shown =
            metrics.elidedText(shortQuestionText(position), Qt::ElideRight, textWidth * 1.9);
        // Saved and restored so that the clipping ends with this question; it cuts off a third
        // line that wrapping may still produce.
        m_painter.save();
        const QRectF box = mmRect(Left + 46, y, Right - Left - 46, 9.4);
        m_painter.setClipRect(box);
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
        m_painter.restore();
        y += MissedRowHeight;
    }

    QString shortQuestionText(int position) const
    {
        // Cutting first bounds the work on a very long text; simplified() then turns line breaks
        // and runs of spaces into single spaces.
        return questionText(m_results, position).left(1000).simplified();
    }

    void writeResultPages()
    {
        const int count = static_cast<int>(m_results.records.size());
        // Each round starts its own page, so without results the table has no page, just as the
        // page count assumes.
        for (int first = 0; first < count; first += m_rowsPerPage) {
            nextPage();
            double y = Top;
            m_painter.setFont(reportFont(12, true));
            drawLine(y, 7, QStringLiteral("All results"));
            m_painter.setFont(reportFont(9, true));
            drawRow(y, Columns, headingTexts(Columns));
            // drawRow() has moved `y` below the headings, so the rule lies 0.8 mm above the first
            // row.
            m_painter.drawLine(QPointF(mm(Left), mm(y - 0.8)), QPointF(mm(Right), mm(y - 0.8)));
            m_painter.setFont(reportFont(9));
            for (int row = first; row < std::min(count, first + m_rowsPerPage); ++row)
                drawRow(y, Columns, rowTexts(m_results.records[static_cast<std::size_t>(row)]));
            footer();
        }
    }

    std::array<QString, Columns.size()> rowTexts(const ExamData::TestRecord &record) const
    {
        // The dash stands for a result that cannot be scored, in both the percentage and the
        // verdict.
        const std::optional<double> percent = recordPercent(m_results, record);
        return {
            employeeNumberText(record.employeeNumber),
            text(record.lastName) + QStringLiteral(", ") + text(record.firstName),
            text(record.finishDate),
            hoursMinutesSecondsText(wholeSeconds(record.totalTime)),
            percent ? oneDecimalPercentText(*percent, m_locale) : QStringLiteral("\u2013"),
            percent ? (isPassed(*percent) ? QStringLiteral("passed") : QStringLiteral("not passed"))
                    : QStringLiteral("\u2013"),
        };
    }

    // The rows of the flagged questions that the report shows, and the line that counts the
    // others, with their heights.
    StatisticsRows statisticsRows() const
    {
        // Runs during construction, so that the heights are known before the pages are counted.
        // drawStatisticsRow() later draws these same texts, which keeps the drawing in step with
        // the measuring.
        StatisticsRows rows;
        const QFont font = reportFont(9);
        const QFontMetricsF metrics(font, &m_device);
        for (int index = 0; index < m_flaggedShown; ++index) {
            // Taking the first entries is enough because m_statistics has the flagged questions at
            // its front.
            auto texts = statisticsTexts(m_statistics[static_cast<std::size_t>(index)]);
            double height = RowHeight;
            for (const std::size_t column : {FlagsColumn, TextColumn}) {
                // The same 2 mm are left free when the cell is drawn; a different width would wrap
                // differently.
                const double width = StatisticsColumns[column].width - 2;
                // Half a line less than the limit, to make up for the space that wrapping at words
                // loses.
                texts[column] =
                    metrics.elidedText(texts[column], Qt::ElideRight, mm(width) * (MaxWrappedLines - 0.5));
                // A row is RowHeight plus the lines beyond the first. With lines of 3.6 mm, three
                // lines take 10.8 and the row 10.8 + 5.2 - 3.6 = 12.4 mm; the higher of the two
                // wrapped cells decides.
                height = std::max(height, wrappedHeight(font, width, texts[column]) + RowHeight
                                              - metrics.height() * 25.4 / m_resolution);
            }
            rows.texts.push_back(texts);
            rows.heights.push_back(height);
        }
        // A height without texts reserves room for the closing line, and drawStatisticsRow()
        // recognises that line by the missing texts.
        if (m_flaggedShown < m_flaggedCount)
            rows.heights.push_back(RowHeight);
        return rows;
    }

    // The questions to look at, worst first, after what the figures mean.
    void writeStatisticsPages()
    {
        // This page is written even if no question is flagged; pageStarts() counts one page for an
        // empty table.
        nextPage();
        double y = Top;
        m_painter.setFont(reportFont(12, true));
        drawLine(y, HeadingHeight, QStringLiteral("Item statistics: the questions to look at"));
        m_painter.setFont(reportFont(8.5));
        const QStringList notes = itemStatisticsNotes();
        for (qsizetype index = 0; index < notes.size(); ++index) {
            // The height measured in the constructor is used again, so the notes end where
            // statisticsTableTop() expects the table.
            const double height = m_noteHeights[static_cast<std::size_t>(index)];
            m_painter.drawText(mmRect(Left, y, Right - Left, height),
                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notes[index]);
            y += height;
        }
        y += 2;
        m_painter.setFont(reportFont(9));
        if (m_flaggedCount == 0) {
            drawLine(y, 5,
                     m_statistics.empty()
                         ? QStringLiteral("No result can be scored against the bank as it is now, so there "
                                          "are no item statistics.")
                         : QStringLiteral("No question is flagged."));
            footer();
            return;
        }
        drawStatisticsHeading(y);
        // The flagged questions come first.
        for (std::size_t page = 0; page < m_statisticsPages.size(); ++page) {
            if (page > 0) {
                footer();
                nextPage();
                y = Top;
                m_painter.setFont(reportFont(12, true));
                drawLine(y, HeadingHeight, QStringLiteral("Item statistics, continued"));
                drawStatisticsHeading(y);
            }
            // A page's rows end where the next page starts, and on the last page at the end of the
            // heights, which takes in the closing line.
            const std::size_t end = page + 1 < m_statisticsPages.size() ? m_statisticsPages[page + 1]
                                                                        : m_statisticsRows.heights.size();
            for (std::size_t row = m_statisticsPages[page]; row < end; ++row)
                drawStatisticsRow(y, row);
        }
        footer();
    }

    void drawStatisticsRow(double &y, std::size_t row)
    {
        if (row >= m_statisticsRows.texts.size()) {
            drawLine(y, RowHeight,
                     QStringLiteral(
                         "\u2026 and %1 more flagged questions, all on the sheet \"Item statistics\" of "
                         "the spreadsheet export.")
                         .arg(m_flaggedCount - m_flaggedShown));
            return;
        }
        const auto &texts = m_statisticsRows.texts[row];
        // The height of one line in millimetres, needed to place wrapped cells.
        const double lineHeight = QFontMetricsF(m_painter.font(), &m_device).height() * 25.4 / m_resolution;
        double x = Left;
        for (std::size_t index = 0; index < StatisticsColumns.size(); ++index) {
            const Column &column = StatisticsColumns[index];
            // Wrapped text is drawn from the top, moved down so that its first line lies where a
            // single line centred in RowHeight would: lines of 3.6 mm start (5.2 - 3.6) / 2 = 0.8
            // mm lower.
            if (index == FlagsColumn || index == TextColumn)
                m_painter.drawText(mmRect(x, y + (RowHeight - lineHeight) / 2, column.width - 2,
                                          m_statisticsRows.heights[row]),
                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texts[index]);
            else
                m_cells.draw(m_painter, mmRect(x, y, column.width - 2, RowHeight), column.alignment,
                             texts[index]);
            x += column.width;
        }
        y += m_statisticsRows.heights[row];
    }

    void drawStatisticsHeading(double &y)
    {
        m_painter.setFont(reportFont(9, true));
        drawRow(y, StatisticsColumns, headingTexts(StatisticsColumns));
        m_painter.drawLine(QPointF(mm(Left), mm(y - 0.8)), QPointF(mm(Right), mm(y - 0.8)));
        // Leaves the regular font set for the rows that follow.
        m_painter.setFont(reportFont(9));
    }

    // The cells follow the order of StatisticsColumns. Positions count from 0 and are shown from
    // 1, and a missing discrimination is shown as a dash.
    std::array<QString, StatisticsColumns.size()> statisticsTexts(const QuestionStatistics &question) const
    {
        return {
            QStringLiteral("Q%1").arg(question.position + 1),
            QStringLiteral("%1 of %2").arg(question.wrong).arg(question.exams),
            m_locale.toString(question.facility, 'f', 2),
            question.discrimination ? m_locale.toString(*question.discrimination, 'f', 2)
                                    : QStringLiteral("\u2013"),
            flagsText(question),
            shortQuestionText(question.position),
        };
    }

    // `Count` ties the number of texts to the number of columns, so a row with too few cells does
    // not compile.
    template <std::size_t Count>
    void drawRow(double &y, const std::array<Column, Count> &columns, const std::array<QString, Count> &texts)
    {
        double x = Left;
        for (std::size_t index = 0; index < Count; ++index) {
            const Column &column = columns[index];
            m_cells.draw(m_painter, mmRect(x, y, column.width - 2, RowHeight), column.alignment,
                         texts[index]);
            x += column.width;
        }
        y += RowHeight;
    }

    // Moves `y` on by the full height given, not by that of the text, which is what lets the
    // layout sums be worked out without painting.
    void drawLine(double &y, double height, const QString &text)
    {
        m_painter.drawText(mmRect(Left, y, Right - Left, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += height;
    }

    // The number of the page being written, which it also counts.
    void footer()
    {
        // The font stays at 8 points afterwards, so whatever is drawn next must set its own.
        m_painter.setFont(reportFont(8));
        m_painter.drawText(mmRect(Left, Bottom + 4, Right - Left, 6), Qt::AlignCenter,
                           QStringLiteral("Page %1 of %2").arg(++m_page).arg(m_pageCount));
    }

    // Members are initialised in the order of this list, whatever the constructor writes. Many are
    // computed from earlier ones, so moving a line can make a calculation read a member that has
    // no value yet.
    QPagedPaintDevice &m_device;
    const int m_resolution;
    QPainter m_painter;
    QTransform m_pageTransform;
    CellPainter m_cells{&m_device};
    const ResultsSnapshot &m_results;
    const QDate m_today;
    const QLocale m_locale;
    const std::vector<int> m_tally;
    const std::vector<int> m_mostMissed;
    const std::vector<QuestionStatistics> m_statistics;
    const int m_flaggedCount;
    const int m_flaggedShown;
    const QStringList m_summary;
    const std::vector<double> m_noteHeights;
    const int m_rowsPerPage;
    const int m_missedOnFirstPage;
    const int m_missedPerPage;
    const StatisticsRows m_statisticsRows;
    const std::vector<std::size_t> m_statisticsPages;
    const int m_pageCount;
    // Raised by footer(), so it is right only if each page gets exactly one footer.
    int m_page = 0;
};

} // namespace

void paintResultsReport(QPagedPaintDevice &device, const ResultsSnapshot &results, QDate today,
                        const QLocale &locale)
{
    ReportWriter(device, results, today, locale).write();
}

QByteArray resultsReport(const ResultsSnapshot &results, QDate today, const QLocale &locale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PDF is collected in `bytes` through the buffer, with no file involved.
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the writer's life before `bytes` is returned, while the buffer it writes
        // to still exists.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The report keeps its own margins, so Left and Top must count from the edge of the paper.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Set before painting, since ReportWriter reads the resolution once, when it is
        // constructed.
        writer.setResolution(PdfResolution);
        writer.setTitle(QStringLiteral("Exam results"));
        writer.setCreator(QStringLiteral("Resultor"));
        paintResultsReport(writer, results, today, locale);
    }
    return bytes;
}
