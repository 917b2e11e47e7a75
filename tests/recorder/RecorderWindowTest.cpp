#include "ExamOnFolder.h"
#include "ExamWindow.h"
#include "FakeClock.h"
#include "FakeMessages.h"
#include "RecorderClock.h"
#include "RecorderInstallation.h"
#include "RecorderSession.h"
#include "SystemDate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Question k reads "Question k", offers "k.1" to "k.4", and its right answer moves through the
// four from question to question.
ExamData::QuestionBank numberedBank(int count)
{
    // A count of 0 gives an empty bank, which sameScreensEitherWay() takes to mean that no bank
    // file is saved locally.
    std::vector<ExamData::QuestionRecord> questions(static_cast<std::size_t>(count));
    for (int position = 0; position < count; ++position) {
        ExamData::QuestionRecord &question = questions[static_cast<std::size_t>(position)];
        question.questionText = "Question " + std::to_string(position + 1);
        for (int answer = 0; answer < 4; ++answer)
            question.answerText[static_cast<std::size_t>(answer)] =
                std::to_string(position + 1) + "." + std::to_string(answer + 1);
        // Positions 0 to 3 have answers 0 to 3 and position 4 starts again at 0; take() works out
        // the right button with the same remainder.
        question.correctAnswer = static_cast<std::uint8_t>(position % 4);
    }
    return ExamData::QuestionBank(questions);
}

// One exam window and what it has shown, screen by screen.
class Exam {
public:
    using NewFlow = std::function<std::unique_ptr<ExamFlow>(const ExamClock &)>;
    // The flow is built from this object's own clock, so `clock` and `messages` must be declared
    // before `window`: members are built in that order and destroyed in reverse, and the window
    // refers to both.
    explicit Exam(const NewFlow &newFlow)
        : window(newFlow(clock), clock, messages)
    {
        window.show();
    }

    template <typename Control> Control *find(const QString &name) const
    {
        auto *const control = window.findChild<Control *>(name);
        // qFatal ends the whole test program, so callers can use the result without a null check;
        // a renamed control shows up here by its name.
        if (!control)
            qFatal("the exam window has no control %s", qPrintable(name));
        return control;
    }

    void click(QAbstractButton *button)
    {
        // The press goes through the fake clock with the double-click interval first, so the test
        // need not sleep between two presses of the same button.
        clock.awaitPress(QApplication::doubleClickInterval());
        // The press lands near the left edge at half height, where a radio button has its
        // indicator. The middle of a wide radio button can lie beyond its text, where a click
        // selects nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        note();
    }

    // Signs in, then answers each question, wrongly at the positions in `wrong`.
    void take(const QString &number, const QList<int> &wrong)
    {
        // Filling the fields adds nothing to `screens`; the first line is noted after the Go press
        // below.
        find<QLineEdit>(QStringLiteral("EmployeeNum"))->setText(number);
        find<QLineEdit>(QStringLiteral("First"))->setText(QStringLiteral("Ann"));
        find<QLineEdit>(QStringLiteral("Last"))->setText(QStringLiteral("Lee"));
        click(find<QPushButton>(QStringLiteral("Go")));
        // The loop stops when the window closes or leaves the questions, so a sign-in that leads
        // to no question leaves just the one line from the Go press.
        for (int position = 0; window.isVisible() && window.currentScreen() == ExamWindow::Screen::Question;
             ++position) {
            const int correct = position % 4;
            // The wrong choice is the next answer round: for position 3 the right one is 3, so (3
            // + 1) % 4 selects 0.
            click(find<QRadioButton>(
                QStringLiteral("Answer%1").arg(wrong.contains(position) ? (correct + 1) % 4 : correct)));
            click(find<QPushButton>(QStringLiteral("Go")));
            // The extra press is made just where the right answer is being shown; made
            // unconditionally, it would fall on the next question and put `position` out of step.
            if (window.currentScreen() == ExamWindow::Screen::CorrectAnswerShown)
                click(find<QPushButton>(QStringLiteral("Go")));
        }
    }

    // What the screen shows now, as one line.
    void note()
    {
        QStringList shown{find<QPushButton>(QStringLiteral("Go"))->text()};
        for (int index = 0; index < 6; ++index) {
            const QLabel *label = find<QLabel>(QStringLiteral("Label%1").arg(index));
            // isVisible() is also false for a control whose window is hidden, so after the window
            // has closed the labels all read "(hidden)".
            shown << (label->isVisible() ? label->text() : QStringLiteral("(hidden)"));
        }
        for (int index = 0; index < 4; ++index) {
            const QRadioButton *answer = find<QRadioButton>(QStringLiteral("Answer%1").arg(index));
            // The two-argument arg() calls fill %1 and %2 first and then %3 and %4, so a percent
            // sign in an answer's text is never taken for a placeholder. A selected answer "2.1"
            // on white gives "selected #ffffff 2.1". The colour is part of the line, so a
            // difference in marking fails the comparison too.
            shown << QStringLiteral("%1%2%3 %4")
                         .arg(answer->isVisible() ? QString() : QStringLiteral("hidden "),
                              answer->isChecked() ? QStringLiteral("selected ") : QString())
                         .arg(answer->palette().color(answer->backgroundRole()).name(), answer->text());
        }
        shown << messages.informed << messages.asked;
        screens << shown.join(QStringLiteral(" | "));
    }

