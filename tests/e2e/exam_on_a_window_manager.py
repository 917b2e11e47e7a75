"""The exam suite under a real window manager (openbox), with texts too long for the exam screen
and characters the files cannot keep.

Quizsmith opens a bank whose first question and one of its answers do not fit the exam screen and
marks both boxes; a symbol typed into another box is marked too, and closing asks before saving it
as "?". Questionnaire asks the window manager for no close, minimise or maximise functions, names
its window class and icon, is signed in with Enter, shows the long question in its tooltip and the
long answer cut with "…", and ignores the window manager's close while the questions run.

    exam_on_a_window_manager.py SUITE_FOLDER SCREENSHOT_FOLDER

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...).
"""

import os
import subprocess
import sys
import time

import desktop
import pyatspi
from desktop import DriverError, click_twips, key, type_text, wait_for
from exam_files import bank_bytes
from road_layout import ANSWER_BOXES, EMPLOYEE_NUM, FIRST, LAST
from road_of_one_exam import OVERALL_SECONDS, SETTLE_SECONDS, MessageBox, Road, drive
from verdicts import check, check_equal

LONG_QUESTION = ('A patient takes two tablets of 250 mg every eight hours and asks whether the dose '
                 'may be doubled on a day with strong pain, after a meal, together with the other '
                 'medicines on the plan, which already include a painkiller of the same group, a '
                 'drug for the stomach and one for the blood pressure: what is the right advice?')
LONG_ANSWER = 'Not without asking the doctor first, since the painkillers of one group add up'
BANK = [
    (LONG_QUESTION, ('Yes', 'No', 'Only after a meal', LONG_ANSWER), 3),
    ('What does mg stand for?', ('Megagram', 'Microgram', 'Millilitre', 'Milligram'), 3),
]
QUESTION_LIST = (840, 0, 615, 315)
CUT_OFF = 'shows cut off in the exam'
SYMBOL = '\u2265'  # ≥, which Windows-1252 lacks
SYMBOL_KEYSYM = 'greaterthanequal'
SUBSTITUTE_QUESTION = (f'Question 2 holds characters that the question bank cannot keep: '
                       f'\u201c{SYMBOL}\u201d.\n\nSaved now, they become "?", and control characters '
                       f'are left out. Save the questions so?')

# _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
MWM_HINTS_FUNCTIONS = 0x1
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x1, 0x8, 0x10, 0x20


