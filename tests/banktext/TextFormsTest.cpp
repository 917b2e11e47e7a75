/*
 * Tests the two written forms of a question bank, the plain text form and GIFT, through their
 * parsers and writers. The tests that serve both forms take the form as a column and reach the
 * right parser or writer through parse and write. Questions are mostly compared as the bytes of
 * the bank files they make, and problems as the messages they describe. The tests cover round
 * trips, GIFT as people write it, questions that the bank cannot hold, and files that are not
 * UTF-8.
 */
#include "BankText.h"
#include "GiftText.h"
#include "QuestionBankFile.h"
#include "TestFolder.h"

#include <QFile>
#include <QTest>

using BankText::ProblemKind;
using ExamData::QuestionRecord;
using Bank = std::vector<QuestionRecord>;

// Lets a whole bank be a column of a test table, as Qt Test needs a metatype for each column's
// type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Bank)

namespace {

// Travels through the test tables as an int and is cast back with Form(form), so it needs no
// metatype of its own.
enum class Form { Text, Gift };

// Both parsers return the same ReadResult, which is what lets one test check either form.
BankText::ReadResult parse(Form form, const std::string &text)
{
    return form == Form::Text ? BankText::parseBankText(text) : Gift::parseGift(text);
}

std::string write(Form form, const Bank &bank)
{
    return form == Form::Text ? BankText::writeBankText(bank) : Gift::writeGift(bank);
}

// Saves the bank to a fresh folder and returns the file's bytes. Two banks compared this way are
// equal when they are stored alike, the order of questions and answers included.
QByteArray bankBytes(const Bank &bank)
{
    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
    return folder.read(QString::fromLatin1(ExamData::QuestionBankFile::FileName));
}

// The problems as messages in the order of the result. Compared with an empty list, it makes a
// failing test print what the parser complained about.
QStringList described(const BankText::ReadResult &result)
{
    QStringList problems;
    for (const BankText::Problem &problem : result.problems)
        problems << QString::fromStdString(problem.describe());
    return problems;
}

// `correct` is the index of the right answer, from 0 to 3.
QuestionRecord question(std::string text, std::array<std::string, 4> answers, std::uint8_t correct)
{
    return {std::move(text), std::move(answers), correct};
}

} // namespace

class TextFormsTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void controlCharactersStayOnTheirLine_data();
    void controlCharactersStayOnTheirLine();
    void everyTextProblem();
    void gift_data();
    void gift();
    void giftProblems_data();
    void giftProblems();
    void giftCourse();
    void notUtf8_data();
    void notUtf8();
};

