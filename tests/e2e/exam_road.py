"""The road of one exam through the three real programs, written once for every way the tests
drive them: on Linux read through the accessibility bus (road_of_one_exam.py), and only through
the X server, by their windows' pixels, under Wine and beside it on Linux
(tests/windows/road_under_wine.py).

Quizsmith writes a bank of three questions on a folder without one; Questionnaire refuses one
sign-in, then takes the exam with one wrong answer and a pause on the Continue screen (a double
click on Accept answers only the question it was aimed at) and answers the last question with the
keyboard; Resultor shows the record and
deletes it after confirmation. Between the steps the data files are checked byte for byte, every
window is captured as a PNG, and the record's total time is checked against the time on the
clock less the pause.
"""

import os
import signal
import subprocess
import sys
import time

from exam_files import BANK, bank_bytes, is_today, one_record_bytes
from road_layout import (ADD_QUESTION, ANSWER_BOXES, ANSWER_OPTIONS, CORRECT_GREEN, CORRECT_OPTIONS,
                         DELETE_RECORD, EMPLOYEE_NUM, FIRST, GO, GO_RESIZED, LAST, TWIPS_PER_PIXEL)
from screen_driver import (SETTLE_SECONDS, choose_answer, key, png_pixel, steady, type_text, wait_for,
                           wait_for_change, windows_named)
from verdicts import DriverError, check, check_equal

NUMBER_MESSAGE = 'Please put in your 6 digit employee number.'
DELETE_QUESTION = 'Are you sure you want to delete this record?'
PAUSE_SECONDS = 2.5


