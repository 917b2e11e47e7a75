#include "ClassicFont.h"
#include "EditorWindow.h"
#include "ExamOnFolder.h"
#include "ExamScreen.h"
#include "ExamWindow.h"
#include "FakeClock.h"
#include "FakeMessages.h"
#include "FlatButton.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "TestFolder.h"
#include "WindowDrivers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

using ExamData::QuestionRecord;
using ExamData::TestRecord;

// Every caption of the three windows, on each screen they show, measured in the font that its
// control resolved (the Wine prefix's fonts under Wine, fontconfig's on Linux) against the part
// of the control that shows it. The layout tables are fixed, so a caption the table gives too
// little room is cut on every system: those are listed with the reason, and every other caption
// must fit.
namespace {

// The bank of the road of one exam (tests/e2e/exam_files.py).
std::vector<QuestionRecord> roadBank()
{
    const auto question = [](std::string text, std::array<std::string, 4> answers, int correct) {
        QuestionRecord record;
        record.questionText = std::move(text);
        record.answerText = std::move(answers);
        record.correctAnswer = static_cast<std::uint8_t>(correct);
        return record;
    };
    return {question("Which organ clears most drugs from the blood?", {"Heart", "Liver", "Lung", "Skin"}, 1),
            question("What does mg stand for?", {"Megagram", "Microgram", "Millilitre", "Milligram"}, 3),
            question("Which route acts fastest?", {"Oral", "Topical", "Intravenous", "Rectal"}, 2)};
}

// A date as long as a short date gets, and a name as long as the sign-in takes.
const TestRecord LongestRecord{123456, "Maximiliane", "Oberhuber-Wendt", "12/31/2026", 3599000, {0, 1, 2}};

// Captions that the layout tables cut on Linux, where the fonts are the stand-ins that Windows'
// own fonts have the metrics of: screen/control, the widest part that the layout hides there (in
// pixels; AllOfIt where the caption is never seen), and why. No system may hide more of them.
constexpr int AllOfIt = -1;
struct KnownCut {
    int hiddenWidth;
    const char *reason;
};
const char *const EndsAtTextBox =
    "the caption's place ends where the text box begins, a few pixels short of the caption";
const char *const CircleOnly = "the layout gives the correct-answer buttons the width of their circle only";
const std::map<QString, KnownCut> KnownCuts{
    {QStringLiteral("questionnaire-sign-in/Label3"), {2, EndsAtTextBox}},
    {QStringLiteral("questionnaire-sign-in/Label4"), {5, EndsAtTextBox}},
    {QStringLiteral("questionnaire-sign-in/Label5"), {3, EndsAtTextBox}},
    {QStringLiteral("resultor/Label"), {2, "the caption's place runs past the window's right edge"}},
    {QStringLiteral("quizsmith/QuestionLabel0"), {1, "the question list begins under the end of the colon"}},
    {QStringLiteral("quizsmith/CorrectAnswerLabel0"), {AllOfIt, CircleOnly}},
    {QStringLiteral("quizsmith/CorrectAnswerLabel1"), {AllOfIt, CircleOnly}},
    {QStringLiteral("quizsmith/CorrectAnswerLabel2"), {AllOfIt, CircleOnly}},
    {QStringLiteral("quizsmith/CorrectAnswerLabel3"), {AllOfIt, CircleOnly}},
};

// What of the control lies on screen: within each of its parents, and not under a sibling
// stacked above it.
QRegion shownRegion(const QWidget &control)
{
    QRegion shown(control.rect());
    const QWidget *child = &control;
    for (const QWidget *parent = control.parentWidget(); parent != nullptr && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        shown &= QRegion(parent->rect()).translated(-control.mapTo(parent, QPoint(0, 0)));
        const QObjectList &siblings = parent->children();
        for (qsizetype index = siblings.indexOf(child) + 1; index < siblings.size(); ++index) {
            const auto *const sibling = qobject_cast<const QWidget *>(siblings.at(index));
            if (sibling != nullptr && sibling->isVisible() && !sibling->isWindow())
                shown -= QRegion(sibling->geometry()).translated(-control.mapTo(parent, QPoint(0, 0)));
        }
    }
    return shown;
}

struct Caption {
    QString text;
    QRect place;
    int flags = 0;
};

// Where and how the control draws its caption.
Caption captionOf(const QWidget &control)
{
    if (const auto *const label = qobject_cast<const QLabel *>(&control)) {
        const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
        return {label->text(), label->contentsRect(), int(label->alignment()) | wrap};
    }
    const auto *const button = qobject_cast<const QAbstractButton *>(&control);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<const QRadioButton *>(button) != nullptr) {
        const QRect place = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        return {button->text(), place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic};
    }
    // A flat button draws its caption across its whole face, a styled one within its frame.
    const QRect place = qobject_cast<const FlatButton *>(button) != nullptr
                            ? button->rect()
                            : button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {button->text(), place, Qt::AlignCenter | Qt::TextShowMnemonic};
}

