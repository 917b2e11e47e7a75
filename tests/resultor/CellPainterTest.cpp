/*
 * Compares the text CellPainter shows in a cell with what QFontMetricsF::elidedText() gives for
 * the same font, width and PDF device, row by row.
 */
#include "CellPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTest>

// The cells of the report's tables are cut where the usual text drawing of Qt cuts them, on the
// report's own device.
class CellPainterTest : public QObject {
    Q_OBJECT

private slots:
    void cutsAsTheFontMetricsDo_data();
    void cutsAsTheFontMetricsDo();
};

void CellPainterTest::cutsAsTheFontMetricsDo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("widthMillimetres");

    QTest::newRow("fits") << QStringLiteral("not passed") << false << 18.0;
    QTest::newRow("fits in bold") << QStringLiteral("Verdict") << true << 18.0;
    QTest::newRow("name cut") << QStringLiteral("Papadopoulos-Williamson, Christopher Alexander") << false
                              << 58.0;
    QTest::newRow("beyond ASCII cut")
        << QStringLiteral("Ibáñez-Fernández, Søren Jürgen François") << false << 30.0;
    // 0.5 mm is about 11.8 device units, while the em of a 9-point font is 75 at this resolution.
    QTest::newRow("narrower than the ellipsis") << QStringLiteral("123456") << false << 0.5;
    QTest::newRow("empty") << QString() << false << 10.0;
    QTest::newRow("a character the font lacks") << QStringLiteral("\u6f22\u5b57 Kay") << false << 8.0;
}

void CellPainterTest::cutsAsTheFontMetricsDo()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(double, widthMillimetres);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(9);
    font.setBold(bold);
    // An inch has 25.4 mm, so 18 mm become 18 * 600 / 25.4, about 425.2 device units.
    const qreal width = widthMillimetres * 600 / 25.4;

    CellPainter cells(&writer);
    // The metrics are given the writer as well; without it they would measure for the screen's
    // resolution, and the widths would not be comparable.
    QCOMPARE(cells.shownText(font, text, width),
             QFontMetricsF(font, &writer).elidedText(text, Qt::ElideRight, width));
}

QTEST_MAIN(CellPainterTest)
#include "CellPainterTest.moc"