void TextFormsTest::roundTrip_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<Bank>("bank");

    // Texts full of the forms' own marks. In the text form a mark counts at the start of a line
    // only, so "#1 is not a comment" is kept from being a comment by the "Q: " before it; GIFT has
    // to escape its marks instead.
    const Bank printable{
        question("Caf\u00e9, cr\u00e8me or \u20ac?", {"a: b", "50% {x}", "~=#\\", "Q: not a question"}, 3),
        question("#1 is not a comment", {"+ plus", "- minus", "2 = 2", "\u00fc"}, 0),
    };
    // Empty texts must keep their places, or the index of the right answer would point elsewhere:
    // in "Last" the right answer is "c" at index 2, behind an empty one.
    const Bank empty{question("", {"", "", "", ""}, 0), question("Last", {"a", "", "c", ""}, 2)};
    QTest::newRow("text form, printable") << int(Form::Text) << printable;
    QTest::newRow("text form, empty texts") << int(Form::Text) << empty;
    // Only leading blanks are tried for this form, as it drops trailing ones when read. The blank
    // after the mark belongs to the mark, and those that follow it belong to the text.
    QTest::newRow("text form, leading blanks")
        << int(Form::Text) << Bank{question("  indented", {" a", "b", "c", "d"}, 1)};
    QTest::newRow("GIFT, printable") << int(Form::Gift) << printable;
    QTest::newRow("GIFT, empty texts") << int(Form::Gift) << empty;
    // Texts that GIFT would read as something else, or lose characters of.
    const std::pair<const char *, Bank> giftTexts[] = {
        {"a question like a comment", {question("// not a comment", {"//", "a", "b", "c"}, 0)}},
        {"a question like a category", {question("$CATEGORY: x", {"$1", "a", "b", "c"}, 1)}},
        {"a question like a format", {question("[html]<b>x</b>", {"[plain]", "a", "b", "c"}, 2)}},
        {"a question like a title", {question("::T:: x", {"a", "b", "c", "d"}, 3)}},
        {"blanks around texts", {question("  indented ", {" a", "b\t", " ", "\t c \t"}, 1)}},
        {"an answer like a weight", {question("q", {"%50%half", "a", "b", "c"}, 0)}},
        {"an answer like a match", {question("a->b", {"a->b", "-", ">", "c"}, 0)}},
        {"backslashes at the end", {question("ends\\", {"\\", "\\ ", "\\n", "c\\\\"}, 0)}},
        {"control characters", {question("a\rb\x01", {"\x0b", "\x1f\x7f", "\r", "\n"}, 2)}},
    };
    for (const auto &[name, bank] : giftTexts)
        QTest::addRow("GIFT, %s", name) << int(Form::Gift) << bank;
    // An empty bank must read back without a problem: no questions is not an error.
    QTest::newRow("no questions") << int(Form::Text) << Bank{};
}

// What one form writes, it reads back as the same bank, byte for byte in the bank file.
void TextFormsTest::roundTrip()
{
    QFETCH(int, form);
    QFETCH(Bank, bank);

    const BankText::ReadResult read = parse(Form(form), write(Form(form), bank));
    // Checked before the bytes, so that a text the parser refuses fails with the parser's message
    // and not with a difference between two files.
    QCOMPARE(described(read), QStringList());
    QCOMPARE(bankBytes(read.questions), bankBytes(bank));
}

// The two forms differ here on purpose: the text form has one line for each text and turns the
// break into a blank, while GIFT can write it as an escape and gives it back.
void TextFormsTest::controlCharactersStayOnTheirLine_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text form") << int(Form::Text) << "two lines";
    QTest::newRow("GIFT keeps the line break") << int(Form::Gift) << "two\nlines";
}

// A line break in a text never breaks the written form.
void TextFormsTest::controlCharactersStayOnTheirLine()
{
    QFETCH(int, form);
    QFETCH(QString, expected);

    // The first answer holds a carriage return and stands before the right one. Were it to break
    // its line, there would be a problem to report or the right answer would no longer be at index
    // 1.
    const Bank bank{question("two\nlines", {"a\rb", "c", "d", "e"}, 1)};
    const BankText::ReadResult read = parse(Form(form), write(Form(form), bank));
    QCOMPARE(described(read), QStringList());
    QCOMPARE(read.questions.size(), 1u);
    QCOMPARE(QString::fromStdString(read.questions[0].questionText), expected);
    QCOMPARE(read.questions[0].correctAnswer, 1);
}

// Reading goes on after a problem, so that the author sees every one at once.
void TextFormsTest::everyTextProblem()
{
    const std::string text = "\xEF\xBB\xBFQ: fine\n+ a\n- b\n- c\n- d\n"
                             "\n"
                             "Q: three answers\n+ a\n- b\n- c\n"
                             "Q: none right\n- a\n- b\n- c\n- d\n"
                             "Q: \xC5\x81\xC3\xB3"
                             "d\xC5\xBA\n+ a\n- b\n- c\n- d\n"
                             "* what\n";
    const BankText::ReadResult read = BankText::parseBankText(text);
    QCOMPARE(described(read), (QStringList{
                                  "line 7: the question has 3 answers instead of 4",
                                  "line 11: the question has no answer marked \"+\" as correct",
                                  "line 16: the text holds a character that Windows-1252 cannot store",
                                  "line 21: the line starts with neither \"Q: \", \"+ \", \"- \" nor \"#\"",
                              }));
    QVERIFY(read.hasErrors());
}