// The caption as it reads on screen: a button shows "&&" as "&" and takes a lone "&" as the mark
// of its shortcut key.
QString shownText(const Caption &caption)
{
    if (!(caption.flags & Qt::TextShowMnemonic))
        return caption.text;
    QString shown;
    for (qsizetype index = 0; index < caption.text.size(); ++index) {
        if (caption.text[index] == QLatin1Char('&') && ++index == caption.text.size())
            break;
        shown += caption.text[index];
    }
    return shown;
}

// Where the caption's text lies: the lines the control lays out, and across a single line only
// the ink, as the last letter's advance may end beyond its ink.
QRect textPlace(const Caption &caption, const QFontMetrics &metrics)
{
    if (caption.flags & Qt::TextWordWrap)
        return metrics.boundingRect(QRect(caption.place.topLeft(), QSize(caption.place.width(), 1 << 20)),
                                    caption.flags, caption.text);
    const QRect line = metrics.boundingRect(caption.place, caption.flags, caption.text);
    const QRect ink = metrics.tightBoundingRect(shownText(caption));
    return QRect(line.left() + ink.left(), line.top(), ink.width(), line.height());
}

// The part of the control's caption that does not show: empty when it shows whole.
struct Cut {
    QRect needed;
    QRect hidden;
    QString description;
};

Cut cutOf(const QWidget &control)
{
    const Caption caption = captionOf(control);
    const QFontMetrics metrics(control.font());
    const QRect needed = textPlace(caption, metrics);
    // A control draws its caption from its place but clips it only at its own edges.
    const QRegion shown = shownRegion(control);
    const QRect hidden = (QRegion(needed) - shown).boundingRect();
    if (hidden.isEmpty())
        return {};
    return {needed, hidden,
            QStringLiteral("\"%1\" in %2 (%3 %4 pt) needs %5x%6 at %7,%8, of which %9x%10 at %11,%12 is "
                           "hidden")
                .arg(caption.text, QFontInfo(control.font()).family(), control.font().family())
                .arg(control.font().pointSizeF())
                .arg(needed.width())
                .arg(needed.height())
                .arg(needed.x())
                .arg(needed.y())
                .arg(hidden.width())
                .arg(hidden.height())
                .arg(hidden.x())
                .arg(hidden.y())};
}

// The captioned controls a window shows.
std::vector<const QWidget *> captionedControls(const QWidget &window)
{
    std::vector<const QWidget *> controls;
    for (const QWidget *const child : window.findChildren<QWidget *>()) {
        const bool captioned = (qobject_cast<const QLabel *>(child) != nullptr
                                && !static_cast<const QLabel *>(child)->text().isEmpty())
                               || (qobject_cast<const QAbstractButton *>(child) != nullptr
                                   && !static_cast<const QAbstractButton *>(child)->text().isEmpty());
        if (captioned && child->isVisibleTo(&window))
            controls.push_back(child);
    }
    return controls;
}

} // namespace

class CaptionsFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionFits_data();
    void captionFits();
    void fontsHaveTheirStandInsMetrics_data();
    void fontsHaveTheirStandInsMetrics();

private:
    void showExam(const char *screen, int answered, bool firstWrong);
    void press(ExamDriver &exam);

    TestFolder m_examFolder;
    TestFolder m_resultsFolder;
    FakeClock m_clock;
    FakeMessages m_messages;
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> m_screens;
};

void CaptionsFitTest::press(ExamDriver &exam)
{
    m_clock.awaitPress(QApplication::doubleClickInterval());
    exam.go()->click();
}

// An exam window signed in with the longest name, with `answered` questions answered, the first
// of them wrong where asked, so that the correct answer is shown.
void CaptionsFitTest::showExam(const char *screen, int answered, bool firstWrong)
{
    auto window =
        std::make_unique<ExamWindow>(examOnFolder(m_examFolder.dataFolder(), m_clock), m_clock, m_messages);
    window->show();
    ExamDriver exam(*window);
    if (answered >= 0) {
        exam.box("EmployeeNum")->setText(QString::number(LongestRecord.employeeNumber));
        exam.box("First")->setText(QString::fromStdString(LongestRecord.firstName));
        exam.box("Last")->setText(QString::fromStdString(LongestRecord.lastName));
        press(exam);
    }
    const std::vector<QuestionRecord> bank = roadBank();
    for (int position = 0; position < answered; ++position) {
        const int correct = bank[static_cast<std::size_t>(position)].correctAnswer;
        exam.answer(position == 0 && firstWrong ? (correct + 1) % 4 : correct)->setChecked(true);
        press(exam);
    }
    // The progress line shows the exam's clock from its first tick on.
    if (answered == 0)
        QTRY_VERIFY(
            namedControl<QLabel>(*window, QStringLiteral("Label5"))->text().startsWith("Question 1 of"));
    m_screens.emplace_back(QString::fromLatin1(screen), std::move(window));
}

