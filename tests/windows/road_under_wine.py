"""The road of one exam (tests/e2e/exam_road.py) through the three programs for Windows, from the
zip, under Wine, and the same road through the Linux programs beside it, with the windows of both
compared.

Wine offers no accessibility bus, so both roads drive the programs through the mouse and the
keyboard at the places their layout tables give, and see them answer by their windows' pixels.
The Windows programs keep their data in a folder named with letters outside ASCII; with the exam
recorded there, Resultor's and Quizsmith's command lines read it; and once more so with programs
that run in the PC's own code page, as Windows 10 before its version 1903 runs them. The files each road leaves are
the bytes the road expects on every system: every byte alike but the record's date text (the
short date of each system's locale) and its total time, which the clock decides. Then each
screen of the Windows programs is compared with the Linux programs' by the captions' ink
(tests/e2e/screens_alike.py).

    road_under_wine.py ZIP LINUX_SUITE_FOLDER SCREENSHOT_FOLDER

Runs under an X server without a window manager (xvfb-run -a), with a Wine prefix of its own.
"""

import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
from exam_files import BANK, split_record  # noqa: E402
from exam_road import ScreenRoad, drive  # noqa: E402
from screen_driver import WAIT_SECONDS, LaidOutWindow, close_window, key  # noqa: E402
from screens_alike import compare_screens  # noqa: E402
from verdicts import DriverError, check_equal  # noqa: E402

# A program's first window under Wine on a busy machine can take many seconds.
START_SECONDS = 90
OVERALL_SECONDS = 600
DATA_FOLDER = 'Prüfungen-Ærø'
PROGRAMS = ('Questionnaire', 'Resultor', 'Quizsmith')
# The programs' manifest asks for UTF-8 as their code page, which Wine grants, as Windows 10 does
# from its version 1903 on; earlier versions know no such setting and run a program in the PC's
# own code page. The setting under a namespace that neither knows stands for those.
UTF8_CODE_PAGE = b'<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">'
UNKNOWN_SETTING = b'<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2018/WindowsSettings">'


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


class Program(LaidOutWindow):
    def __init__(self, command, name, environment):
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=environment)
        super().__init__(name, START_SECONDS, running=lambda: self.process.poll() is None)

    def wait_for_exit(self):
        try:
            self.process.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise DriverError(f'{self.name} did not end') from None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        return ''


class LinuxRoad(ScreenRoad):
    """The Linux programs on a copy of their suite folder, which is their data folder too."""

    def __init__(self, suite, screens):
        self.folder = tempfile.mkdtemp(prefix='exam-linux-road-')
        for program in PROGRAMS:
            shutil.copy2(os.path.join(suite, program), self.folder)
        super().__init__(self.folder, screens, 'linux-road-')
        runtime = os.path.join(self.folder, '.runtime')
        os.mkdir(runtime, 0o700)
        self.environment = dict(os.environ, QT_QPA_PLATFORM='xcb', XDG_RUNTIME_DIR=runtime, LC_ALL='C.UTF-8')

    def start(self, name):
        return self.add(Program([os.path.join(self.folder, name)], name, self.environment))

    def close(self, program):
        close_window(program.window)
        program.wait_for_exit()

    def clean_up(self, failed):
        self.stop_all(failed)
        shutil.rmtree(self.folder, ignore_errors=True)


