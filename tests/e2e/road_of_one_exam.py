"""The road of one exam through the three real programs, on a copy of the suite folder.

Quizsmith writes a bank of three questions on a folder without one; Questionnaire refuses one
sign-in, then takes the exam with one wrong answer, said to a screen reader by the focused
Continue, and a pause on the Continue screen (a double click on Accept answers only the question
it was aimed at), and answers the last question with the keyboard; Resultor
shows the record and the tally and deletes the record after confirmation. Between the steps the
data files are checked byte for byte, and every screen is captured as a PNG.

    road_of_one_exam.py SUITE_FOLDER SCREENSHOT_FOLDER

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import desktop
import pyatspi
from desktop import DriverError, click, click_twips, key, type_text, wait_for
from exam_files import BANK, bank_bytes, is_today, one_record_bytes, record_date
from road_layout import (ADD_QUESTION, ANSWER_BOXES, ANSWER_OPTIONS, CLIENT_SIZES, CORRECT_GREEN, CORRECT_OPTIONS,
                         DELETE_RECORD, EMPLOYEE_NUM, FIRST, GO, GO_RESIZED, LAST, RADIO_MARK_X)
from verdicts import check, check_equal

PROGRAMS = ('Questionnaire', 'Resultor', 'Quizsmith')

# The accessible names of Quizsmith's boxes and of Questionnaire's sign-in boxes.
BOX_NAMES = ['Question', 'Answer 1:', 'Answer 2:', 'Answer 3:', 'Answer 4:']
SIGN_IN_BOXES = ['Employee Number', 'Employee First Name', 'Employee Last Name']
NUMBER_MESSAGE = 'Please put in your 6 digit employee number.'
DELETE_QUESTION = 'Are you sure you want to delete this record?'
QUESTION_LIST = 'Question #'

PAUSE_SECONDS = 2.5

# Go ignores a press that comes sooner than the double-click interval (Qt's 400 ms when the
# desktop sets none) after a new screen or question; a deliberate press waits that long.
SETTLE_SECONDS = 0.6

# Every wait has its own deadline; this bounds the whole road.
OVERALL_SECONDS = 180


class Road:
    def __init__(self, suite, screens):
        self.folder = tempfile.mkdtemp(prefix='exam-e2e-')
        for program in PROGRAMS:
            shutil.copy2(os.path.join(suite, program), self.folder)
        self.screens = screens
        os.makedirs(screens, exist_ok=True)
        self.environment = desktop.program_environment(os.path.join(self.folder, '.runtime'))
        self.running = []

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), 'rb') as file:
            return file.read()

    def start(self, name, title):
        program = desktop.Program(self.folder, name, title, self.environment)
        self.running.append(program)
        return program

    def screenshot(self, program, name, window=None):
        """Captures a screen; a main window's client size is checked against its layout."""
        path = os.path.join(self.screens, name + '.png')
        captured = desktop.capture(window or program.window, path)
        if window is None:
            width, height = CLIENT_SIZES[program.name]
            check_equal(captured, (width, program.client_top + height),
                        f'client size of {program.name} below its menu bar in {name}.png')
        print(f'captured {path} ({captured[0]}x{captured[1]})')
        return path

    def capture_display(self):
        """The whole display at the moment of a failure, for the person who reads the log."""
        path = os.path.join(self.screens, 'failure.png')
        try:
            desktop.capture('root', path)
            print(f'the display at the failure: {path}', file=sys.stderr)
        except DriverError as error:
            print(f'the display could not be captured: {error}', file=sys.stderr)

    def clean_up(self, failed):
        for program in self.running:
            output = program.stop()
            if failed and output:
                print(f'--- output of {program.name}:\n{output}', file=sys.stderr)
        shutil.rmtree(self.folder, ignore_errors=True)

    # Quizsmith

    def write_bank(self):
        editor = self.start('Quizsmith', 'Quizsmith')
        self.screenshot(editor, 'quizsmith-empty')
        check_equal([box.name for box in editor.all(pyatspi.ROLE_TEXT)], BOX_NAMES,
                    'accessible names of the editor\'s boxes')
        options = editor.all(pyatspi.ROLE_RADIO_BUTTON)
        check(len(options) == 4 and not any(desktop.is_checked(option) for option in options),
              'Quizsmith on no bank shows a correct answer')
        for number, (question, answers, correct) in enumerate(BANK, start=1):
            click_twips(editor, *ADD_QUESTION)
            wait_for(f'question {number} to be added', lambda: len(
                editor.all(pyatspi.ROLE_LIST_ITEM, showing=False)) == number)
            for box, text in zip(ANSWER_BOXES, (question, *answers)):
                click_twips(editor, *box)
                type_text(text)
            click_twips(editor, *CORRECT_OPTIONS[correct])
            expected = (question, *answers)
            wait_for(f'Quizsmith to show question {number} as typed',
                     lambda: tuple(desktop.text_of(editor.control(pyatspi.ROLE_TEXT, name))
                                   for name in BOX_NAMES) == expected)
            wait_for(f'Quizsmith to mark answer {correct + 1} of question {number} correct',
                     lambda: [desktop.is_checked(option)
                              for option in editor.all(pyatspi.ROLE_RADIO_BUTTON)]
                     == [index == correct for index in range(4)])
        entries = [item.name for item in editor.all(pyatspi.ROLE_LIST_ITEM, showing=False)]
        check_equal(entries, ['1', '2', '3'], 'entries of QuestionList')
        check_equal([box.name for box in editor.all(pyatspi.ROLE_COMBO_BOX)], [QUESTION_LIST],
                    'QuestionList to a screen reader')
        self.screenshot(editor, 'quizsmith-editor')
        desktop.close_window(editor.window)
        editor.wait_for_exit()
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat after Quizsmith')

    # Questionnaire

    def take_exam(self):
        exam = self.start('Questionnaire', 'Test')
        self.screenshot(exam, 'questionnaire-sign-in')
        check('Welcome To The Pharmacology Exam' in exam.labels(), 'the sign-in screen has no welcome')
        check_equal([(window.getRole(), window.name) for window in exam.application],
                    [(pyatspi.ROLE_FRAME, 'Test')], 'the exam window to a screen reader')
        check_equal([box.name for box in exam.all(pyatspi.ROLE_TEXT)], SIGN_IN_BOXES,
                    'accessible names of the sign-in boxes')

        click_twips(exam, *EMPLOYEE_NUM)
        type_text('12345')
        click_twips(exam, *GO)
        dialog, box = exam.message_box(NUMBER_MESSAGE)
        check_equal(dialog.name, 'Questionnaire', 'title of the sign-in message')
        self.screenshot(exam, 'questionnaire-refused', window=box)
        exam.answer(dialog, 'OK')
        check_equal(exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Go').name, 'Go', 'Go after the refusal')
        check_equal(desktop.text_of(exam.control(pyatspi.ROLE_TEXT, 'Employee Number')), '12345',
                    'EmployeeNum after the refusal')
        check(not os.path.exists(self.path('teststaken.dat')), 'a refused sign-in wrote results')

        click_twips(exam, *EMPLOYEE_NUM)
        key('Home')
        type_text('0')
        click_twips(exam, *FIRST)
        type_text('Ann')
        click_twips(exam, *LAST)
        type_text('Lee')
        started = time.monotonic()
        click_twips(exam, *GO)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Accept')
        self.wait_for_question(exam, 0)
        self.screenshot(exam, 'questionnaire-question')

        # Question 1 right, by a double click on Accept whose second click must not answer
        # question 2; question 2 wrong (the first answer stays selected), question 3 right.
        choose_answer(exam, BANK[0][2])
        time.sleep(SETTLE_SECONDS)
        double_click_twips(exam, *GO_RESIZED)
        self.wait_for_question(exam, 1)
        time.sleep(SETTLE_SECONDS)
        check_equal(exam.find(pyatspi.ROLE_PUSH_BUTTON, 'Continue'), None,
                    'Continue after a double click on Accept')
        check(not os.path.exists(self.path('teststaken.dat')), 'a double click wrote results')
        check_equal([desktop.is_checked(option) for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)],
                    [True, False, False, False], 'answers of question 2 after a double click')
        told = listen(exam, 'object:property-change:accessible-description')
        click_twips(exam, *GO_RESIZED)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Continue')
        paused = time.monotonic()
        # What a screen reader says there: the control with the focus and the change of its
        # description, which it speaks, both name the correct answer.
        focused = wait_for('the focus on Continue', lambda: focused_control(exam, pyatspi.ROLE_PUSH_BUTTON))
        wrong = f'Wrong answer. The correct answer is answer {BANK[1][2] + 1}: {BANK[1][1][BANK[1][2]]}'
        check_equal((focused.name, focused.description), ('Continue', wrong), 'the focused control after a '
                    'wrong answer')
        wait_for('the change of Continue\'s description on the accessibility bus',
                 lambda: any(name == 'Continue' and description == wrong for name, description in told))
        progress = wait_for('the progress line frozen on the Continue screen', lambda: next(
            (name for name in exam.labels() if name.startswith('Question 2 of 3')), None))
        check(re.fullmatch(r'Question 2 of 3: 1 answered correctly\. - \d+:\d\d', progress),
              f'progress line on the Continue screen: {progress!r}')
        screen = self.screenshot(exam, 'questionnaire-correct-answer')
        correct = BANK[1][2]
        option = ANSWER_OPTIONS[correct]
        check_equal(desktop.pixel(screen, 470, (option[1] + option[3] // 2) // 15), CORRECT_GREEN,
                    'colour of the correct answer on the Continue screen')
        # A screen reader hears which answer is the correct one, not only its colour.
        check_equal([option.description for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)],
                    ['The correct answer' if index == correct else '' for index in range(4)],
                    'descriptions of the answers on the Continue screen')
        check_equal(exam.all(pyatspi.ROLE_RADIO_BUTTON)[correct].name, BANK[1][1][correct],
                    'caption of the correct answer on the Continue screen')
        time.sleep(PAUSE_SECONDS)  # longer than SETTLE_SECONDS
        check_equal(exam.labels().count(progress), 1, 'the progress line during the pause')
        pause = time.monotonic() - paused
        click_twips(exam, *GO_RESIZED)
        self.wait_for_question(exam, 2)
        # Question 3 by the keyboard: Shift+Tab from Accept enters the answers at the selected
        # one, the arrows move the selection, and Enter accepts what is selected.
        key('shift+Tab')
        wait_for('Shift+Tab to reach the selected answer', lambda: selected_focus(exam) == BANK[2][1][0])
        for _ in range(BANK[2][2]):
            key('Down')
        wait_for('the arrows to select the correct answer',
                 lambda: selected_focus(exam) == BANK[2][1][BANK[2][2]])
        time.sleep(SETTLE_SECONDS)
        key('Return')
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Exit')
        finished = time.monotonic()

        labels = exam.labels()
        for caption in ('EXAM SUMMARY',
                        'Of the 3 questions you have answered, 66.6666666666667% '
                        'were answered correctly.',
                        'You have not passed this test.'):
            check(caption in labels, f'the summary does not show "{caption}": {labels}')
        check(any(re.fullmatch(r'Question 3 of 3: 2 answered correctly\. - \d+:\d\d', name)
                  for name in labels), f'no final progress line in {labels}')
        self.screenshot(exam, 'questionnaire-summary')
        time.sleep(SETTLE_SECONDS)

        record = self.read('teststaken.dat')
        total_time = check_record(record, 12345, 'Ann', 'Lee', [1])
        wall = (finished - started) * 1000
        check(0 < total_time < wall - pause * 1000,
              f'TotalTime {total_time} ms counts the pause: wall time {wall:.0f} ms, '
              f'pause {pause * 1000:.0f} ms')
        click_twips(exam, *GO_RESIZED)
        exam.wait_for_exit()
        check_equal(self.read('teststaken.dat'), record, 'teststaken.dat after Exit')
        return total_time

    def open_context_menu(self, program, keys):
        """The keys open one context menu, with the window's commands; Escape closes it."""
        # A click on a caption gives the window the keyboard without a window manager.
        click(program.window, 200, program.client_top + 100)
        key(keys)
        menus = wait_for(f'{keys} to open the context menu of {program.name}', lambda: open_menus(program))
        check_equal(len(menus), 1, f'context menus opened by {keys}')
        key('Escape')
        wait_for(f'the context menu of {program.name} to close', lambda: not open_menus(program))
        time.sleep(SETTLE_SECONDS)
        check(not open_menus(program), f'a second context menu after {keys}')

    def wait_for_question(self, exam, position):
        question, answers, _ = BANK[position]
        shown = lambda: (exam.labels(), [option.name for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)])
        try:
            wait_for(f'question {position + 1} with its answers', lambda: question in shown()[0]
                     and shown()[1] == list(answers))
        except DriverError as error:
            raise DriverError(f'{error}; the window shows {shown()}') from None
        options = exam.all(pyatspi.ROLE_RADIO_BUTTON)
        check_equal([desktop.is_checked(option) for option in options], [True, False, False, False],
                    f'selected answer of question {position + 1} when shown')

    # Resultor

    def read_results(self, total_time):
        viewer = self.start('Resultor', 'Resultor')
        seconds = total_time // 1000
        date = record_date(self.read('teststaken.dat'))
        details = ['Employee Number : 12345', 'Employee Name : Lee, Ann', f'Finish Time : {date}',
                   f'Total Time : {seconds // 60}:{seconds % 60:02d}',
                   'Number Questions Wrong : 1', 'Questions Wrong : 2']
        wait_for('the details of the record', lambda: all(d in viewer.labels() for d in details))
        tally = viewer.control(pyatspi.ROLE_LIST, 'Questions Wrong')
        check_equal([item.name for item in desktop.descendants(tally)],
                    ['Q1 - 0', 'Q2 - 1', 'Q3 - 0'], 'WrongList')
        box = viewer.control(pyatspi.ROLE_COMBO_BOX, None)
        check_equal([item.name for item in desktop.descendants(box)
                     if item.getRole() == pyatspi.ROLE_LIST_ITEM], ['12345'], 'EmployeeBox entries')
        self.screenshot(viewer, 'resultor-results')
        for keys in ('shift+F10', 'Menu'):
            self.open_context_menu(viewer, keys)

        click_twips(viewer, *DELETE_RECORD)
        dialog, window = viewer.message_box(DELETE_QUESTION)
        check_equal(dialog.name, 'Resultor', 'title of the deletion question')
        self.screenshot(viewer, 'resultor-delete', window=window)
        viewer.answer(dialog, 'Yes')
        wait_for('teststaken.dat to be deleted', lambda: not os.path.exists(self.path('teststaken.dat')))
        check(not os.path.exists(self.path('teststaken.dat2')), 'teststaken.dat2 left behind')
        wait_for('both lists to be empty', lambda: not [
            item for item in desktop.descendants(viewer.application)
            if item.getRole() == pyatspi.ROLE_LIST_ITEM])
        check(all(d in viewer.labels() for d in details), 'the deleted record\'s details are gone')
        desktop.close_window(viewer.window)
        viewer.wait_for_exit()
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat at the end')


