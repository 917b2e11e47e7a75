"""Quizsmith ended as the end of a session ends it, on a copy of the suite folder.

An edit is typed into the real window; SIGTERM (or SIGHUP, from a closed terminal) then saves it
into the bank and ends the program well. Where another program saved the bank meanwhile, that
bank stays, and the edit goes to the recovery file that Quizsmith names on its standard error.

    editor_at_session_end.py SUITE_FOLDER SCREENSHOT_FOLDER

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...).
"""

import glob
import os
import signal
import subprocess
import sys

import desktop
import pyatspi
from desktop import DriverError, click_twips, key, type_text, wait_for
from exam_files import BANK, bank_bytes
from road_layout import ANSWER_BOXES
from exam_road import drive
from road_of_one_exam import OVERALL_SECONDS, Road
from verdicts import check, check_equal

EDIT = ' (edited)'


class SessionEndRoad(Road):
    def end_with(self, signal_number, saved_meanwhile):
        name = signal.Signals(signal_number).name
        with open(self.path('questions.dat'), 'wb') as file:
            file.write(bank_bytes(BANK[:1]))
        editor = self.start('Quizsmith')
        question = editor.control(pyatspi.ROLE_TEXT, 'Question')
        click_twips(editor, *ANSWER_BOXES[0])
        key('End')
        type_text(EDIT)
        edited = (BANK[0][0] + EDIT, *BANK[0][1:])
        wait_for('the edit in the question box', lambda: desktop.text_of(question) == edited[0])
        suffix = '-saved-meanwhile' if saved_meanwhile else ''
        self.screenshot(editor, f'quizsmith-before-{name}{suffix}')
        if saved_meanwhile:
            with open(self.path('questions.dat'), 'wb') as file:
                file.write(bank_bytes(BANK[1:2]))

        os.kill(editor.process.pid, signal_number)
        try:
            output, _ = editor.process.communicate(timeout=desktop.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise DriverError(f'Quizsmith did not end on {name}') from None
        check_equal(editor.process.returncode, 0, f'exit status of Quizsmith on {name}')
        recoveries = glob.glob(self.path('unsaved-questions-*.gift'))
        if not saved_meanwhile:
            check_equal(self.read('questions.dat'), bank_bytes([edited]), f'questions.dat after {name}')
            check_equal(recoveries, [], f'recovery files after {name}')
            return
        check_equal(self.read('questions.dat'), bank_bytes(BANK[1:2]),
                    f'questions.dat saved meanwhile, after {name}')
        check_equal(len(recoveries), 1, f'recovery files after {name}')
        with open(recoveries[0], encoding='utf-8') as file:
            recovered = file.read()
        answers = ''.join(('=' if index == edited[2] else '~') + answer + '\n'
                          for index, answer in enumerate(edited[1]))
        check_equal(recovered, f'{edited[0]} {{\n{answers}}}\n', 'the recovery file')
        check(recoveries[0] in output, f'Quizsmith does not name the recovery file: {output!r}')
        os.remove(recoveries[0])


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    road = SessionEndRoad(sys.argv[1], sys.argv[2])

    def steps():
        road.end_with(signal.SIGTERM, saved_meanwhile=False)
        road.end_with(signal.SIGHUP, saved_meanwhile=False)
        road.end_with(signal.SIGTERM, saved_meanwhile=True)
    return drive(road, steps, 'Quizsmith at the end of a session', OVERALL_SECONDS)


if __name__ == '__main__':
    sys.exit(main())
