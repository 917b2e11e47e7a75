"""The road of one exam (exam_road.py) through the three real programs on Linux, on a copy of the
suite folder, with the windows read through the accessibility interface as a screen reader reads
them: the names of the controls, the screens and their messages, the state of the answers and
where the keyboard is, the wrong answer as the focused Continue says it, the tally, and the
context menus of Resultor.

    road_of_one_exam.py SUITE_FOLDER SCREENSHOT_FOLDER

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...).
"""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import desktop
import pyatspi
from desktop import click, key, wait_for
from exam_files import BANK, record_date, split_record
from exam_road import ExamRoad, drive
from road_layout import ANSWER_OPTIONS, CLIENT_SIZES, RADIO_MARK_X
from screen_driver import SETTLE_SECONDS, TITLES
from verdicts import check, check_equal

# What the test of the programs on two mounts of a shared volume takes from this road besides.
from exam_files import bank_bytes  # noqa: F401,E402
from exam_road import DELETE_QUESTION  # noqa: F401,E402
from road_layout import (ADD_QUESTION, ANSWER_BOXES, CORRECT_OPTIONS, DELETE_RECORD, EMPLOYEE_NUM,  # noqa: F401,E402
                         FIRST, GO, GO_RESIZED, LAST)

PROGRAMS = ('Questionnaire', 'Resultor', 'Quizsmith')

# The accessible names of Quizsmith's boxes and of Questionnaire's sign-in boxes.
BOX_NAMES = ['Question', 'Answer 1:', 'Answer 2:', 'Answer 3:', 'Answer 4:']
SIGN_IN_BOXES = ['Employee Number', 'Employee First Name', 'Employee Last Name']
QUESTION_LIST = 'Question #'

# Every wait has its own deadline; this bounds the whole road.
OVERALL_SECONDS = 180

MessageBox = collections.namedtuple('MessageBox', 'dialog window')