class WineRoad(ScreenRoad):
    """The Windows programs from the zip, their data in a folder of its own that the setting
    beside them names."""

    def __init__(self, zip_path, screens):
        self.work = tempfile.mkdtemp(prefix='exam-wine-road-')
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(self.work)
        self.programs = next(os.path.join(self.work, entry) for entry in os.listdir(self.work)
                             if entry.startswith('exam-suite-'))
        data = os.path.join(self.work, DATA_FOLDER)
        os.mkdir(data)
        with open(os.path.join(self.programs, 'data-folder'), 'w', encoding='utf-8', newline='') as setting:
            setting.write(windows_path(data) + '\r\n')
        super().__init__(data, screens, 'windows-road-')
        # Arguments outside ASCII reach a Windows program through the locale's encoding.
        self.environment = dict(os.environ, WINEPREFIX=os.path.join(self.work, 'prefix'), WINEDEBUG='-all',
                                WINEDLLOVERRIDES='mscoree,mshtml=', LC_ALL='C.UTF-8')
        self.environment.pop('QT_QPA_PLATFORM', None)
        self.environment.pop('WINEPATH', None)
        subprocess.run([os.path.join(HERE, '..', '..', 'packaging', 'windows', 'wine-prefix')],
                       env=self.environment, check=True, timeout=START_SECONDS * 2)

    def command(self, name, *arguments):
        return ['wine', os.path.join(self.programs, name + '.exe'), *arguments]

    def start(self, name):
        return self.add(Program(self.command(name), name, self.environment))

    def close(self, program):
        """Alt+F4, which Wine turns into the close request of the window's system menu."""
        key('alt+F4')
        program.wait_for_exit()

    def take_exam(self):
        record = super().take_exam()
        self.read_on_the_command_line(record)
        return record

    def read_on_the_command_line(self, record):
        """Resultor's and Quizsmith's command lines read the record and the bank in the folder."""
        results = os.path.join(self.work, 'results.csv')
        bank = os.path.join(self.work, 'bank.txt')
        for name, arguments in (('Resultor', ['--export-csv', windows_path(results)]),
                                ('Quizsmith', ['--export', windows_path(bank)])):
            completed = subprocess.run(self.command(name, *arguments), env=self.environment, capture_output=True,
                                       timeout=WAIT_SECONDS)
            check_equal(completed.returncode, 0, f'exit status of {name} {" ".join(arguments)}')
        with open(results, encoding='utf-8-sig', newline='') as file:
            rows = list(csv.reader(io.StringIO(file.read())))
        employee, first, last, date, *_ = split_record(record)
        check_equal([row[:4] for row in rows[1:]], [[f'{employee:06d}', first, last, date]],
                    f'the results that Resultor exports from {DATA_FOLDER}')
        with open(bank, encoding='utf-8') as file:
            questions = [line[3:] for line in file.read().splitlines() if line.startswith('Q: ')]
        check_equal(questions, [question for question, _, _ in BANK],
                    f'the questions that Quizsmith exports from {DATA_FOLDER}')
        print(f'Resultor and Quizsmith read the record and the bank in {DATA_FOLDER} on their command lines')

    def take_exam_in_the_pcs_code_page(self):
        """The exam once more, with programs that run in the PC's own code page: the data folder's
        name reaches the data files the same way there."""
        programs = os.path.join(self.work, 'programs-in-the-pcs-code-page')
        shutil.copytree(self.programs, programs)
        for name in PROGRAMS:
            path = os.path.join(programs, name + '.exe')
            with open(path, 'rb') as file:
                program = file.read()
            check_equal(program.count(UTF8_CODE_PAGE), 1, f'the code page setting in the manifest of {name}')
            with open(path, 'wb') as file:
                file.write(program.replace(UTF8_CODE_PAGE, UNKNOWN_SETTING))
        self.programs = programs
        self.prefix = 'windows-code-page-'
        self.take_exam()

    def clean_up(self, failed):
        self.stop_all(failed)
        subprocess.run(['wineserver', '-k'], env=self.environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    zip_path, linux_suite, screens = sys.argv[1:]
    linux = LinuxRoad(linux_suite, screens)
    if drive(linux, linux.walk, 'the road of one exam through the Linux programs', OVERALL_SECONDS):
        return 1
    windows = WineRoad(zip_path, screens)

    def steps():
        windows.walk()
        windows.take_exam_in_the_pcs_code_page()
    if drive(windows, steps, 'the road of one exam under Wine, and its exam in the PC\'s code page', OVERALL_SECONDS):
        return 1
    failures = compare_screens(screens, 'linux-road-', 'windows-road-')
    for failure in failures:
        print(f'FAIL: {failure}', file=sys.stderr)
    if failures:
        return 1
    print('PASS: the windows under Wine show the captions of the windows on Linux')
    return 0


if __name__ == '__main__':
    sys.exit(main())