void CaptionsFitTest::initTestCase()
{
    ExamData::QuestionBankFile::saveQuestionBank(m_examFolder.dataFolder(), roadBank());
    ExamData::QuestionBankFile::saveQuestionBank(m_resultsFolder.dataFolder(), roadBank());
    ExamData::ResultsFile::appendTestRecord(m_resultsFolder.dataFolder(), LongestRecord);
    m_clock.today = QString::fromStdString(LongestRecord.finishDate);

    showExam("questionnaire-sign-in", -1, false);
    showExam("questionnaire-question", 0, false);
    showExam("questionnaire-correct-answer", 1, true);
    showExam("questionnaire-summary", 3, false);
    auto results = std::make_unique<ResultsWindow>(m_resultsFolder.dataFolder(), m_messages);
    results->show();
    m_screens.emplace_back(QStringLiteral("resultor"), std::move(results));
    auto editor = std::make_unique<EditorWindow>(m_resultsFolder.dataFolder(), m_messages);
    editor->show();
    m_screens.emplace_back(QStringLiteral("quizsmith"), std::move(editor));
    QVERIFY2(m_messages.informed.isEmpty(), qPrintable(m_messages.informed.join(QLatin1Char('\n'))));
    const QString summary = ExamDriver(*m_screens[3].second).state();
    QCOMPARE(summary, QStringLiteral("Exit"));
}

void CaptionsFitTest::captionFits_data()
{
    QTest::addColumn<const QWidget *>("control");
    for (const auto &[screen, window] : m_screens) {
        for (const QWidget *const control : captionedControls(*window)) {
            const QString row = screen + QLatin1Char('/') + control->objectName();
            QTest::newRow(qPrintable(row)) << control;
        }
    }
}

void CaptionsFitTest::captionFits()
{
    QFETCH(const QWidget *, control);
    const Cut cut = cutOf(*control);
    const auto known = KnownCuts.find(QString::fromLatin1(QTest::currentDataTag()));
    if (known == KnownCuts.end()) {
        QVERIFY2(cut.hidden.isEmpty(), qPrintable(cut.description));
        return;
    }
    const auto &[hiddenWidth, reason] = known->second;
    const bool deeper = hiddenWidth != AllOfIt && cut.hidden.width() > hiddenWidth;
    QVERIFY2(!deeper,
             qPrintable(cut.description
                        + QStringLiteral(", more than the layout hides on Linux (%1)").arg(hiddenWidth)));
#ifdef Q_OS_LINUX
    QVERIFY2(!cut.hidden.isEmpty(),
             "listed as cut by the layout, but it shows whole: the list is out of date");
#endif
    QSKIP(reason);
}

// The windows' fonts are drawn with the metrics of the fonts that stand in for them: Times New
// Roman and MS Sans Serif, where Windows' own are missing (under Wine, on Linux), by Liberation
// Serif and Liberation Sans. A Wine prefix without its font replacements fails here.
void CaptionsFitTest::fontsHaveTheirStandInsMetrics_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("standIn");
    QTest::newRow("labels") << ExamScreen::labelFont() << QStringLiteral("Liberation Serif");
    QTest::newRow("controls") << classicFont() << QStringLiteral("Liberation Sans");
    QTest::newRow("exam buttons") << classicFont(24) << QStringLiteral("Liberation Sans");
}

void CaptionsFitTest::fontsHaveTheirStandInsMetrics()
{
    QFETCH(QFont, font);
    QFETCH(QString, standIn);
    const QString sample = QStringLiteral("Please enter your 6-digit Employee Number, then select GO.");
    const QFontMetrics resolved(font);
    const QFontMetrics expected(QFont(standIn, font.pointSize()));
    QVERIFY2(resolved.horizontalAdvance(sample) == expected.horizontalAdvance(sample)
                 && resolved.height() == expected.height(),
             qPrintable(QStringLiteral("%1 %2 pt is drawn as %3: %4x%5 pixels, where %6 takes %7x%8")
                            .arg(font.family())
                            .arg(font.pointSize())
                            .arg(QFontInfo(font).family())
                            .arg(resolved.horizontalAdvance(sample))
                            .arg(resolved.height())
                            .arg(standIn)
                            .arg(expected.horizontalAdvance(sample))
                            .arg(expected.height())));
}

QTEST_MAIN(CaptionsFitTest)
#include "CaptionsFitTest.moc"