def open_menus(program):
    """The program's windows on screen besides its main window: a pop-up menu made for the moment
    is one, though the accessibility bus does not list it."""
    completed = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.process.pid)],
                               capture_output=True, text=True, timeout=desktop.WAIT_SECONDS)
    return [int(line) for line in completed.stdout.split() if int(line) != program.window]


def double_click_twips(program, left, top, width, height):
    """Two clicks as quick as a double click, into the middle of a control."""
    x, y = desktop.twips_centre(program, left, top, width, height)
    desktop.run(['xdotool', 'mousemove', '--window', str(program.window), str(x), str(y),
                 'click', '--repeat', '2', '--delay', '80', '1'])


def focused_control(program, role):
    """The program's control with the keyboard focus, when it has this role."""
    return next((control for control in program.all(role) if control.getState().contains(pyatspi.STATE_FOCUSED)),
                None)


def selected_focus(exam):
    """The caption of the answer with the focus, when it is also the selected one."""
    answer = focused_control(exam, pyatspi.ROLE_RADIO_BUTTON)
    return answer.name if answer is not None and desktop.is_checked(answer) else None


def listen(program, event_type):
    """The (name, description) of each control of the program that raises the event from now on,
    as the accessibility bus delivers it to a screen reader."""
    heard = []

    def hear(event):
        if event.host_application is not None and event.host_application.name == program.name:
            heard.append((event.source.name, event.source.description))
    pyatspi.Registry.registerEventListener(hear, event_type)
    return heard


