#include "ResultsReport.h"

#include "CellPainter.h"
#include "ExamScore.h"
#include "TallyChart.h"
#include "TimeText.h"
#include "WrongTally.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

constexpr int Resolution = 600;
constexpr double PageWidth = 210, PageHeight = 297;
constexpr double Left = 18, Right = PageWidth - 18, Top = 16, Bottom = PageHeight - 18;
constexpr double RowHeight = 5.2;
constexpr int MostMissedCount = 10;

struct Column {
    const char *heading;
    double width;
    Qt::Alignment alignment;
};

constexpr std::array<Column, 6> Columns{{
    {"Number", 20, Qt::AlignLeft},
    {"Name", 60, Qt::AlignLeft},
    {"Date", 26, Qt::AlignLeft},
    {"Time", 20, Qt::AlignRight},
    {"%", 30, Qt::AlignRight},
    {"Verdict", 18, Qt::AlignLeft},
}};

double mm(double millimetres)
{
    return millimetres * Resolution / 25.4;
}

QRectF mmRect(double left, double top, double width, double height)
{
    return {mm(left), mm(top), mm(width), mm(height)};
}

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

// Question positions with at least one wrong answer, most wrong first, then in bank order.
std::vector<int> mostMissed(const std::vector<int> &tally)
{
    std::vector<int> positions(tally.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto end =
        std::stable_partition(positions.begin(), positions.end(), [&](int p) { return tally[p] > 0; });
    positions.erase(end, positions.end());
    const std::size_t shown = std::min<std::size_t>(positions.size(), MostMissedCount);
    std::partial_sort(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(shown),
                      positions.end(),
                      [&](int a, int b) { return tally[a] != tally[b] ? tally[a] > tally[b] : a < b; });
    positions.resize(shown);
    return positions;
}

class ReportWriter {
public:
    ReportWriter(QPdfWriter &writer, const ResultsSnapshot &results, QDate today, const QLocale &locale)
        : m_writer(writer)
        , m_results(results)
        , m_today(today)
        , m_locale(locale)
        , m_tally(buildWrongTally(results.records, results.questionCount))
        , m_rowsPerPage(static_cast<int>((Bottom - Top - 2 * RowHeight) / RowHeight))
        , m_pageCount(1 + (static_cast<int>(results.records.size()) + m_rowsPerPage - 1) / m_rowsPerPage)
    {
    }

    void write()
    {
        m_painter.begin(&m_writer);
        writeFirstPage();
        writeResultPages();
        m_painter.end();
    }

private:
    void writeFirstPage()
    {
        double y = Top;
        m_painter.setFont(reportFont(18, true));
        drawLine(y, 10, QStringLiteral("Exam results"));
        m_painter.setFont(reportFont(10));
        drawLine(y, 6, QStringLiteral("Report of %1").arg(m_locale.toString(m_today, QLocale::LongFormat)));
        y += 3;
        for (const QString &line : summaryLines())
            drawLine(y, 5.5, line);
        y += 5;
        m_painter.setFont(reportFont(12, true));
        drawLine(y, 8, QStringLiteral("Wrong answers per question"));
        drawTallyChart(m_painter, mmRect(Left, y, Right - Left, 78), m_tally, mm(1));
        y += 88;
        m_painter.setFont(reportFont(12, true));
        drawLine(y, 8, QStringLiteral("The ten most-missed questions"));
        writeMostMissed(y);
        footer(1);
    }

    QStringList summaryLines() const
    {
        const int recorded = static_cast<int>(m_results.records.size());
        int scored = 0;
        int passed = 0;
        for (const ExamData::TestRecord &record : m_results.records) {
            if (const auto percent = recordPercent(m_results, record)) {
                ++scored;
                passed += isPassed(*percent) ? 1 : 0;
            }
        }
        QStringList lines{QStringLiteral("Results recorded: %1").arg(recorded),
                          QStringLiteral("Questions in the bank: %1").arg(m_results.questionCount)};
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

    void writeMostMissed(double y)
    {
        m_painter.setFont(reportFont(9));
        const std::vector<int> positions = mostMissed(m_tally);
        if (positions.empty()) {
            drawLine(y, 5,
                     m_tally.empty()
                         ? QStringLiteral("There is no question bank, so no question can be named.")
                         : QStringLiteral("No question has been answered wrongly."));
            return;
        }
        const double recorded = static_cast<double>(m_results.records.size());
        const QFontMetricsF metrics(m_painter.font(), &m_writer);
        const double textWidth = mm(Right - Left - 46);
        for (const int position : positions) {
            const int wrong = m_tally[static_cast<std::size_t>(position)];
            m_painter.drawText(mmRect(Left, y, 16, 10), Qt::AlignLeft | Qt::AlignTop,
                               QStringLiteral("Q%1").arg(position + 1));
            m_painter.drawText(mmRect(Left + 16, y, 30, 10), Qt::AlignLeft | Qt::AlignTop,
                               QStringLiteral("%1 wrong (%2 %)")
                                   .arg(wrong)
                                   .arg(m_locale.toString(wrong / recorded * 100.0, 'f', 1)));
            // Two lines of the question at most; a long text ends in an ellipsis.
            const QString question =
                text(m_results.questions[static_cast<std::size_t>(position)].questionText).left(1000);
            const QString shown = metrics.elidedText(question.simplified(), Qt::ElideRight, textWidth * 1.9);
            m_painter.save();
            const QRectF box = mmRect(Left + 46, y, Right - Left - 46, 9.4);
            m_painter.setClipRect(box);
            m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
            m_painter.restore();
            y += 10.5;
        }
    }

    void writeResultPages()
    {
        const int count = static_cast<int>(m_results.records.size());
        for (int first = 0, page = 2; first < count; first += m_rowsPerPage, ++page) {
            m_writer.newPage();
            double y = Top;
            m_painter.setFont(reportFont(12, true));
            drawLine(y, 7, QStringLiteral("All results"));
            m_painter.setFont(reportFont(9, true));
            drawRow(y, headingTexts());
            m_painter.drawLine(QPointF(mm(Left), mm(y - 0.8)), QPointF(mm(Right), mm(y - 0.8)));
            m_painter.setFont(reportFont(9));
            for (int row = first; row < std::min(count, first + m_rowsPerPage); ++row)
                drawRow(y, rowTexts(m_results.records[static_cast<std::size_t>(row)]));
            footer(page);
        }
    }

    static std::array<QString, Columns.size()> headingTexts()
    {
        std::array<QString, Columns.size()> texts;
        for (std::size_t index = 0; index < Columns.size(); ++index)
            texts[index] = QString::fromLatin1(Columns[index].heading);
        return texts;
    }

    std::array<QString, Columns.size()> rowTexts(const ExamData::TestRecord &record) const
    {
        const std::optional<double> percent = recordPercent(m_results, record);
        return {
            employeeNumberText(record.employeeNumber),
            text(record.lastName) + QStringLiteral(", ") + text(record.firstName),
            text(record.finishDate),
            hoursMinutesSecondsText(wholeSeconds(record.totalTime)),
            percent ? percentText(*percent, m_locale) : QStringLiteral("\u2013"),
            percent ? (isPassed(*percent) ? QStringLiteral("passed") : QStringLiteral("not passed"))
                    : QStringLiteral("\u2013"),
        };
    }

    void drawRow(double &y, const std::array<QString, Columns.size()> &texts)
    {
        double x = Left;
        for (std::size_t index = 0; index < Columns.size(); ++index) {
            const Column &column = Columns[index];
            m_cells.draw(m_painter, mmRect(x, y, column.width - 2, RowHeight), column.alignment,
                         texts[index]);
            x += column.width;
        }
        y += RowHeight;
    }

    void drawLine(double &y, double height, const QString &text)
    {
        m_painter.drawText(mmRect(Left, y, Right - Left, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += height;
    }

    void footer(int page)
    {
        m_painter.setFont(reportFont(8));
        m_painter.drawText(mmRect(Left, Bottom + 4, Right - Left, 6), Qt::AlignCenter,
                           QStringLiteral("Page %1 of %2").arg(page).arg(m_pageCount));
    }

    QPdfWriter &m_writer;
    QPainter m_painter;
    CellPainter m_cells{&m_writer};
    const ResultsSnapshot &m_results;
    const QDate m_today;
    const QLocale m_locale;
    const std::vector<int> m_tally;
    const int m_rowsPerPage;
    const int m_pageCount;
};

} // namespace

QByteArray resultsReport(const ResultsSnapshot &results, QDate today, const QLocale &locale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(Resolution);
        writer.setTitle(QStringLiteral("Exam results"));
        writer.setCreator(QStringLiteral("Resultor"));
        ReportWriter(writer, results, today, locale).write();
    }
    return bytes;
}