    FakeClock clock;
    FakeMessages messages;
    ExamWindow window;
    QStringList screens;
};

// The installation's short date, as the recorder determines it, whatever this side's locale says.
QString todayAsTheRecorderWritesIt()
{
    return QString::fromStdString(
        ExamRecorder::RecorderClock(ExamRecorder::SystemDate::pattern()).todayText());
}

// The screens with the data folder named alike, as the two exams run on folders of their own.
QStringList withFolderNamed(QStringList screens, const QString &folder)
{
    return screens.replaceInStrings(folder, QStringLiteral("(the data folder)"));
}

} // namespace

class RecorderWindowTest : public QObject {
    Q_OBJECT

private slots:
    void sameScreensEitherWay_data();
    void sameScreensEitherWay();
    void recorderGoneMidExam();
};

void RecorderWindowTest::sameScreensEitherWay_data()
{
    QTest::addColumn<int>("questions"); // 0: no bank
    QTest::addColumn<QString>("number");
    QTest::addColumn<QList<int>>("wrong");

    QTest::newRow("every answer right") << 3 << "123456" << QList<int>{};
    // The right answers at positions 0 and 2 are 0 and 2, so take() selects 1 and 3 there.
    QTest::newRow("wrong first and last") << 3 << "000123" << QList<int>{0, 2};
    QTest::newRow("every answer wrong") << 2 << "654321" << QList<int>{0, 1};
    QTest::newRow("no bank") << 0 << "123456" << QList<int>{};
    // The test does not state what should happen to a short number, just that both flows treat it
    // alike.
    QTest::newRow("a five-digit number") << 3 << "12345" << QList<int>{};
}

// The employee sees the same screens and messages whether the window runs the exam or the exam
// recorder does, and the same result is stored, with the recorder's own time and date.
void RecorderWindowTest::sameScreensEitherWay()
{
    QFETCH(int, questions);
    QFETCH(QString, number);
    QFETCH(QList<int>, wrong);

    const ExamData::QuestionBank bank = numberedBank(questions);
    TestFolder localFolder;
    if (questions > 0)
        ExamData::QuestionBankFile::saveQuestionBank(localFolder.dataFolder(), bank);
    Exam local([&](const ExamClock &clock) { return examOnFolder(localFolder.dataFolder(), clock); });
    local.take(number, wrong);

    const RecorderInstallation installation(bank);
    Exam recorded([&](const ExamClock &clock) {
        return std::make_unique<RecorderSession>(installation.program(), clock);
    });
    recorded.take(number, wrong);

    QCOMPARE(withFolderNamed(recorded.screens, installation.data()),
             withFolderNamed(local.screens, localFolder.path()));

    const auto localResults = ExamData::ResultsFile::loadTestRecords(localFolder.dataFolder());
    std::vector<ExamData::TestRecord> expected =
        localResults ? localResults->records() : std::vector<ExamData::TestRecord>();
    std::vector<ExamData::TestRecord> stored = installation.stored();
    QCOMPARE(stored.size(), expected.size());
    for (std::size_t index = 0; index < stored.size(); ++index) {
        QVERIFY(stored[index].totalTime >= 0 && stored[index].totalTime < 60'000);
        QCOMPARE(QString::fromStdString(stored[index].finishDate), todayAsTheRecorderWritesIt());
        expected[index].totalTime = stored[index].totalTime;
        expected[index].finishDate = stored[index].finishDate;
    }
    QVERIFY(stored == expected);
}

// A recorder that ends after the first question leaves an exam that cannot go on: the window says
// so and closes, where otherwise it could not be left until the summary.
void RecorderWindowTest::recorderGoneMidExam()
{
    TestFolder folder;
    // The script waits for one request line, prints one tab-separated question and ends. The
    // backslashes are doubled so that the shell's printf, not the C++ compiler, turns them into
    // tabs and a line end.
    QVERIFY(folder.write(QStringLiteral("exam-recorder"),
                         "#!/bin/sh\nread request\nprintf 'question\\t0\\t2\\tQ\\ta\\tb\\tc\\td\\n'\n"));
    // Without the execute permission the script could not be started at all, which would be a
    // different failure from the one tested.
    QVERIFY(RecorderInstallation::setMode(folder.filePath(QStringLiteral("exam-recorder")), 0755));
    const QString recorder = folder.filePath(QStringLiteral("exam-recorder"));
    Exam exam([&](const ExamClock &clock) { return std::make_unique<RecorderSession>(recorder, clock); });
    // The spy must be connected before take(), since a signal emitted earlier would not be
    // counted.
    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    exam.take(QStringLiteral("123456"), {});

    // Comparing the whole list also shows that the message came once and that no other came with
    // it.
    QCOMPARE(
        exam.messages.informed,
        QStringList{QStringLiteral("The exam recorder %1 ended without an answer. The exam cannot go on.")
                        .arg(recorder)});
    QCOMPARE(ended.count(), 1);
    QVERIFY(!exam.window.isVisible());
}

QTEST_MAIN(RecorderWindowTest)
#include "RecorderWindowTest.moc"
