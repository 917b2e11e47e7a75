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
from road_layout import (ADD_QUESTION, ANSWER_BOXES, ANSWER_OPTIONS, CLIENT_SIZES, CORRECT_GREEN,  # noqa: E402
                         CORRECT_OPTIONS, DELETE_RECORD, EMPLOYEE_NUM, FIRST, GO, GO_RESIZED, LAST, PROGRESS_LINE,
                         RADIO_MARK_X, TWIPS_PER_PIXEL)
from verdicts import DriverError, check, check_equal  # noqa: E402

TITLES = {'Questionnaire': 'Test', 'Resultor': 'Resultor', 'Quizsmith': 'Quizsmith'}

# Go ignores a press that comes sooner than the double-click interval (Windows' 500 ms) after a
# new screen or question; a deliberate press waits that long.
SETTLE_SECONDS = 0.8
PAUSE_SECONDS = 2.5
# A program's first window under Wine on a busy machine can take many seconds.
START_SECONDS = 90
WAIT_SECONDS = 30
OVERALL_SECONDS = 480


def wait_for(what, condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise DriverError(f'waited {seconds} s for {what}')
        time.sleep(0.1)


def xdotool(*arguments):
    completed = subprocess.run(['xdotool', *map(str, arguments)], capture_output=True, text=True,
                               timeout=WAIT_SECONDS)
    return completed.stdout.split()


def windows_named(title):
    return [int(window) for window in xdotool('search', '--onlyvisible', '--name', f'^{title}$')]


def size_of(window):
    lines = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', str(window)], capture_output=True,
                           text=True, timeout=WAIT_SECONDS).stdout.split()
    values = dict(line.split('=', 1) for line in lines if '=' in line)
    return int(values['WIDTH']), int(values['HEIGHT'])


def pixels(window, hidden=None):
    """The window's contents as raw RGB bytes with the hidden rectangle (left, top, width,
    height in pixels) blanked, or None while it cannot be captured."""
    completed = subprocess.run(['import', '-window', str(window), '-depth', '8', 'rgb:-'],
                               capture_output=True, timeout=WAIT_SECONDS)
    if completed.returncode != 0 or not completed.stdout:
        return None
    if hidden is None:
        return completed.stdout
    image = bytearray(completed.stdout)
    width = size_of(window)[0]
    left, top, hidden_width, hidden_height = hidden
    for row in range(top, top + hidden_height):
        start = 3 * (row * width + left)
        image[start:start + 3 * hidden_width] = bytes(3 * hidden_width)
    return bytes(image)


def wait_for_change(program, before, what):
    """Waits for the program's window to show something else than before, then for it to hold
    still; the clock of the progress line neither counts as a change nor stops it holding still."""
    wait_for(what, lambda: (now := program.pixels()) is not None and now != before)
    still = wait_for(f'{what} to hold still', lambda: steady(program.window, program.ticking))
    time.sleep(SETTLE_SECONDS)
    return still


def steady(window, hidden=None):
    first = pixels(window, hidden)
    time.sleep(0.3)
    return first is not None and pixels(window, hidden) == first and first


def click(window, x, y, count=1):
    xdotool('mousemove', '--window', window, x, y, 'click', '--repeat', count, '--delay', 80, 1)


# The keys of the US layout for the characters the road types besides letters and digits.
KEY_NAMES = {' ': (False, 'space'), '?': (True, 'slash'), '.': (False, 'period')}


def type_text(text):
    """Types key by key, holding Shift down itself: Wine reads Shift from the keyboard's state,
    which xdotool's type does not change for a capital."""
    for character in text:
        shifted, name = KEY_NAMES.get(character, (character.isupper(), character.lower()))
        keys = ['keydown', 'Shift_L', 'key', name, 'keyup', 'Shift_L'] if shifted else ['key', name]
        xdotool(*keys)


def key(*keys):
    """Keys to the window with the keyboard: a window that Wine's own events reach (xdotool's
    events aimed at one window are synthetic, and Wine does not read its modifiers from them)."""
    xdotool('key', *keys)


def pixel_at(image, width, x, y):
    offset = 3 * (y * width + x)
    return tuple(image[offset:offset + 3])


class Program:
    def __init__(self, road, name):
        self.name = name
        self.process = subprocess.Popen(['wine', os.path.join(road.programs, name + '.exe')],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=road.environment)
        self.window = wait_for(f'the window of {name}', lambda: next(iter(windows_named(TITLES[name])), None),
                               START_SECONDS)
        width, height = CLIENT_SIZES[name]
        wait_for(f'{name} to take its size', lambda: size_of(self.window)[0] == width)
        self.client_top = size_of(self.window)[1] - height
        check(0 <= self.client_top < 40, f'{name} is {size_of(self.window)} pixels, its layout {width}x{height}')
        self.ticking = None
        if name == 'Questionnaire':
            left, top, width, height = PROGRESS_LINE
            self.ticking = (left // TWIPS_PER_PIXEL, self.client_top + top // TWIPS_PER_PIXEL,
                            width // TWIPS_PER_PIXEL, height // TWIPS_PER_PIXEL)
        wait_for(f'{name} to finish drawing', lambda: steady(self.window, self.ticking), START_SECONDS)

    def pixels(self):
        return pixels(self.window, self.ticking)

    def at(self, left, top, width, height):
        return ((left + width // 2) // TWIPS_PER_PIXEL,
                self.client_top + (top + height // 2) // TWIPS_PER_PIXEL)

    def click(self, control, count=1):
        click(self.window, *self.at(*control), count)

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
        path = os.path.join(self.screens, f'windows-road-{name}.png')
        subprocess.run(['import', '-window', str(window), path], check=True, timeout=WAIT_SECONDS)
        print(f'captured {path}')

    def clean_up(self):
        for program in self.running:
            program.stop()
        subprocess.run(['wineserver', '-k'], env=self.environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)

    def new_window(self, program, title):
        """The window with that title that is not the program's main window: its message box."""
        return wait_for(f'a message box of {program.name}', lambda: next(
            (window for window in windows_named(title) if window != program.window), None))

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
        box = self.new_window(exam, 'Questionnaire')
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
        shown = self.choose_answer(exam, BANK[0][2], shown)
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
        shown = self.choose_answer(exam, BANK[2][2], shown)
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

    def choose_answer(self, exam, index, shown):
        _, top, _, height = ANSWER_OPTIONS[index]
        click(exam.window, RADIO_MARK_X, exam.client_top + (top + height // 2) // TWIPS_PER_PIXEL)
        return wait_for_change(exam, shown, f'answer {index + 1} to be selected')

    # Resultor

    def read_results(self):
        viewer = self.start('Resultor')
        self.screenshot(viewer.window, 'resultor-results')
        viewer.click(DELETE_RECORD)
        box = self.new_window(viewer, 'Resultor')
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