class Road(ExamRoad):
    def __init__(self, suite, screens):
        self.folder = tempfile.mkdtemp(prefix='exam-e2e-')
        for program in PROGRAMS:
            shutil.copy2(os.path.join(suite, program), self.folder)
        super().__init__(self.folder, screens)
        self.environment = desktop.program_environment(os.path.join(self.folder, '.runtime'))

    def start(self, name):
        return self.add(desktop.Program(self.folder, name, TITLES[name], self.environment))

    def after(self, program, action, what, arrival):
        action()
        arrival()

    def screenshot(self, program, name, box=None):
        """Captures a screen; a main window's client size is checked against its layout."""
        path = self.screenshot_path(name)
        captured = desktop.capture(box.window if box else program.window, path)
        if box is None:
            width, height = CLIENT_SIZES[program.name]
            check_equal(captured, (width, program.client_top + height),
                        f'client size of {program.name} below its menu bar in {name}.png')
        print(f'captured {path} ({captured[0]}x{captured[1]})')
        return path

    def close(self, program):
        desktop.close_window(program.window)
        program.wait_for_exit()

    def message_box(self, program, text):
        return MessageBox(*program.message_box(text))

    def answer(self, program, box, button):
        program.answer(box.dialog, button)

    def choose_answer(self, exam, index):
        choose_answer(exam, index)

    def clean_up(self, failed):
        self.stop_all(failed)
        shutil.rmtree(self.folder, ignore_errors=True)

    # Quizsmith

    def editor_empty(self, editor):
        check_equal([box.name for box in editor.all(pyatspi.ROLE_TEXT)], BOX_NAMES,
                    'accessible names of the editor\'s boxes')
        options = editor.all(pyatspi.ROLE_RADIO_BUTTON)
        check(len(options) == 4 and not any(desktop.is_checked(option) for option in options),
              'Quizsmith on no bank shows a correct answer')

    def question_added(self, editor, number):
        wait_for(f'question {number} to be added',
                 lambda: len(editor.all(pyatspi.ROLE_LIST_ITEM, showing=False)) == number)

    def question_typed(self, editor, number):
        question, answers, correct = BANK[number - 1]
        expected = (question, *answers)
        wait_for(f'Quizsmith to show question {number} as typed',
                 lambda: tuple(desktop.text_of(editor.control(pyatspi.ROLE_TEXT, name))
                               for name in BOX_NAMES) == expected)
        wait_for(f'Quizsmith to mark answer {correct + 1} of question {number} correct',
                 lambda: [desktop.is_checked(option) for option in editor.all(pyatspi.ROLE_RADIO_BUTTON)]
                 == [index == correct for index in range(4)])

    def editor_full(self, editor):
        entries = [item.name for item in editor.all(pyatspi.ROLE_LIST_ITEM, showing=False)]
        check_equal(entries, ['1', '2', '3'], 'entries of QuestionList')
        check_equal([box.name for box in editor.all(pyatspi.ROLE_COMBO_BOX)], [QUESTION_LIST],
                    'QuestionList to a screen reader')

    # Questionnaire

    def sign_in_shown(self, exam):
        check('Welcome To The Pharmacology Exam' in exam.labels(), 'the sign-in screen has no welcome')
        check_equal([(window.getRole(), window.name) for window in exam.application],
                    [(pyatspi.ROLE_FRAME, 'Test')], 'the exam window to a screen reader')
        check_equal([box.name for box in exam.all(pyatspi.ROLE_TEXT)], SIGN_IN_BOXES,
                    'accessible names of the sign-in boxes')

    def sign_in_refused(self, exam, box):
        check_equal(box.dialog.name, 'Questionnaire', 'title of the sign-in message')

    def sign_in_kept(self, exam):
        check_equal(exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Go').name, 'Go', 'Go after the refusal')
        check_equal(desktop.text_of(exam.control(pyatspi.ROLE_TEXT, 'Employee Number')), '12345',
                    'EmployeeNum after the refusal')

    def question_shown(self, exam, position):
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Accept')
        question, answers, _ = BANK[position]
        shown = lambda: (exam.labels(), [option.name for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)])
        try:
            wait_for(f'question {position + 1} with its answers', lambda: question in shown()[0]
                     and shown()[1] == list(answers))
        except desktop.DriverError as error:
            raise desktop.DriverError(f'{error}; the window shows {shown()}') from None
        options = exam.all(pyatspi.ROLE_RADIO_BUTTON)
        check_equal([desktop.is_checked(option) for option in options], [True, False, False, False],
                    f'selected answer of question {position + 1} when shown')

    def double_click_answered_once(self, exam):
        check_equal(exam.find(pyatspi.ROLE_PUSH_BUTTON, 'Continue'), None, 'Continue after a double click on Accept')
        check_equal([desktop.is_checked(option) for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)],
                    [True, False, False, False], 'answers of question 2 after a double click')
        # The wrong answer to question 2 comes next: from now on the test hears what a screen
        # reader hears of a change of description.
        self.told = listen(exam, 'object:property-change:accessible-description')

    def correct_answer_shown(self, exam):
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Continue')
        # What a screen reader says there: the control with the focus and the change of its
        # description, which it speaks, both name the correct answer.
        focused = wait_for('the focus on Continue', lambda: focused_control(exam, pyatspi.ROLE_PUSH_BUTTON))
        wrong = f'Wrong answer. The correct answer is answer {BANK[1][2] + 1}: {BANK[1][1][BANK[1][2]]}'
        check_equal((focused.name, focused.description), ('Continue', wrong),
                    'the focused control after a wrong answer')
        wait_for('the change of Continue\'s description on the accessibility bus',
                 lambda: any(name == 'Continue' and description == wrong for name, description in self.told))
        self.progress = wait_for('the progress line frozen on the Continue screen', lambda: next(
            (name for name in exam.labels() if name.startswith('Question 2 of 3')), None))
        check(re.fullmatch(r'Question 2 of 3: 1 answered correctly\. - \d+:\d\d', self.progress),
              f'progress line on the Continue screen: {self.progress!r}')
        # A screen reader hears which answer is the correct one, not only its colour.
        correct = BANK[1][2]
        check_equal([option.description for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)],
                    ['The correct answer' if index == correct else '' for index in range(4)],
                    'descriptions of the answers on the Continue screen')
        check_equal(exam.all(pyatspi.ROLE_RADIO_BUTTON)[correct].name, BANK[1][1][correct],
                    'caption of the correct answer on the Continue screen')

    def keyboard_on_answer(self, exam, position, index):
        wait_for(f'the keyboard on answer {index + 1} of question {position + 1}, selected',
                 lambda: selected_focus(exam) == BANK[position][1][index])

    def pause_kept(self, exam):
        check_equal(exam.labels().count(self.progress), 1, 'the progress line during the pause')

    def summary_shown(self, exam):
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Exit')
        labels = exam.labels()
        for caption in ('EXAM SUMMARY',
                        'Of the 3 questions you have answered, 66.6666666666667% '
                        'were answered correctly.',
                        'You have not passed this test.'):
            check(caption in labels, f'the summary does not show "{caption}": {labels}')
        check(any(re.fullmatch(r'Question 3 of 3: 2 answered correctly\. - \d+:\d\d', name)
                  for name in labels), f'no final progress line in {labels}')

    # Resultor

    def results_shown(self, viewer, record):
        seconds = split_record(record)[4] // 1000
        self.details = ['Employee Number : 12345', 'Employee Name : Lee, Ann', f'Finish Time : {record_date(record)}',
                        f'Total Time : {seconds // 60}:{seconds % 60:02d}',
                        'Number Questions Wrong : 1', 'Questions Wrong : 2']
        wait_for('the details of the record', lambda: all(d in viewer.labels() for d in self.details))
        tally = viewer.control(pyatspi.ROLE_LIST, 'Questions Wrong')
        check_equal([item.name for item in desktop.descendants(tally)],
                    ['Q1 - 0', 'Q2 - 1', 'Q3 - 0'], 'WrongList')
        box = viewer.control(pyatspi.ROLE_COMBO_BOX, None)
        check_equal([item.name for item in desktop.descendants(box)
                     if item.getRole() == pyatspi.ROLE_LIST_ITEM], ['12345'], 'EmployeeBox entries')
        for keys in ('shift+F10', 'Menu'):
            open_context_menu(viewer, keys)

    def delete_asked(self, viewer, box):
        check_equal(box.dialog.name, 'Resultor', 'title of the deletion question')

    def results_deleted(self, viewer):
        wait_for('both lists to be empty', lambda: not [
            item for item in desktop.descendants(viewer.application)
            if item.getRole() == pyatspi.ROLE_LIST_ITEM])
        check(all(d in viewer.labels() for d in self.details), 'the deleted record\'s details are gone')


def open_context_menu(program, keys):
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


def open_menus(program):
    """The program's windows on screen besides its main window: a pop-up menu made for the moment
    is one, though the accessibility bus does not list it."""
    completed = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.process.pid)],
                               capture_output=True, text=True, timeout=desktop.WAIT_SECONDS)
    return [int(line) for line in completed.stdout.split() if int(line) != program.window]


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


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    road = Road(sys.argv[1], sys.argv[2])
    return drive(road, road.walk, 'the road of one exam', OVERALL_SECONDS)


if __name__ == '__main__':
    sys.exit(main())
