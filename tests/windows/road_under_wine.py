"""The road of one exam through the three programs for Windows, from the zip, under Wine.

Quizsmith writes a bank of three questions on a folder without one; Questionnaire refuses one
sign-in, then takes the exam with one wrong answer and a pause on the Continue screen; Resultor
shows the record and deletes it after confirmation. The programs are driven through the mouse and
keyboard with xdotool at the places their layout tables give; Wine offers no accessibility bus,
so each step waits for a window, a change on screen or a change of a data file, each with a
deadline of its own. The files left after each step are the ones the same road leaves on Linux:
every byte alike but the record's date text (the short date of each system's locale) and its
total time, which the clock decides and which are checked to be today's and shorter than the
exam's time on the clock without the pause.

    road_under_wine.py ZIP SCREENSHOT_FOLDER

Runs under an X server without a window manager (xvfb-run -a), with a Wine prefix of its own.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from exam_files import BANK, bank_bytes, is_today, one_record_bytes  # noqa: E402
from road_layout import (ADD_QUESTION, ANSWER_BOXES, ANSWER_OPTIONS, CORRECT_GREEN, CORRECT_OPTIONS,  # noqa: E402
                         DELETE_RECORD, EMPLOYEE_NUM, FIRST, GO, GO_RESIZED, LAST)
from screen_driver import (SETTLE_SECONDS, WAIT_SECONDS, LaidOutWindow, choose_answer, key, pixel_at,  # noqa: E402
                           screenshot, size_of, steady, type_text, wait_for, wait_for_change, windows_named)
from verdicts import DriverError, check, check_equal  # noqa: E402

# A program's first window under Wine on a busy machine can take many seconds.
START_SECONDS = 90
PAUSE_SECONDS = 2.5
OVERALL_SECONDS = 480


class Program(LaidOutWindow):
    def __init__(self, road, name):
        self.process = subprocess.Popen(['wine', os.path.join(road.programs, name + '.exe')],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=road.environment)
        super().__init__(name, START_SECONDS)

    def close(self):
        """Alt+F4, which Wine turns into the close request of the window's system menu."""
        key('alt+F4')
        self.wait_for_exit()

    def wait_for_exit(self):
        try:
            self.process.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise DriverError(f'{self.name} did not end') from None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Road:
    def __init__(self, zip_path, screens):
        self.work = tempfile.mkdtemp(prefix='exam-wine-road-')
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(self.work)
        self.programs = next(os.path.join(self.work, entry) for entry in os.listdir(self.work)
                             if entry.startswith('exam-suite-'))
        self.data = os.path.join(self.work, 'data')
        os.mkdir(self.data)
        with open(os.path.join(self.programs, 'data-folder'), 'w', newline='') as setting:
            setting.write('Z:' + self.data.replace('/', '\\') + '\r\n')
        self.screens = screens
        os.makedirs(screens, exist_ok=True)
        self.environment = dict(os.environ, WINEPREFIX=os.path.join(self.work, 'prefix'), WINEDEBUG='-all',
                                WINEDLLOVERRIDES='mscoree,mshtml=')
        self.environment.pop('QT_QPA_PLATFORM', None)
        self.environment.pop('WINEPATH', None)
        subprocess.run(['wineboot', '-i'], env=self.environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=START_SECONDS * 2)
        self.running = []

    def path(self, name):
        return os.path.join(self.data, name)

    def read(self, name):
        with open(self.path(name), 'rb') as file:
            return file.read()

    def start(self, name):
        program = Program(self, name)
        self.running.append(program)
        return program

    def screenshot(self, window, name):
        screenshot(window, self.screens, f'windows-road-{name}')

    def clean_up(self):
        for program in self.running:
            program.stop()
        subprocess.run(['wineserver', '-k'], env=self.environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)

    # Quizsmith

    def write_bank(self):
        editor = self.start('Quizsmith')
        self.screenshot(editor.window, 'quizsmith-empty')
        for number, (question, answers, correct) in enumerate(BANK, start=1):
            before = editor.pixels()
            editor.click(ADD_QUESTION)
            wait_for_change(editor, before, f'question {number} to be added')
            for box, text in zip(ANSWER_BOXES, (question, *answers)):
                editor.click(box)
                type_text(text)
            editor.click(CORRECT_OPTIONS[correct])
        wait_for('the editor to hold still', lambda: steady(editor.window))
        self.screenshot(editor.window, 'quizsmith-editor')
        editor.close()
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat after Quizsmith')

    # Questionnaire

    def take_exam(self):
        exam = self.start('Questionnaire')
        self.screenshot(exam.window, 'questionnaire-sign-in')

        exam.click(EMPLOYEE_NUM)
        type_text('12345')
        exam.click(GO)
        box = exam.message_box()
        wait_for('the sign-in message to be drawn', lambda: steady(box))
        self.screenshot(box, 'questionnaire-refused')
        key('Return')
        wait_for('the sign-in message to close', lambda: box not in windows_named('Questionnaire'))
        check(not os.path.exists(self.path('teststaken.dat')), 'a refused sign-in wrote results')

        exam.click(EMPLOYEE_NUM)
        key('Home')
        type_text('0')
        exam.click(FIRST)
        type_text('Ann')
        exam.click(LAST)
        type_text('Lee')
        time.sleep(SETTLE_SECONDS)
        before = exam.pixels()
        started = time.monotonic()
        exam.click(GO)
        shown = wait_for_change(exam, before, 'question 1')
        self.screenshot(exam.window, 'questionnaire-question')

        # Question 1 right, by a double click on Go whose second click must not answer question 2;
        # question 2 wrong (its first answer stays selected), so the Continue screen shows its
        # correct answer in green; question 3 right.
        shown = choose_answer(exam, BANK[0][2], shown)
        exam.click(GO_RESIZED, count=2)
        shown = wait_for_change(exam, shown, 'question 2')
        check(not os.path.exists(self.path('teststaken.dat')), 'a double click wrote results')
        exam.click(GO_RESIZED)
        shown = wait_for_change(exam, shown, 'the Continue screen')
        paused = time.monotonic()
        self.screenshot(exam.window, 'questionnaire-correct-answer')
        width = size_of(exam.window)[0]
        option = ANSWER_OPTIONS[BANK[1][2]]
        check_equal(pixel_at(shown, width, 470, exam.client_top + (option[1] + option[3] // 2) // 15),
                    CORRECT_GREEN, 'colour of the correct answer on the Continue screen')
        time.sleep(PAUSE_SECONDS)
        pause = time.monotonic() - paused
        exam.click(GO_RESIZED)
        shown = wait_for_change(exam, shown, 'question 3')
        shown = choose_answer(exam, BANK[2][2], shown)
        exam.click(GO_RESIZED)
        wait_for('the summary to write the result', lambda: os.path.exists(self.path('teststaken.dat')))
        finished = time.monotonic()
        wait_for_change(exam, shown, 'the summary')
        self.screenshot(exam.window, 'questionnaire-summary')

        record = wait_for('the whole record', lambda: (data := self.read('teststaken.dat'))[:2] == b'\x01\x00'
                          and len(data) > 6 and data)
        expected, date, total_time = one_record_bytes(record, 12345, 'Ann', 'Lee', [1])
        check_equal(record, expected, 'teststaken.dat')
        check(is_today(date), f'FinishDate {date!r} is not today')
        wall = (finished - started) * 1000
        check(0 < total_time < wall - pause * 1000,
              f'TotalTime {total_time} ms: wall time {wall:.0f} ms, pause {pause * 1000:.0f} ms')
        exam.click(GO_RESIZED)
        exam.wait_for_exit()
        check_equal(self.read('teststaken.dat'), record, 'teststaken.dat after Exit')
        print(f'the record: FinishDate {date!r}, TotalTime {total_time} ms, every other byte as on Linux')

    # Resultor

    def read_results(self):
        viewer = self.start('Resultor')
        self.screenshot(viewer.window, 'resultor-results')
        viewer.click(DELETE_RECORD)
        box = viewer.message_box()
        wait_for('the deletion question to be drawn', lambda: steady(box))
        self.screenshot(box, 'resultor-delete')
        key('y')
        wait_for('teststaken.dat to be deleted', lambda: not os.path.exists(self.path('teststaken.dat')))
        check(not os.path.exists(self.path('teststaken.dat2')), 'teststaken.dat2 left behind')
        wait_for('Resultor to hold still', lambda: steady(viewer.window))
        self.screenshot(viewer.window, 'resultor-deleted')
        viewer.close()
        check_equal(sorted(os.listdir(self.data)), ['questions.dat'], 'the data folder at the end')
        check_equal(self.read('questions.dat'), bank_bytes(BANK), 'questions.dat at the end')


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2

    def out_of_time(_signal, _frame):
        raise DriverError(f'the run took longer than {OVERALL_SECONDS} s')
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(OVERALL_SECONDS)
    road = None
    try:
        road = Road(sys.argv[1], sys.argv[2])
        road.write_bank()
        road.take_exam()
        road.read_results()
    except DriverError as error:
        print(f'FAIL: {error}', file=sys.stderr)
        if road:
            subprocess.run(['import', '-window', 'root', os.path.join(road.screens, 'windows-road-failure.png')])
        return 1
    finally:
        signal.alarm(0)
        if road:
            road.clean_up()
    print('PASS: the road of one exam under Wine')
    return 0


if __name__ == '__main__':
    sys.exit(main())