def start_window_manager():
    manager = subprocess.Popen(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    wait_for('openbox to manage the display', lambda: '_NET_SUPPORTING_WM_CHECK(WINDOW)' in
             desktop.run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK']))
    return manager


def window_property(window, name):
    """The value of a property of an X window as xprop prints it after "=", or None."""
    line = desktop.run(['xprop', '-id', str(window), name]).strip()
    return line.split('=', 1)[1].strip() if '=' in line else None


def description(accessible):
    """A control's accessible description: its tooltip, where it has no description of its own."""
    return accessible.description


def answer_by_key(program, name):
    """Answers the message box that has the focus with a key and waits until it is gone."""
    key(name)
    wait_for(f'{program.name}: the message box to close', lambda: program.process.poll() is not None
             or not any(a.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and desktop.is_showing(a)
                        for a in desktop.descendants(program.application)))


class WindowManagerRoad(Road):
    def edit_bank(self):
        with open(self.path('questions.dat'), 'wb') as file:
            file.write(bank_bytes(BANK))
        editor = self.start('Quizsmith')
        question = editor.control(pyatspi.ROLE_TEXT, 'Question')
        wait_for('the long question to be marked', lambda: description(question) == CUT_OFF)
        check_equal(description(editor.control(pyatspi.ROLE_TEXT, 'Answer 4:')), CUT_OFF,
                    'tooltip of the long last answer')
        check_equal(description(editor.control(pyatspi.ROLE_TEXT, 'Answer 1:')), '',
                    'tooltip of a short answer')
        self.screenshot(editor, 'quizsmith-marks-long')

        click_twips(editor, *QUESTION_LIST)  # opens the list
        key('Down', 'Return')
        wait_for('question 2 to be shown', lambda: desktop.text_of(question) == BANK[1][0])
        click_twips(editor, *ANSWER_BOXES[1])
        key('End')
        # A key of its own for the symbol: xdotool would otherwise bind one just for the press
        # and unbind it at once, and a busy program can read the press after the unbinding.
        desktop.run(['xmodmap', '-e', f'keycode any = {SYMBOL_KEYSYM}'])
        type_text(' ')
        key(SYMBOL_KEYSYM)
        answer = editor.control(pyatspi.ROLE_TEXT, 'Answer 1:')
        wait_for('the symbol to be marked', lambda: description(answer)
                 == f'These characters will not be kept: \u201c{SYMBOL}\u201d')
        self.screenshot(editor, 'quizsmith-marks')

        desktop.close_window(editor.window)
        dialog, box = editor.message_box(SUBSTITUTE_QUESTION)
        self.screenshot(editor, 'quizsmith-substitutes', box=MessageBox(dialog, box))
        answer_by_key(editor, 'Escape')  # No
        check(editor.process.poll() is None, 'Quizsmith closed although the answer was No')
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat after No')
        desktop.close_window(editor.window)
        editor.message_box(SUBSTITUTE_QUESTION)
        answer_by_key(editor, 'Return')  # Yes, the default
        editor.wait_for_exit()
        saved = [BANK[0], (BANK[1][0], (BANK[1][1][0] + ' ?', *BANK[1][1][1:]), BANK[1][2])]
        check_equal(self.read('questions.dat'), bank_bytes(saved), 'questions.dat after Yes')
        with open(self.path('questions.dat'), 'wb') as file:
            file.write(bank_bytes(BANK))

    def sit_exam(self):
        exam = self.start('Questionnaire')
        hints = window_property(exam.window, '_MOTIF_WM_HINTS')
        check(hints is not None, 'Questionnaire sets no _MOTIF_WM_HINTS')
        flags, functions = (int(value, 0) for value in hints.split(',')[:2])
        check(flags & MWM_HINTS_FUNCTIONS and not functions & (
            MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE),
            f'Questionnaire asks the window manager for close, minimise or maximise: {hints}')
        check_equal(window_property(exam.window, 'WM_CLASS'), '"Questionnaire", "Questionnaire"',
                    'window class of Questionnaire')
        check(window_property(exam.window, '_NET_WM_ICON') is not None, 'Questionnaire has no icon')
        frame = os.path.join(self.screens, 'questionnaire-window-manager.png')
        desktop.capture('root', frame)
        print(f'captured {frame}')

        click_twips(exam, *EMPLOYEE_NUM)
        type_text('123456')
        click_twips(exam, *FIRST)
        type_text('Ann')
        click_twips(exam, *LAST)
        type_text('Lee')
        key('Return')
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Accept')
        question = wait_for('the long question', lambda: next(
            (label for label in exam.all(pyatspi.ROLE_LABEL) if label.name == LONG_QUESTION), None))
        check_equal(description(question), LONG_QUESTION, 'tooltip of the long question')
        options = exam.all(pyatspi.ROLE_RADIO_BUTTON)
        check_equal([option.name for option in options[:3]], list(BANK[0][1][:3]), 'short answers')
        last = options[3]
        check(last.name.endswith('\u2026') and LONG_ANSWER.startswith(last.name[:-1]),
              f'the long answer is not cut with an ellipsis: {last.name!r}')
        check_equal(description(last), LONG_ANSWER, 'tooltip of the long answer')
        self.screenshot(exam, 'questionnaire-long-question')

        desktop.close_window(exam.window)
        time.sleep(SETTLE_SECONDS)
        check(exam.process.poll() is None, 'the window manager closed the exam while it ran')
        check(exam.find(pyatspi.ROLE_PUSH_BUTTON, 'Accept') is not None, 'the exam screen is gone')


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    manager = start_window_manager()
    road = WindowManagerRoad(sys.argv[1], sys.argv[2])

    def steps():
        road.edit_bank()
        road.sit_exam()
    try:
        return drive(road, steps, 'the exam under a window manager', OVERALL_SECONDS)
    finally:
        manager.terminate()
        manager.wait(timeout=10)


if __name__ == '__main__':
    sys.exit(main())
