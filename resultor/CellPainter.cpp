/*
 * Lays out a line of text by adding up cached glyph advances, both to paint it and to tell what
 * was painted. Each request picks the font's cache, places one glyph per character and cuts the
 * line where the cell ends; glyphs are looked up when first met and kept as long as the painter
 * object. A single character without a usable glyph gives up the whole line, and the text then
 * goes through QFontMetricsF instead.
 */
#include "CellPainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

namespace {

constexpr char16_t Ellipsis = u'\u2026';

} // namespace

CellPainter::CellPainter(QPaintDevice *device)
    : m_device(device)
{
}

// The reference and m_current stay valid as fonts are added, because std::map does not move its
// entries.
CellPainter::FontGlyphs &CellPainter::glyphsOf(const QFont &font)
{
    // A table is drawn row after row in one font, and telling fonts apart by their key costs
    // more than a row.
    if (m_current && font == m_currentFont)
        return *m_current;
    const QFont onDevice(font, m_device);
    const auto [found, added] = m_fonts.try_emplace(onDevice.key());
    FontGlyphs &glyphs = found->second;
    if (added) {
        glyphs.raw = QRawFont::fromFont(onDevice);
        // glyphOf() reads the raw font, so `raw` has to be set before the ellipsis is looked up.
        if (const std::optional<Glyph> ellipsis = glyphOf(glyphs, QChar(Ellipsis)))
            glyphs.ellipsis.assign(1, *ellipsis);
        else if (const std::optional<Glyph> stop = glyphOf(glyphs, QLatin1Char('.')))
            glyphs.ellipsis.assign(3, *stop);
    }
    // Kept as the caller passed it, not as bound to the device, so that the next call compares
    // like with like.
    m_currentFont = font;
    m_current = &glyphs;
    return glyphs;
}

std::optional<CellPainter::Glyph> CellPainter::glyphOf(FontGlyphs &font, QChar character)
{
    if (character.isSurrogate() || !font.raw.isValid())
        return std::nullopt;
    const auto found = font.glyphs.constFind(character.unicode());
    if (found != font.glyphs.cend())
        return *found;
    Glyph glyph;
    int count = 1;
    // Index 0 is the glyph a font shows for characters it lacks, so it counts as a failure.
    // Failures are not cached and are looked up again each time.
    if (!font.raw.glyphIndexesForChars(&character, 1, &glyph.index, &count) || count != 1 || glyph.index == 0)
        return std::nullopt;
    QPointF advance;
    // Separate advances leave out kerning, so a glyph's width does not depend on its neighbours
    // and can be cached per character.
    if (!font.raw.advancesForGlyphIndexes(&glyph.index, &advance, 1, QRawFont::SeparateAdvances))
        return std::nullopt;
    glyph.advance = advance.x();
    font.glyphs.insert(character.unicode(), glyph);
    return glyph;
}

std::optional<CellPainter::Line> CellPainter::lineOf(FontGlyphs &font, const QString &text, qreal width)
{
    Line line;
    line.indexes.reserve(text.size() + 1);
    line.positions.reserve(text.size() + 1);
    qsizetype fitting = 0; // glyphs that leave room for the ellipsis
    qreal fittingWidth = 0;
    qreal ellipsisWidth = 0;
    for (const Glyph &stop : font.ellipsis)
        ellipsisWidth += stop.advance;
    for (const QChar character : text) {
        const std::optional<Glyph> glyph = glyphOf(font, character);
        if (!glyph)
            return std::nullopt;
        line.indexes.push_back(glyph->index);
        line.positions.emplace_back(line.width, 0);
        line.width += glyph->advance;
        // The last count that passes is where a cut would fall. With advances of 6, an ellipsis of
        // 6 and a width of 20, four characters reach 24 and do not fit; two are kept, since 12 + 6
        // is within 20 and 18 + 6 is not. Three characters, 18 wide, are shown whole.
        if (line.width + ellipsisWidth <= width) {
            fitting = line.indexes.size();
            fittingWidth = line.width;
        }
    }
    line.shownCharacters = text.size();
    if (line.width <= width)
        return line;
    line.elided = true;
    line.indexes.resize(fitting);
    line.positions.resize(fitting);
    line.width = fittingWidth;
    // Each character gave exactly one glyph, so the number of glyphs kept is also the number of
    // characters shown.
    line.shownCharacters = fitting;
    // Not even the ellipsis fits: nothing is shown.
    if (fittingWidth + ellipsisWidth > width)
        return line;
    for (const Glyph &stop : font.ellipsis) {
        line.indexes.push_back(stop.index);
        line.positions.emplace_back(line.width, 0);
        line.width += stop.advance;
    }
    return line;
}

void CellPainter::draw(QPainter &painter, const QRectF &cell, Qt::Alignment alignment, const QString &text)
{
    FontGlyphs &font = glyphsOf(painter.font());
    const std::optional<Line> line = lineOf(font, text, cell.width());
    if (!line) {
        drawAsUsual(painter, cell, alignment, text);
        return;
    }
    if (line->indexes.empty())
        return;
    qreal x = cell.left();
    if (alignment & Qt::AlignRight)
        x = cell.right() - line->width;
    else if (alignment & Qt::AlignHCenter)
        x = cell.left() + (cell.width() - line->width) / 2;
    const qreal height = font.raw.ascent() + font.raw.descent();
    // Glyph runs are placed by their baseline, not their top: in a cell 20 high, an ascent of 9
    // and a descent of 3 leave 4 above, and the baseline lies 13 below the cell's top.
    const qreal baseline = cell.top() + (cell.height() - height) / 2 + font.raw.ascent();

    QGlyphRun run;
    run.setRawFont(font.raw);
    run.setGlyphIndexes(line->indexes);
    run.setPositions(line->positions);
    painter.drawGlyphRun(QPointF(x, baseline), run);
}

QString CellPainter::shownText(const QFont &font, const QString &text, qreal width)
{
    FontGlyphs &glyphs = glyphsOf(font);
    const std::optional<Line> line = lineOf(glyphs, text, width);
    // The same metrics and elision as in drawAsUsual(), so the answer matches what is drawn there.
    if (!line)
        return QFontMetricsF(font, m_device).elidedText(text, Qt::ElideRight, width);
    if (!line->elided)
        return text;
    if (line->indexes.empty())
        return {};
    return text.left(line->shownCharacters)
           + (glyphs.ellipsis.size() == 1 ? QString(QChar(Ellipsis)) : QStringLiteral("..."));
}

void CellPainter::drawAsUsual(QPainter &painter, const QRectF &cell, Qt::Alignment alignment,
                              const QString &text)
{
    const QFontMetricsF metrics(painter.font(), m_device);
    painter.drawText(cell, alignment | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, cell.width()));
}
