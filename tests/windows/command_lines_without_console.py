"""Every command-line mode of the three Windows programs, run where nobody watches, under Wine.

Each mode runs twice: with its standard streams sent to files, whose text is checked, and through
DetachedRun, as a scheduled task starts a program (no console to attach to, no standard
handles). Either way it must end with its exit status within a bound that only a program
waiting for a click exceeds, and no window of it may appear on the test's own X display. The
data folder, which the setting beside the programs names, has characters outside ASCII in its
name.

    command_lines_without_console.py SUITE_FOLDER WINE_RUN DETACHED_RUN BANK_TEXT VERSION

Runs under an X server of its own without a window manager (xvfb-run -a), with a Wine prefix of
its own.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
from exam_files import BANK, bank_bytes, record_bytes  # noqa: E402

# A command line under Wine ends within a few seconds; one that shows a message box never does.
END_SECONDS = 60
# The first start in a new prefix makes it; a window then takes a few seconds more.
WINDOW_SECONDS = 120

DATA_FOLDER = 'Prüfungen-Ærø'
RESULTS = [('Jörg', 'Ærø', '3/4/2024', 61000, [1]), ('Ann', 'Lee', '3/5/2024', 42000, [])]
CSV_HEADER = 'Employee number,First name,Last name'
ROOT = None


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


class Failure(Exception):
    pass


class Suite:
    def __init__(self, suite, wine_run, detached_run, bank_text):
        self.work = tempfile.mkdtemp(prefix='exam-wine-command-lines-')
        self.programs = os.path.join(self.work, 'programs')
        os.mkdir(self.programs)
        for program in ('Questionnaire', 'Resultor', 'Quizsmith'):
            shutil.copy2(os.path.join(suite, program + '.exe'), self.programs)
        self.data = os.path.join(self.work, DATA_FOLDER)
        os.mkdir(self.data)
        with open(os.path.join(self.programs, 'data-folder'), 'w', encoding='utf-8', newline='') as setting:
            setting.write(windows_path(self.data) + '\r\n')
        with open(os.path.join(self.data, 'questions.dat'), 'wb') as bank:
            bank.write(bank_bytes(BANK))
        with open(os.path.join(self.data, 'teststaken.dat'), 'wb') as results:
            results.write(len(RESULTS).to_bytes(2, 'little')
                          + b''.join(record_bytes(12345 + index, *record) for index, record in enumerate(RESULTS)))
        self.wine_run = wine_run
        self.detached_run = windows_path(detached_run)
        self.bank_text = windows_path(bank_text)
        # Arguments outside ASCII reach a Windows program through the locale's encoding.
        self.environment = dict(os.environ, WINEPREFIX=os.path.join(self.work, 'prefix'), LC_ALL='C.UTF-8')
        self.environment.pop('QT_QPA_PLATFORM', None)

    def path(self, name):
        return os.path.join(self.work, name)

    def argument(self, text):
        """An argument of a mode: @NAME stands for the Windows path of NAME in the work folder,
        @BANK for the bank text to import."""
        if text == '@BANK':
            return self.bank_text
        if text.startswith('@'):
            return windows_path(self.path(text[1:]))
        return text

    def command(self, program, arguments, detached):
        command = [self.wine_run]
        if detached:
            command.append(self.detached_run)
        return command + [windows_path(os.path.join(self.programs, program + '.exe')),
                          *map(self.argument, arguments)]

    def run(self, program, arguments, detached):
        """Runs one mode; returns (exit status, standard output, standard error)."""
        with open(self.path('out'), 'wb') as out, open(self.path('err'), 'wb') as err:
            process = subprocess.Popen(self.command(program, arguments, detached), stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err, env=self.environment)
            shown = watch_for_windows(process, END_SECONDS)
        if process.returncode is None:
            process.kill()
            process.wait()
            raise Failure(f'did not end within {END_SECONDS} s; windows shown: {shown}')
        if shown:
            raise Failure(f'showed windows: {shown}')
        with open(self.path('out'), encoding='utf-8', errors='replace') as out, \
                open(self.path('err'), encoding='utf-8', errors='replace') as err:
            return process.returncode, out.read(), err.read()

    def clean_up(self):
        subprocess.run(['wineserver', '-k'], env=self.environment, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.work, ignore_errors=True)


def root_window():
    completed = subprocess.run(['xwininfo', '-root'], capture_output=True, text=True, timeout=30, check=True)
    return str(int(completed.stdout.split('Window id:')[1].split()[0], 16))


def visible_windows():
    """The windows on the display, but for the root window (which a search for any name finds)."""
    completed = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '.*'], capture_output=True,
                               text=True, timeout=30)
    return [window for window in completed.stdout.split() if window != ROOT]


def window_names(windows):
    names = []
    for window in windows:
        completed = subprocess.run(['xdotool', 'getwindowname', window], capture_output=True, text=True,
                                   timeout=30)
        names.append(completed.stdout.strip() or window)
    return names


def watch_for_windows(process, seconds):
    """Polls the display while the process runs, at most `seconds`; the windows seen."""
    deadline = time.monotonic() + seconds
    seen = []
    while time.monotonic() < deadline:
        windows = visible_windows()
        if windows:
            seen = window_names(windows)
        if process.poll() is not None:
            return seen
        time.sleep(0.1)
    return seen


# program, arguments, exit status, where the text goes ('out' or 'err') and what it holds, and a
# file the mode writes with its first bytes. An export to the standard output where there is none
# has written nothing, and says so by its status (WRITES_NOWHERE: 0 with a file for it, 1 without).
WRITES_NOWHERE = (0, 1)


def modes(version):
    return [
        ('Questionnaire', ['--help'], 0, 'out', 'Usage:', None),
        ('Questionnaire', ['--version'], 0, 'out', f'Questionnaire {version}', None),
        ('Questionnaire', ['--bogus'], 1, 'err', "Questionnaire: Unknown option 'bogus'.", None),
        ('Questionnaire', ['--export-csv', '-'], 1, 'err', 'Questionnaire: Unknown option', None),
        ('Questionnaire', ['exam'], 1, 'err', "unexpected argument 'exam'", None),
        ('Resultor', ['--help'], 0, 'out', '--export-csv <file>', None),
        ('Resultor', ['--version'], 0, 'out', f'Resultor {version}', None),
        ('Resultor', ['--bogus'], 1, 'err', "Resultor: Unknown option 'bogus'.", None),
        ('Resultor', ['--export-csv'], 1, 'err', "Missing value after '--export-csv'", None),
        ('Resultor', ['results.csv'], 1, 'err', "unexpected argument 'results.csv'", None),
        ('Resultor', ['--export-csv', '@results.csv'], 0, None, None, ('results.csv', b'\xef\xbb\xbfEmployee')),
        ('Resultor', ['--export-csv', '-'], WRITES_NOWHERE, 'out', CSV_HEADER, None),
        ('Resultor', ['--export-xlsx', '@results.xlsx'], 0, None, None, ('results.xlsx', b'PK')),
        ('Resultor', ['--report', '@report.pdf'], 0, None, None, ('report.pdf', b'%PDF-')),
        ('Resultor', ['--export-csv', '@missing/results.csv'], 1, 'err', 'Resultor: ', None),
        ('Quizsmith', ['--help'], 0, 'out', '--import <file>', None),
        ('Quizsmith', ['--version'], 0, 'out', f'Quizsmith {version}', None),
        ('Quizsmith', ['--bogus'], 1, 'err', "Quizsmith: Unknown option 'bogus'.", None),
        ('Quizsmith', ['--format', 'text'], 1, 'err', 'nothing to do', None),
        ('Quizsmith', ['--export', '@bank.txt'], 0, None, None, ('bank.txt', b'Q: ' + BANK[0][0].encode())),
        ('Quizsmith', ['--export', '-'], WRITES_NOWHERE, 'out', 'Q: ' + BANK[0][0], None),
        ('Quizsmith', ['--import', '@BANK', '--format', 'text'], 0, 'err', 'Quizsmith: imported ', None),
        ('Quizsmith', ['--import', '@missing.txt'], 1, 'err', 'Quizsmith: ', None),
    ]


def check_mode(suite, mode, detached):
    program, arguments, statuses, stream, text, written = mode
    status = statuses if isinstance(statuses, int) else statuses[detached]
    if written:
        remove(suite.path(written[0]))
    found, out, err = suite.run(program, arguments, detached)
    if found != status:
        raise Failure(f'exit status {found}, not {status}; output {out!r}, errors {err!r}')
    if not detached and stream:
        shown = out if stream == 'out' else err
        if text not in shown:
            raise Failure(f'wrote {shown!r} to its standard {"output" if stream == "out" else "error"}, '
                          f'not {text!r}')
        if not shown.endswith('\n'):
            raise Failure(f'its text ends without a line end: {shown!r}')
    if written:
        name, start = written
        try:
            with open(suite.path(name), 'rb') as file:
                head = file.read(len(start))
        except FileNotFoundError:
            raise Failure(f'wrote no {name}') from None
        if head != start:
            raise Failure(f'{name} begins with {head!r}, not {start!r}')


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def make_prefix(suite):
    """The prefix is made on the first start, with a window of Wine's own while it is made."""
    subprocess.run([suite.wine_run, suite.detached_run], env=suite.environment, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=WINDOW_SECONDS)