def choose_answer(exam, index):
    _, top, _, height = ANSWER_OPTIONS[index]
    click(exam.window, RADIO_MARK_X, (top + height // 2) // desktop.TWIPS_PER_PIXEL)
    wait_for(f'answer {index + 1} to be selected', lambda: desktop.is_checked(
        exam.all(pyatspi.ROLE_RADIO_BUTTON)[index]))


def check_record(data, employee, first, last, wrong):
    """Checks a results file of one record byte for byte; returns its TotalTime."""
    check_equal(data[:2], b'\x01\x00', 'record count of teststaken.dat')
    expected, date, total_time = one_record_bytes(data, employee, first, last, wrong)
    check(is_today(date), f'FinishDate {date!r} is not today')
    check_equal(data, expected, 'teststaken.dat')
    return total_time


def drive(road, steps, success):
    """Takes the steps on the road within the overall time and returns the exit status; a failure
    is printed with a capture of the display."""
    def out_of_time(_signal, _frame):
        raise DriverError(f'the run took longer than {OVERALL_SECONDS} s')
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(OVERALL_SECONDS)
    failed = True
    try:
        steps()
        failed = False
    except DriverError as error:
        print(f'FAIL: {error}', file=sys.stderr)
        road.capture_display()
    finally:
        signal.alarm(0)
        road.clean_up(failed)
    if failed:
        return 1
    print(f'PASS: {success}')
    return 0


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    road = Road(sys.argv[1], sys.argv[2])

    def steps():
        road.write_bank()
        road.read_results(road.take_exam())
    return drive(road, steps, 'the road of one exam')


if __name__ == '__main__':
    sys.exit(main())
