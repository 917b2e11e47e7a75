"""One exam through an installed Questionnaire, as an employee sits it: signed in with the number
given and the name Ann Lee, the preselected first answer accepted for every question, Continue
pressed after each correct answer shown, then Exit. Prints "recorded" once the summary has been
shown and the program has ended. The installation's test runs it as an employee outside the
suite's group, whose exams the exam recorder runs.

    exam_through_the_recorder.py PROGRAMS_FOLDER NUMBER

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...).
"""

import os
import sys
import tempfile
import time

import desktop
import pyatspi
from desktop import DriverError, click_twips, type_text, wait_for

EMPLOYEE_NUM = (2040, 2160, 2055, 285)
FIRST = (2040, 2520, 2055, 285)
LAST = (2040, 2880, 2055, 285)
GO = (4440, 2160, 1095, 975)
GO_RESIZED = (4440, 2160, 161 * 15, 41 * 15)
# Longer than a double-click interval, so that each click is taken as aimed at the screen shown.
SETTLE_SECONDS = 0.6


def screen(exam):
    """Go's caption and the answers offered: what tells one screen from the next."""
    captions = [b.name for b in exam.all(pyatspi.ROLE_PUSH_BUTTON)
                if b.name in ('Accept', 'Continue', 'Exit')]
    answers = tuple(option.name for option in exam.all(pyatspi.ROLE_RADIO_BUTTON))
    return (captions[0], answers) if captions else None


def sit(exam, number):
    for place, text in ((EMPLOYEE_NUM, number), (FIRST, 'Ann'), (LAST, 'Lee')):
        click_twips(exam, *place)
        type_text(text)
    click_twips(exam, *GO)
    shown = wait_for('the first question', lambda: screen(exam))
    while shown[0] != 'Exit':
        time.sleep(SETTLE_SECONDS)
        click_twips(exam, *GO_RESIZED)
        before = shown
        shown = wait_for(f'the screen after {before[0]}',
                         lambda: screen(exam) if screen(exam) not in (None, before) else None)
    time.sleep(SETTLE_SECONDS)
    click_twips(exam, *GO_RESIZED)
    exam.wait_for_exit()


def main():
    programs, number = sys.argv[1:3]
    runtime = os.path.join(tempfile.mkdtemp(), 'runtime')
    exam = desktop.Program(programs, 'Questionnaire', 'Test', desktop.program_environment(runtime))
    try:
        sit(exam, number)
    except DriverError as error:
        print(f'FAIL: {error}; the window shows {exam.labels()}\n{exam.stop()}', file=sys.stderr)
        return 1
    print('recorded')
    return 0


if __name__ == '__main__':
    sys.exit(main())