void TextFormsTest::gift_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Bank>("bank");

    QTest::newRow("one line") << "Who wrote it? {=Ann ~Bo ~Cy ~Di}"
                              << Bank{question("Who wrote it?", {"Ann", "Bo", "Cy", "Di"}, 0)};
    // A single line break within the question becomes a blank, which gives "Which organ?", and the
    // breaks around the answers are dropped. "=Kidney" comes second, so the right answer is 1. The
    // title, the category and "[plain]" leave no trace in the texts.
    QTest::newRow("title, comments, category, lines, CR LF")
        << "// a comment\r\n$CATEGORY: pharmacology\r\n\r\n::Q1:: Which\r\norgan? {\r\n~Liver\r\n=Kidney\r\n"
           "~Lung\r\n~Skin\r\n}\r\n\r\n\r\n[plain]Second {~a ~b ~c =d}\r\n"
        << Bank{question("Which organ?", {"Liver", "Kidney", "Lung", "Skin"}, 1),
                question("Second", {"a", "b", "c", "d"}, 3)};
    // "#" ends an answer's text and starts its feedback, and "####" starts the feedback of the
    // whole question. The escaped "\#" is a plain character within the feedback of "b".
    QTest::newRow("feedback of answers and of the question")
        << "Pick {=a#yes, a ~b#no \\# ~c ~d ####see chapter 2}"
        << Bank{question("Pick", {"a", "b", "c", "d"}, 0)};
    // A weight overrules the mark before it: "~%100%b" is right although it has the mark of a
    // wrong answer, and "=%0%d" is wrong although it has that of a right one. So the right answer
    // is 1.
    QTest::newRow("full and no weights")
        << "Pick {~%0%a ~%100%b ~c =%0%d}" << Bank{question("Pick", {"a", "b", "c", "d"}, 1)};
    // GIFT's escapes are undone before the HTML is read: "&\#62;" becomes "&#62;" and then ">". A
    // paragraph's end and "<br/>" become line breaks, runs of blanks shrink to one, the "&nbsp;"
    // before "Never" is trimmed away, and an entity that is not known stays as written.
    QTest::newRow("HTML as plain text")
        << "[html]<p>Is 1 &lt; 2 &amp;&amp; 3&\\#62;2?</p><p>Say  it.</p> {=Yes&\\#x21; ~No<br/>way "
           "~&nbsp;Never "
           "~&unknown;}"
        << Bank{question("Is 1 < 2 && 3>2?\nSay it.", {"Yes!", "No\nway", "Never", "&unknown;"}, 0)};
    QTest::newRow("Markdown as written") << "[markdown]What is **bold**? {=_this_ ~b ~c ~d}"
                                         << Bank{question("What is **bold**?", {"_this_", "b", "c", "d"}, 0)};
    // A backslash counts as an escape only before a character that GIFT gives a meaning to, so
    // "\?" keeps its backslash, while "\=" loses it and "\n" becomes a line break.
    QTest::newRow("escapes") << "1 \\= 1\\: true\\? {=\\{x\\} ~a\\~b ~\\#3 ~back\\\\slash\\nnext}"
                             << Bank{
                                    question("1 = 1: true\\?", {"{x}", "a~b", "#3", "back\\slash\nnext"}, 0)};
}

void TextFormsTest::gift()
{
    QFETCH(QString, text);
    QFETCH(Bank, bank);

    const BankText::ReadResult read = Gift::parseGift(text.toStdString());
    QCOMPARE(described(read), QStringList());
    QCOMPARE(bankBytes(read.questions), bankBytes(bank));
}

