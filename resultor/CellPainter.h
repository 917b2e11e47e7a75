#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;

// Draws single lines of text into the cells of a table, cut with an ellipsis where they do not
// fit, as drawing the text of QFontMetricsF::elidedText does, but from each character's glyph and
// advance, looked up once per font: laid out and shaped as a paragraph, every cell of a table of
// thousands of rows costs two layouts. Text that needs shaping (characters outside the first
// plane, characters the font lacks) is drawn the usual way.
class CellPainter {
public:
    // Fonts are measured as `device` draws them.
    explicit CellPainter(QPaintDevice *device);

    // `text` in the painter's font on one line of `cell`, placed left, right or centred as
    // `alignment` says and centred vertically.
    void draw(QPainter &painter, const QRectF &cell, Qt::Alignment alignment, const QString &text);

    // What draw() shows of `text` in `font` in a cell `width` wide.
    QString shownText(const QFont &font, const QString &text, qreal width);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };

    struct FontGlyphs {
        QRawFont raw;
        QHash<char16_t, Glyph> glyphs;
        std::vector<Glyph> ellipsis; // one glyph, or three full stops where the font has none
    };

    // The glyphs of the line and where each goes, from the start of its baseline.
    struct Line {
        QList<quint32> indexes;
        QList<QPointF> positions;
        qreal width = 0;
        qsizetype shownCharacters = 0; // of the text, before the ellipsis
        bool elided = false;
    };

    FontGlyphs &glyphsOf(const QFont &font);
    // std::nullopt where a character needs the usual drawing.
    std::optional<Glyph> glyphOf(FontGlyphs &font, QChar character);
    std::optional<Line> lineOf(FontGlyphs &font, const QString &text, qreal width);
    void drawAsUsual(QPainter &painter, const QRectF &cell, Qt::Alignment alignment, const QString &text);

    QPaintDevice *const m_device;
    std::map<QString, FontGlyphs> m_fonts;
    QFont m_currentFont;
    FontGlyphs *m_current = nullptr;
};