def check_window_is_seen(suite):
    """The watch sees a window where one opens: Resultor started without arguments."""
    process = subprocess.Popen(suite.command('Resultor', [], detached=True), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=suite.environment)
    deadline = time.monotonic() + WINDOW_SECONDS
    try:
        while 'Resultor' not in window_names(visible_windows()):
            if time.monotonic() > deadline or process.poll() is not None:
                raise Failure(f'Resultor showed no window that the watch sees (exit status {process.poll()})')
            time.sleep(0.2)
    finally:
        process.kill()
        process.wait()
        subprocess.run(['wineserver', '-k'], env=suite.environment, stderr=subprocess.DEVNULL)


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    global ROOT
    ROOT = root_window()
    suite = Suite(*sys.argv[1:5])
    every_mode = modes(sys.argv[5])
    failures = 0
    try:
        make_prefix(suite)
        check_window_is_seen(suite)
        print('the watch sees the window of Resultor started without arguments')
        for mode in every_mode:
            for detached in (False, True):
                way = 'detached' if detached else 'to files'
                name = f'{mode[0]} {" ".join(mode[1])} ({way})'
                started = time.monotonic()
                try:
                    check_mode(suite, mode, detached)
                    print(f'ok   {name}: the status expected, no window, {time.monotonic() - started:.1f} s')
                except Failure as failure:
                    failures += 1
                    print(f'FAIL {name}: {failure}')
        imported = os.path.getsize(os.path.join(suite.data, 'questions.dat')) > len(bank_bytes(BANK))
        if not imported:
            failures += 1
            print(f'FAIL the imports left the bank in {DATA_FOLDER} as it was')
    finally:
        suite.clean_up()
    print(f'{len(every_mode) * 2 + 1 - failures} passed, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