// Unsupported stands for well-formed GIFT that the bank has no place for, Error for a text that is
// broken or that cannot be stored. Each row gives one question and the message without its line,
// which giftProblems adds.
void TextFormsTest::giftProblems_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("problem");

    const int unsupported = int(ProblemKind::Unsupported);
    const int error = int(ProblemKind::Error);
    QTest::newRow("true-false") << "Sky is blue. {T}" << unsupported
                                << "a true-false question or one of another kind";
    // Both answers are marked "=", so both count as right: 2 answers and 2 right.
    QTest::newRow("short answer")
        << "Two plus two? {=four =4}" << unsupported
        << "a question with 2 answers and 2 right; the bank holds 4 answers with 1 right";
    QTest::newRow("three answers")
        << "Pick {=a ~b ~c}" << unsupported
        << "a question with 3 answers and 1 right; the bank holds 4 answers with 1 right";
    QTest::newRow("matching") << "Match {=a -> 1 =b -> 2 =c -> 3 =d -> 4}" << unsupported
                              << "a matching question";
    QTest::newRow("numerical") << "Pi? {#3.14:0.01}" << unsupported << "a numerical question";
    // Text follows the answers here as well, but the question must be named by its numerical kind
    // and not as a missing-word question.
    QTest::newRow("numerical in the text")
        << "Pi is {#3.14:0.01} or so." << unsupported << "a numerical question";
    // The later "#" marks start feedback and one answer is weighted 50%. Neither may be reported
    // in place of the kind, which the "#" right after the brace decides.
    QTest::newRow("numerical with answers on lines")
        << "Born? {#\n=1822:0 # right\n=%50%1822:2 # close\n}" << unsupported << "a numerical question";
    // Empty braces make an essay question; the next row has no braces at all and is a description.
    QTest::newRow("essay") << "Tell us. {}" << unsupported << "an essay question";
    QTest::newRow("description") << "Just words." << unsupported << "a description without answers";
    // It has four answers with one right, so the count alone would let it through; the text after
    // the brace is what rules it out.
    QTest::newRow("missing word") << "Aspirin {=is ~is not ~was ~were} an NSAID." << unsupported
                                  << "text after the answers (a missing-word question)";
    QTest::newRow("partial weight") << "Pick {=a ~%50%b ~c ~d}" << unsupported
                                    << "an answer weighted %50%; the bank counts an answer as right or wrong";
    // The weight is quoted in the message as it was written, sign and fraction included.
    QTest::newRow("penalty") << "Pick {=a ~%-33.3%b ~c ~d}" << unsupported
                             << "an answer weighted %-33.3%; the bank counts an answer as right or wrong";
    QTest::newRow("one answer")
        << "Pick {=a}" << unsupported
        << "a question with 1 answer and 1 right; the bank holds 4 answers with 1 right";
    QTest::newRow("weight no number")
        << "Pick {=a ~%half%b ~c ~d}" << error << "an answer's weight is not a number between two \"%\"";
    // The question after this one must still be read, so the open brace may not swallow the rest
    // of the file.
    QTest::newRow("brace never closed")
        << "Pick {=a ~b ~c ~d" << error << "the answers' \"{\" is never closed";
    QTest::newRow("character outside Windows-1252")
        << "P\u0142ock? {=a ~b ~c ~d}" << error
        << "the text holds a character that Windows-1252 cannot store";
}

// A question the bank cannot hold is reported at its line; those around it are still read.
void TextFormsTest::giftProblems()
{
    QFETCH(QString, question);
    QFETCH(int, kind);
    QFETCH(QString, problem);

    const QString text = "First {=a ~b ~c ~d}\n\n// the odd one\n" + question + "\n\nLast {~a ~b ~c =d}\n";
    const BankText::ReadResult read = Gift::parseGift(text.toStdString());
    QCOMPARE(described(read), QStringList{"line 4: " + problem});
    QCOMPARE(int(read.problems[0].kind), kind);
    QCOMPARE(read.questions.size(), 2u);
    // The last question is the one whose right answer is "d", index 3. This shows that reading
    // picked up again at the right place behind the odd question.
    QCOMPARE(read.questions[1].correctAnswer, 3);
}