class ExamRoad:
    """The road's steps over programs that a subclass starts (`start`, which keeps the program
    among those `running` and gives an object with `name`, `window`, `client_top`, `click(control, count=1)`, `wait_for_exit()` and
    `stop()`).

    The subclass says how it sees a window answer: `after(program, action, what, arrival)` does
    the action and returns once the window shows `what` came, which `arrival` (one of the methods
    below that read a window, with its arguments bound) may check. Those methods do nothing
    here; a subclass that can read the windows beyond their pixels checks what they show."""

    def __init__(self, data, screens, prefix=''):
        self.data = data
        self.screens = screens
        self.prefix = prefix
        os.makedirs(screens, exist_ok=True)
        self.running = []

    def path(self, name):
        return os.path.join(self.data, name)

    def read(self, name):
        with open(self.path(name), 'rb') as file:
            return file.read()

    def screenshot_path(self, name):
        return os.path.join(self.screens, self.prefix + name + '.png')

    # What a subclass provides.

    def start(self, name):
        raise NotImplementedError

    def after(self, program, action, what, arrival):
        raise NotImplementedError

    def screenshot(self, program, name, box=None):
        """Captures the program's main window, or its message box; returns the PNG's path."""
        raise NotImplementedError

    def close(self, program):
        raise NotImplementedError

    def message_box(self, program, text):
        raise NotImplementedError

    def answer(self, program, box, button):
        """Presses the button of the message box (OK, Yes) and waits until the box is gone."""
        raise NotImplementedError

    def choose_answer(self, exam, index):
        raise NotImplementedError

    # What a window shows beyond its pixels, for a subclass that can read it.

    def editor_empty(self, editor):
        pass

    def question_added(self, editor, number):
        pass

    def question_typed(self, editor, number):
        pass

    def editor_full(self, editor):
        pass

    def sign_in_shown(self, exam):
        pass

    def sign_in_refused(self, exam, box):
        pass

    def sign_in_kept(self, exam):
        pass

    def question_shown(self, exam, position):
        pass

    def double_click_answered_once(self, exam):
        pass

    def correct_answer_shown(self, exam):
        pass

    def keyboard_on_answer(self, exam, position, index):
        pass

    def pause_kept(self, exam):
        pass

    def summary_shown(self, exam):
        pass

    def results_shown(self, viewer, record):
        pass

    def delete_asked(self, viewer, box):
        pass

    def results_deleted(self, viewer):
        pass

    # The road.

    def add(self, program):
        self.running.append(program)
        return program

    def write_bank(self):
        editor = self.start('Quizsmith')
        self.screenshot(editor, 'quizsmith-empty')
        self.editor_empty(editor)
        for number, (question, answers, correct) in enumerate(BANK, start=1):
            self.after(editor, lambda: editor.click(ADD_QUESTION), f'question {number} to be added',
                       lambda: self.question_added(editor, number))
            for box, text in zip(ANSWER_BOXES, (question, *answers)):
                editor.click(box)
                type_text(text)
            self.after(editor, lambda: editor.click(CORRECT_OPTIONS[correct]), f'question {number} to be typed',
                       lambda: self.question_typed(editor, number))
        self.editor_full(editor)
        wait_for('the editor to hold still', lambda: steady(editor.window))
        self.screenshot(editor, 'quizsmith-editor')
        self.close(editor)
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat after Quizsmith')

    def take_exam(self):
        """Returns the record's bytes."""
        exam = self.start('Questionnaire')
        self.screenshot(exam, 'questionnaire-sign-in')
        self.sign_in_shown(exam)

        exam.click(EMPLOYEE_NUM)
        type_text('12345')
        exam.click(GO)
        box = self.message_box(exam, NUMBER_MESSAGE)
        self.screenshot(exam, 'questionnaire-refused', box=box)
        self.sign_in_refused(exam, box)
        self.answer(exam, box, 'OK')
        self.sign_in_kept(exam)
        check(not os.path.exists(self.path('teststaken.dat')), 'a refused sign-in wrote results')

        exam.click(EMPLOYEE_NUM)
        key('Home')
        type_text('0')
        exam.click(FIRST)
        type_text('Ann')
        exam.click(LAST)
        type_text('Lee')
        time.sleep(SETTLE_SECONDS)
        started = time.monotonic()
        self.after(exam, lambda: exam.click(GO), 'question 1', lambda: self.question_shown(exam, 0))
        self.screenshot(exam, 'questionnaire-question')

        # Question 1 right, by a double click on Accept whose second click must not answer
        # question 2; question 2 wrong (its first answer stays selected), so the Continue screen
        # shows its correct answer in green; question 3 right, by the keyboard.
        self.choose_answer(exam, BANK[0][2])
        time.sleep(SETTLE_SECONDS)
        self.after(exam, lambda: exam.click(GO_RESIZED, count=2), 'question 2',
                   lambda: self.question_shown(exam, 1))
        time.sleep(SETTLE_SECONDS)
        self.double_click_answered_once(exam)
        check(not os.path.exists(self.path('teststaken.dat')), 'a double click wrote results')
        self.after(exam, lambda: exam.click(GO_RESIZED), 'the Continue screen',
                   lambda: self.correct_answer_shown(exam))
        paused = time.monotonic()
        screen = self.screenshot(exam, 'questionnaire-correct-answer')
        _, top, _, height = ANSWER_OPTIONS[BANK[1][2]]
        check_equal(png_pixel(screen, 470, exam.client_top + (top + height // 2) // TWIPS_PER_PIXEL),
                    CORRECT_GREEN, 'colour of the correct answer on the Continue screen')
        time.sleep(PAUSE_SECONDS)  # longer than SETTLE_SECONDS
        self.pause_kept(exam)
        pause = time.monotonic() - paused
        self.after(exam, lambda: exam.click(GO_RESIZED), 'question 3', lambda: self.question_shown(exam, 2))
        # Shift+Tab from Accept enters the answers at the selected one, the arrows move the
        # selection, and Enter accepts what is selected.
        self.after(exam, lambda: key('shift+Tab'), 'the keyboard on the selected answer',
                   lambda: self.keyboard_on_answer(exam, 2, 0))
        for index in range(1, BANK[2][2] + 1):
            self.after(exam, lambda: key('Down'), f'answer {index + 1} to be selected',
                       lambda: self.keyboard_on_answer(exam, 2, index))
        time.sleep(SETTLE_SECONDS)
        self.after(exam, lambda: key('Return'), 'the summary', lambda: self.summary_shown(exam))
        wait_for('the summary to write the result', lambda: os.path.exists(self.path('teststaken.dat')))
        finished = time.monotonic()
        self.screenshot(exam, 'questionnaire-summary')

        record = wait_for('the whole record', lambda: (data := self.read('teststaken.dat'))[:2] == b'\x01\x00'
                          and len(data) > 6 and data)
        expected, date, total_time = one_record_bytes(record, 12345, 'Ann', 'Lee', [1])
        check_equal(record, expected, 'teststaken.dat')
        check(is_today(date), f'FinishDate {date!r} is not today')
        wall = (finished - started) * 1000
        check(0 < total_time < wall - pause * 1000,
              f'TotalTime {total_time} ms counts the pause: wall time {wall:.0f} ms, pause {pause * 1000:.0f} ms')
        time.sleep(SETTLE_SECONDS)
        exam.click(GO_RESIZED)
        exam.wait_for_exit()
        check_equal(self.read('teststaken.dat'), record, 'teststaken.dat after Exit')
        print(f'the record: FinishDate {date!r}, TotalTime {total_time} ms, every other byte as expected')
        return record

    def read_results(self, record):
        viewer = self.start('Resultor')
        self.results_shown(viewer, record)
        self.screenshot(viewer, 'resultor-results')
        viewer.click(DELETE_RECORD)
        box = self.message_box(viewer, DELETE_QUESTION)
        self.screenshot(viewer, 'resultor-delete', box=box)
        self.delete_asked(viewer, box)
        self.answer(viewer, box, 'Yes')
        wait_for('teststaken.dat to be deleted', lambda: not os.path.exists(self.path('teststaken.dat')))
        check(not os.path.exists(self.path('teststaken.dat2')), 'teststaken.dat2 left behind')
        self.results_deleted(viewer)
        wait_for('Resultor to hold still', lambda: steady(viewer.window))
        self.screenshot(viewer, 'resultor-deleted')
        self.close(viewer)
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat at the end')

    def walk(self):
        self.write_bank()
        self.read_results(self.take_exam())

    def stop_all(self, failed):
        """Ends the programs that still run; what they wrote is shown when the road failed."""
        for program in self.running:
            output = program.stop()
            if failed and output:
                print(f'--- output of {program.name}:\n{output}', file=sys.stderr)
        self.running = []

    def capture_display(self):
        """The whole display at the moment of a failure, for the person who reads the log."""
        path = os.path.join(self.screens, self.prefix + 'failure.png')
        if subprocess.run(['import', '-window', 'root', path], capture_output=True).returncode == 0:
            print(f'the display at the failure: {path}', file=sys.stderr)


class ScreenRoad(ExamRoad):
    """The road where nothing but the X server reaches the programs: each step waits for the
    window to change and to hold still, the message boxes are the program's other windows, and
    keys answer them."""

    KEYS = {'OK': 'Return', 'Yes': 'y'}

    def after(self, program, action, what, arrival):
        before = program.pixels()
        action()
        wait_for_change(program, before, what)

    def screenshot(self, program, name, box=None):
        path = self.screenshot_path(name)
        subprocess.run(['import', '-window', str(box or program.window), path], check=True, timeout=30)
        print(f'captured {path}')
        return path

    def message_box(self, program, text):
        box = program.message_box()
        wait_for('the message box to be drawn', lambda: steady(box))
        return box

    def answer(self, program, box, button):
        key(self.KEYS[button])
        wait_for('the message box to close', lambda: box not in windows_named(program.name))

    def choose_answer(self, exam, index):
        choose_answer(exam, index, exam.pixels())


def drive(road, steps, success, seconds):
    """Takes the steps on the road within `seconds` and returns the exit status; a failure is
    printed with a capture of the display."""
    def out_of_time(_signal, _frame):
        raise DriverError(f'the run took longer than {seconds} s')
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(seconds)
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
