#include "ResultsReport.h"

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
    const char *Heading;
    double Width;
    Qt::Alignment Alignment;
};

constexpr std::array<Column, 6> Columns{{
    {"Number", 20, Qt::AlignLeft},
    {"Name", 60, Qt::AlignLeft},
    {"Date", 26, Qt::AlignLeft},
    {"Time", 20, Qt::AlignRight},
    {"%", 30, Qt::AlignRight},
    {"Verdict", 18, Qt::AlignLeft},
}};

double Mm(double millimetres)
{
    return millimetres * Resolution / 25.4;
}

QRectF MmRect(double left, double top, double width, double height)
{
    return {Mm(left), Mm(top), Mm(width), Mm(height)};
}

QFont ReportFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Question positions with at least one wrong answer, most wrong first, then in bank order.
std::vector<int> MostMissed(const std::vector<int> &tally)
{
    std::vector<int> positions(tally.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto end = std::stable_partition(positions.begin(), positions.end(), [&](int p) { return tally[p] > 0; });
    positions.erase(end, positions.end());
    const std::size_t shown = std::min<std::size_t>(positions.size(), MostMissedCount);
    std::partial_sort(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(shown), positions.end(),
                      [&](int a, int b) { return tally[a] != tally[b] ? tally[a] > tally[b] : a < b; });
    positions.resize(shown);
    return positions;
}

class ReportWriter {
public:
    ReportWriter(QPdfWriter &writer, const ResultsSnapshot &results, QDate today, const QLocale &locale)
        : Writer(writer)
        , Results(results)
        , Today(today)
        , Locale(locale)
        , Tally(BuildWrongTally(results.Records, results.QuestionCount))
        , RowsPerPage(static_cast<int>((Bottom - Top - 2 * RowHeight) / RowHeight))
        , PageCount(1 + (static_cast<int>(results.Records.size()) + RowsPerPage - 1) / RowsPerPage)
    {
    }

    void Write()
    {
        Painter.begin(&Writer);
        WriteFirstPage();
        WriteResultPages();
        Painter.end();
    }

private:
    void WriteFirstPage()
    {
        double y = Top;
        Painter.setFont(ReportFont(18, true));
        DrawLine(y, 10, QStringLiteral("Exam results"));
        Painter.setFont(ReportFont(10));
        DrawLine(y, 6, QStringLiteral("Report of %1").arg(Locale.toString(Today, QLocale::LongFormat)));
        y += 3;
        for (const QString &line : SummaryLines())
            DrawLine(y, 5.5, line);
        y += 5;
        Painter.setFont(ReportFont(12, true));
        DrawLine(y, 8, QStringLiteral("Wrong answers per question"));
        DrawTallyChart(Painter, MmRect(Left, y, Right - Left, 78), Tally, Mm(1));
        y += 88;
        Painter.setFont(ReportFont(12, true));
        DrawLine(y, 8, QStringLiteral("The ten most-missed questions"));
        WriteMostMissed(y);
        Footer(1);
    }

    QStringList SummaryLines() const
    {
        const int recorded = static_cast<int>(Results.Records.size());
        int scored = 0;
        int passed = 0;
        for (const ExamData::TestRecord &record : Results.Records) {
            if (const auto percent = RecordPercent(Results, record)) {
                ++scored;
                passed += IsPassed(*percent) ? 1 : 0;
            }
        }
        QStringList lines{QStringLiteral("Results recorded: %1").arg(recorded),
                          QStringLiteral("Questions in the bank: %1").arg(Results.QuestionCount)};
        if (scored == recorded)
            lines << QStringLiteral("Passed (more than 70 % answered correctly): %1 of %2").arg(passed).arg(recorded);
        else
            lines << QStringLiteral("Passed (more than 70 % answered correctly): %1 of the %2 results that the bank "
                                    "as it is now can score; %3 cannot be scored")
                         .arg(passed)
                         .arg(scored)
                         .arg(recorded - scored);
        return lines;
    }

    void WriteMostMissed(double y)
    {
        Painter.setFont(ReportFont(9));
        const std::vector<int> positions = MostMissed(Tally);
        if (positions.empty()) {
            DrawLine(y, 5, Tally.empty() ? QStringLiteral("There is no question bank, so no question can be named.")
                                         : QStringLiteral("No question has been answered wrongly."));
            return;
        }
        const double recorded = static_cast<double>(Results.Records.size());
        const QFontMetricsF metrics(Painter.font(), &Writer);
        const double textWidth = Mm(Right - Left - 46);
        for (const int position : positions) {
            const int wrong = Tally[static_cast<std::size_t>(position)];
            Painter.drawText(MmRect(Left, y, 16, 10), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("Q%1").arg(position + 1));
            Painter.drawText(MmRect(Left + 16, y, 30, 10), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("%1 wrong (%2 %)")
                                 .arg(wrong)
                                 .arg(Locale.toString(wrong / recorded * 100.0, 'f', 1)));
            // Two lines of the question at most; a long text ends in an ellipsis.
            const QString question = Text(Results.Questions[static_cast<std::size_t>(position)].QuestionText).left(1000);
            const QString shown = metrics.elidedText(question.simplified(), Qt::ElideRight, textWidth * 1.9);
            Painter.save();
            const QRectF box = MmRect(Left + 46, y, Right - Left - 46, 9.4);
            Painter.setClipRect(box);
            Painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
            Painter.restore();
            y += 10.5;
        }
    }

    void WriteResultPages()
    {
        const int count = static_cast<int>(Results.Records.size());
        for (int first = 0, page = 2; first < count; first += RowsPerPage, ++page) {
            Writer.newPage();
            double y = Top;
            Painter.setFont(ReportFont(12, true));
            DrawLine(y, 7, QStringLiteral("All results"));
            Painter.setFont(ReportFont(9, true));
            DrawRow(y, HeadingTexts());
            Painter.drawLine(QPointF(Mm(Left), Mm(y - 0.8)), QPointF(Mm(Right), Mm(y - 0.8)));
            Painter.setFont(ReportFont(9));
            for (int row = first; row < std::min(count, first + RowsPerPage); ++row)
                DrawRow(y, RowTexts(Results.Records[static_cast<std::size_t>(row)]));
            Footer(page);
        }
    }

    static std::array<QString, Columns.size()> HeadingTexts()
    {
        std::array<QString, Columns.size()> texts;
        for (std::size_t index = 0; index < Columns.size(); ++index)
            texts[index] = QString::fromLatin1(Columns[index].Heading);
        return texts;
    }

    std::array<QString, Columns.size()> RowTexts(const ExamData::TestRecord &record) const
    {
        const std::optional<double> percent = RecordPercent(Results, record);
        return {
            EmployeeNumberText(record.EmployeeNumber),
            Text(record.LastName) + QStringLiteral(", ") + Text(record.FirstName),
            Text(record.FinishDate),
            HoursMinutesSecondsText(WholeSeconds(record.TotalTime)),
            percent ? PercentText(*percent, Locale) : QStringLiteral("\u2013"),
            percent ? (IsPassed(*percent) ? QStringLiteral("passed") : QStringLiteral("not passed"))
                    : QStringLiteral("\u2013"),
        };
    }

    void DrawRow(double &y, const std::array<QString, Columns.size()> &texts)
    {
        const QFontMetricsF metrics(Painter.font(), &Writer);
        double x = Left;
        for (std::size_t index = 0; index < Columns.size(); ++index) {
            const Column &column = Columns[index];
            const QRectF cell = MmRect(x, y, column.Width - 2, RowHeight);
            Painter.drawText(cell, column.Alignment | Qt::AlignVCenter,
                             metrics.elidedText(texts[index], Qt::ElideRight, cell.width()));
            x += column.Width;
        }
        y += RowHeight;
    }

    void DrawLine(double &y, double height, const QString &text)
    {
        Painter.drawText(MmRect(Left, y, Right - Left, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += height;
    }

    void Footer(int page)
    {
        Painter.setFont(ReportFont(8));
        Painter.drawText(MmRect(Left, Bottom + 4, Right - Left, 6), Qt::AlignCenter,
                         QStringLiteral("Page %1 of %2").arg(page).arg(PageCount));
    }

    QPdfWriter &Writer;
    QPainter Painter;
    const ResultsSnapshot &Results;
    const QDate Today;
    const QLocale Locale;
    const std::vector<int> Tally;
    const int RowsPerPage;
    const int PageCount;
};

} // namespace

QByteArray ResultsReport(const ResultsSnapshot &results, QDate today, const QLocale &locale)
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
        ReportWriter(writer, results, today, locale).Write();
    }
    return bytes;
}