// A course as people write it: every question with four answers and one right is taken, what the
// bank has no place for is said once, and only the other kinds are left out, each at its line.
void TextFormsTest::giftCourse()
{
    QFile file(QStringLiteral(GIFT_COURSE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const BankText::ReadResult read = Gift::parseGift(file.readAll().toStdString());

    // The expected questions stand in the order of the file. The break in "Calcium
    // channel\nblockers" belongs to the stored text.
    QCOMPARE(bankBytes(read.questions),
             bankBytes({question("Metoprolol belongs to which drug class?",
                                 {"Beta-adrenergic blockers", "ACE inhibitors & ARBs",
                                  "Calcium channel\nblockers", "Diuretics"},
                                 0),
                        question("Which dose form dissolves under the tongue?",
                                 {"Tablet", "Sublingual film", "Capsule", "Suppository"}, 1),
                        question("What does **NSAID** stand for?",
                                 {"Non-steroidal anti-inflammatory drug", "New systemic anti-infective drug",
                                  "Non-sedating antihistamine", "Narcotic analgesic"},
                                 0),
                        question("Which organ clears most drugs from the body?",
                                 {"Liver", "Kidneys", "Lungs", "Skin"}, 1),
                        question("Grapefruit juice raises the blood level of",
                                 {"water", "salt", "simvastatin", "insulin"}, 2)}));
    QCOMPARE(described(read),
             (QStringList{
                 "line 34: a true-false question or one of another kind",
                 "line 36: an answer weighted %50%; the bank counts an answer as right or wrong",
                 "line 43: a question with 2 answers and 2 right; the bank holds 4 answers with 1 right",
                 "line 45: a question with 3 answers and 1 right; the bank holds 4 answers with 1 right",
             }));
    // Questions of unsupported kinds are listed as problems but do not count as errors, so the
    // five others can still be taken.
    QVERIFY(!read.hasErrors());
    // What was lost from questions that were taken is kept apart from the problems and summed up
    // by kind, with the number of questions or category lines concerned.
    QCOMPARE(read.dropped, (std::vector<std::string>{
                               "feedback dropped from 2 questions",
                               "titles dropped from 2 questions",
                               "format markers dropped from 3 questions",
                               "HTML turned into plain text in 1 question",
                               "2 category lines skipped",
                           }));
}

void TextFormsTest::notUtf8_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");

    const QString saveAs = QStringLiteral("; save the file as UTF-8 (Unicode) and import it again");
    QTest::newRow("text form, Windows-1252")
        << int(Form::Text) << QByteArray("Q: ok\n+ a\n- b\n- c\n- d\nQ: caf\xE9\n")
        << "line 6: the file is not UTF-8: byte 7 of the line is 0xE9" + saveAs;
    // Places are counted in bytes, not characters: the accented letter takes bytes 1 and 2 and "t"
    // is byte 3, so the lone 0xC3 is byte 4. A blank follows it where a continuation byte would
    // have to stand.
    QTest::newRow("GIFT, cut sequence")
        << int(Form::Gift) << QByteArray("\xC3\xA9t\xC3 {=a ~b ~c ~d}")
        << "line 1: the file is not UTF-8: byte 4 of the line is 0xC3" + saveAs;
    QTest::newRow("GIFT, overlong form")
        << int(Form::Gift) << QByteArray("ok\r\n\r\n\xC0\xAF {=a ~b ~c ~d}")
        << "line 3: the file is not UTF-8: byte 1 of the line is 0xC0" + saveAs;
}

// A file in another encoding is named as such once, at its first foreign byte, and nothing is taken.
void TextFormsTest::notUtf8()
{
    QFETCH(int, form);
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);

    const BankText::ReadResult read = parse(Form(form), text.toStdString());
    QCOMPARE(described(read), QStringList{problem});
    QVERIFY(read.hasErrors());
    // The first row opens with a whole, readable question, and even that one must not be taken.
    QVERIFY(read.questions.empty());
}

QTEST_GUILESS_MAIN(TextFormsTest)
#include "TextFormsTest.moc"
