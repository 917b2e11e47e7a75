"""The three real programs on two PCs that share one folder over SMB.

Both PCs are guests of the SMB fixture (smbshare.py) whose programs open their windows on an X
server of the test's own on this machine (guest_display.py). No accessibility bus reaches across
the guest boundary, so the windows are driven with xdotool at their layout's positions and
watched through their pixels, and the data files are read on the server and through each PC's
mount.

PC A starts the programs from a copy of the suite folder on the share; PC B runs an installation
of its own, whose data-folder setting names the same folder through B's mount. Questionnaire on
A takes an exam while Resultor on B deletes a record: the exam's record then follows the one
that was kept, on both PCs and on the server. Quizsmith on B adds a question and saves the bank
just as Questionnaire on A signs in: the exam runs the old bank or the new one, whole. Then an
exam on A reaches its summary while the server is gone: Questionnaire says that the result could
not be saved, and once the server is back and the employee tries again the record is there
exactly once, whole, on both PCs.

    programs_on_share.py SUITE_FOLDER SCREENSHOT_FOLDER

Runs as root; it starts an X server of its own, which listens on no network.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))

import guest_display  # noqa: E402
import smbshare  # noqa: E402
from exam_files import BANK, bank_bytes, record_bytes, split_record  # noqa: E402
from road_layout import (ADD_QUESTION, ANSWER_BOXES, CORRECT_OPTIONS, DELETE_RECORD, EMPLOYEE_NUM,  # noqa: E402
                         FIRST, GO, GO_RESIZED, LAST)
from screen_driver import (SETTLE_SECONDS, LaidOutWindow, choose_answer, close_window, key,  # noqa: E402
                           pixel_at, pixels, screenshot, size_of, steady, wait_for, wait_for_change, wait_until_drawn,
                           windows_named, xdotool)
from verdicts import DriverError, check, check_equal  # noqa: E402

PROGRAMS = ('Questionnaire', 'Resultor', 'Quizsmith')
FOLDER_NAME = 'exam-suite'

# A software-emulated PC starts a Qt program in seconds and redraws in a fraction of one, but
# on a machine busy with other tests either can take many times that.
START_SECONDS = 120
STEP_SECONDS = 60
# A client notices that the server is gone only when a request of its own goes unanswered.
SERVER_GONE_SECONDS = 240
FILE_SECONDS = 60
# How long a window must stay unchanged to count as having drawn all that was typed into it.
TYPING_SECONDS = 1.5
WHITE = (255, 255, 255)
OVERALL_SECONDS = 1000

# Where the windows lie on the display, so that none covers another: the exam at the bottom
# left, the programs of PC B at the top right.
EXAM_PLACE = (0, 520)
OTHER_PLACE = (540, 0)

# A program started in a guest gets only the environment named for it; under the sanitizers these
# settings go with it.
SANITIZER_OPTIONS = {name: os.environ[name] for name in ('ASAN_OPTIONS', 'UBSAN_OPTIONS') if name in os.environ}

KEPT = (222222, 'Bo', 'Kay', '3/5/2024', 60000, [])
DELETED = (111111, 'Ann', 'Lee', '3/4/2024', 754321, [0, 2])
NEW_QUESTION = ('Which unit measures a dose per body weight?', ('mg/kg', 'kg', 'ml', 'mm'), 0)


def records_of(data):
    """The records of a results file as (employee, first, last, wrong) with their bytes, after
    checking that the file is whole: its count of records and nothing after the last."""
    check(len(data) >= 2, f'a results file of {len(data)} bytes')
    count, = struct.unpack_from('<h', data)
    records, offset = [], 2
    for _ in range(count):
        employee, first, last, _, _, wrong, end = split_record(b'\0\0' + data[offset:])
        records.append(((employee, first, last, wrong), data[offset:offset + end - 2]))
        offset += end - 2
    check_equal(offset, len(data), f'the length of a results file of {count} records')
    return records


class GuestProgram(LaidOutWindow):
    """A program running on a PC, its window on this display, moved to `place`."""

    def __init__(self, pc, folder, name, environment, place):
        self.job = pc.start(name, [os.path.join(folder, name)], environment)
        try:
            super().__init__(name, START_SECONDS, running=lambda: self.job.status() is None)
        except DriverError as error:
            self.stop()
            raise DriverError(f'{error}: {self.output()}\nthe console of PC {pc.letter}:\n{pc.console()}') from None
        xdotool('windowmove', self.window, *place)
        wait_for(f'{name} to be drawn at its place', lambda: steady(self.window, self.ticking), STEP_SECONDS)

    def wait_for_exit(self):
        wait_for(f'{self.name} to end', lambda: self.job.status() is not None, STEP_SECONDS)
        if self.job.status() != 0:
            raise DriverError(f'{self.name} ended with status {self.job.status()}: {self.output()}')

    def stop(self):
        self.job.kill()

    def output(self):
        try:
            with open(self.job.paths['err'], errors='replace') as errors:
                return errors.read()[-3000:]
        except FileNotFoundError:
            return ''


class ProgramsOnShare:
    def __init__(self, share, display, work, suite, screens):
        self.share = share
        self.screens = screens
        os.makedirs(screens, exist_ok=True)
        self.server_folder = share.make_folder(FOLDER_NAME)
        for program in PROGRAMS:
            with open(os.path.join(suite, program), 'rb') as file:
                self.put(program, file.read(), mode=0o755)
        self.folders = [os.path.join(pc.mount, FOLDER_NAME) for pc in share.pcs]
        installation = os.path.join(work, 'pc-b')
        os.mkdir(installation, 0o755)
        for program in PROGRAMS:
            shutil.copy2(os.path.join(suite, program), installation)
        with open(os.path.join(installation, 'data-folder'), 'w') as setting:
            setting.write(self.folders[1] + '\n')
        os.chmod(os.path.join(installation, 'data-folder'), 0o644)
        self.programs = [self.folders[0], installation]
        self.environments = []
        for pc in share.pcs:
            home = os.path.join(pc.folder, 'tmp', 'home')
            pc.run('home', f'mkdir -p -m 700 /host{home}/runtime').finish(STEP_SECONDS)
            self.environments.append({**display.environment(home), **SANITIZER_OPTIONS})
        self.running = []
        self.question_screens = []

    def put(self, name, data, mode=0o644):
        """Writes a file into the shared folder on the server, as the share's user owns it."""
        path = os.path.join(self.server_folder, name)
        with open(path, 'wb') as file:
            file.write(data)
        os.chmod(path, mode)
        shutil.chown(path, self.share.server.user)

    def on_server(self, name):
        try:
            with open(os.path.join(self.server_folder, name), 'rb') as file:
                return file.read()
        except FileNotFoundError:
            return None

    def on_pc(self, index, name):
        """The file as PC `index` reads it through its mount, or None where it does not exist."""
        pc = self.share.pcs[index]
        path = smbshare.shell_word(f'/host{os.path.join(self.folders[index], name)}')
        job = pc.run('read', f'if [ -e {path} ]; then cat {path}; else exit 3; fi')
        wait_for(f'{name} to be read on PC {pc.letter}', lambda: job.status() is not None, FILE_SECONDS)
        check(job.status() in (0, 3), f'{name} could not be read on PC {pc.letter}')
        if job.status() == 3:
            return None
        with open(job.paths['out'], 'rb') as output:
            return output.read()

    def record_count(self):
        """The count at the head of the results file on the server."""
        data = self.on_server('teststaken.dat') or b'\0\0'
        return struct.unpack_from('<h', data)[0] if len(data) >= 2 else 0

    def everywhere(self, name):
        """The file once the server and both PCs show the same: reading the server's folder
        directly takes no lock, so it can come upon a write of the programs half-way."""
        seen = []

        def agreed():
            seen[:] = [self.on_server(name), self.on_pc(0, name), self.on_pc(1, name)]
            return seen[1] == seen[0] and seen[2] == seen[0]
        try:
            wait_for(f'{name} to be the same on the server and on both PCs', agreed, FILE_SECONDS)
        except DriverError as error:
            raise DriverError(f'{error}: on the server {seen[0]!r}, on PC A {seen[1]!r}, on PC B '
                              f'{seen[2]!r}') from None
        return seen[0]

    def start(self, index, name):
        place = EXAM_PLACE if name == 'Questionnaire' else OTHER_PLACE
        program = GuestProgram(self.share.pcs[index], self.programs[index], name, self.environments[index], place)
        self.running.append(program)
        return program

    def screenshot(self, window, name):
        screenshot(window, self.screens, f'smb-{name}')

    def save_pixels(self, program, image, name):
        """Saves what pixels() gave of the program's window as a PNG, for a failure's reader."""
        width = size_of(program.window)[0]
        path = os.path.join(self.screens, f'smb-{name}.png')
        subprocess.run(['convert', '-size', f'{width}x{len(image) // (3 * width)}', '-depth', '8', 'rgb:-', path],
                       input=image, check=True, timeout=STEP_SECONDS)
        print(f'saved {path}', file=sys.stderr)

    def capture_display(self):
        try:
            self.screenshot('root', 'failure')
        except (OSError, subprocess.SubprocessError) as error:
            print(f'the display could not be captured: {error}', file=sys.stderr)

    def stop_all(self, failed):
        for program in self.running:
            program.stop()
            if failed:
                print(f'--- output of {program.name}:\n{program.output()}', file=sys.stderr)
        self.running = []

    @staticmethod
    def press(exam, control, shown, what):
        exam.click(control)
        return wait_for_change(exam, shown, what, STEP_SECONDS)

    def sign_in(self, exam, number, first, last):
        """Types the sign-in, and waits for the window to have drawn all of it."""
        for box, text in ((EMPLOYEE_NUM, number), (FIRST, first), (LAST, last)):
            exam.type_into(box, text, STEP_SECONDS)
        wait_for('the sign-in to be drawn', lambda: steady(exam.window, exam.ticking, TYPING_SECONDS), STEP_SECONDS)

    @staticmethod
    def begin(exam):
        """Presses Go on the sign-in screen and waits for question 1, which covers the sign-in's
        white text boxes."""
        exam.click(GO)
        x, y = exam.at(*EMPLOYEE_NUM)
        width = size_of(exam.window)[0]
        wait_for('question 1 on PC A', lambda: (now := exam.pixels()) is not None
                 and pixel_at(now, width, x, y) != WHITE, STEP_SECONDS)
        shown = wait_for('question 1 to hold still', lambda: steady(exam.window, exam.ticking), STEP_SECONDS)
        time.sleep(SETTLE_SECONDS)
        return shown

    def answer(self, exam, position, shown, bank):
        """Answers the question on screen right and presses Accept; returns the next screen."""
        shown = choose_answer(exam, bank[position][2], shown, STEP_SECONDS)
        return self.press(exam, GO_RESIZED, shown, f'the screen after question {position + 1}')

    def exit_exam(self, exam):
        exam.click(GO_RESIZED)
        exam.wait_for_exit()
        self.running.remove(exam)

    # Questionnaire on A records while Resultor on B deletes.

    def exam_beside_deletion(self):
        self.put('questions.dat', bank_bytes(BANK))
        self.put('teststaken.dat', struct.pack('<h', 2) + record_bytes(*DELETED) + record_bytes(*KEPT))
        exam = self.start(0, 'Questionnaire')
        self.screenshot(exam.window, 'questionnaire-sign-in')
        self.sign_in(exam, '333333', 'Cy', 'Dee')
        shown = self.begin(exam)
        self.question_screens.append(shown)
        for position in range(len(BANK) - 1):
            shown = self.answer(exam, position, shown, BANK)
            self.question_screens.append(shown)
        shown = choose_answer(exam, BANK[-1][2], shown, STEP_SECONDS)

        viewer = self.start(1, 'Resultor')
        self.screenshot(viewer.window, 'resultor-two-records')
        display_before = pixels('root')
        viewer.click(DELETE_RECORD)
        box = viewer.message_box(STEP_SECONDS)
        wait_until_drawn(box, display_before, 'the deletion question to be drawn', STEP_SECONDS)
        self.screenshot(box, 'resultor-delete')
        key('Return')
        self.press(exam, GO_RESIZED, shown, 'the summary on PC A')
        self.screenshot(exam.window, 'questionnaire-summary')
        wait_for('the deletion question to close', lambda: box not in windows_named('Resultor'), STEP_SECONDS)
        wait_for('teststaken.dat2 to be gone', lambda: self.on_server('teststaken.dat2') is None, FILE_SECONDS)
        wait_for('Resultor to hold still', lambda: steady(viewer.window), STEP_SECONDS)
        self.screenshot(viewer.window, 'resultor-after-deletion')

        records = records_of(self.everywhere('teststaken.dat'))
        check_equal([who for who, _ in records], [KEPT[:3] + (KEPT[5],), (333333, 'Cy', 'Dee', [])],
                    'the records after the deletion beside the exam')
        check_equal(records[0][1], record_bytes(*KEPT), 'the kept record')
        check_equal(self.everywhere('teststaken.dat2'), None, 'teststaken.dat2')
        self.exit_exam(exam)
        close_window(viewer.window)
        viewer.wait_for_exit()
        self.running.remove(viewer)
        print('Questionnaire on A recorded its exam while Resultor on B deleted a record: the kept '
              'record and the new one are on the server and on both PCs')

    # Quizsmith on B saves while Questionnaire on A signs in.

    def sign_in_beside_save(self):
        old_bank, new_bank = BANK, BANK + [NEW_QUESTION]
        recorded = self.on_server('teststaken.dat')
        editor = self.start(1, 'Quizsmith')
        shown = editor.pixels()
        editor.click(ADD_QUESTION)
        wait_for_change(editor, shown, 'the fourth question to be added', STEP_SECONDS)
        question, answers, correct = NEW_QUESTION
        for box, text in zip(ANSWER_BOXES, (question, *answers)):
            editor.type_into(box, text, STEP_SECONDS)
        editor.click(CORRECT_OPTIONS[correct])
        wait_for('Quizsmith to show the new question as typed', lambda: steady(editor.window, None, TYPING_SECONDS),
                 STEP_SECONDS)
        self.screenshot(editor.window, 'quizsmith-new-question')

        exam = self.start(0, 'Questionnaire')
        self.sign_in(exam, '444444', 'Di', 'Eve')
        close_window(editor.window)
        shown = self.begin(exam)
        editor.wait_for_exit()
        self.running.remove(editor)
        check_equal(self.everywhere('questions.dat'), bank_bytes(new_bank), 'questions.dat after the save')

        # Each question of the old bank looks as it did in the first exam, but for the progress
        # line; after them comes the summary, which records at once, or the new question.
        for position in range(len(old_bank)):
            if shown != self.question_screens[position]:
                for image, when in ((self.question_screens[position], 'first'), (shown, 'now')):
                    self.save_pixels(exam, image, f'question-{position + 1}-{when}')
                raise DriverError(f'question {position + 1} does not look as it did in the first exam '
                                  f'({len(shown)} bytes, then {len(self.question_screens[position])})')
            shown = self.answer(exam, position, shown, new_bank)
        after = self.on_server('teststaken.dat')
        bank = old_bank if struct.unpack_from('<h', after)[0] > struct.unpack_from('<h', recorded)[0] else new_bank
        if bank is new_bank:
            shown = self.answer(exam, len(old_bank), shown, new_bank)
            self.screenshot(exam.window, 'questionnaire-summary-new-bank')
        records = records_of(self.everywhere('teststaken.dat'))
        check_equal(records[-1][0], (444444, 'Di', 'Eve', []), 'the record of the exam beside the save')
        check_equal(b''.join(data for _, data in records[:-1]), recorded[2:], 'the records before it')
        self.exit_exam(exam)
        print(f'Questionnaire on A signed in as Quizsmith on B saved: it ran the '
              f'{"new" if bank is new_bank else "old"} bank of {len(bank)} questions, whole')

    # Questionnaire on A reaches its summary with the server gone.

    def summary_with_server_gone(self):
        recorded = self.on_server('teststaken.dat')
        records_before = records_of(recorded)
        bank = bank_of(self.on_server('questions.dat'))
        exam = self.start(0, 'Questionnaire')
        self.sign_in(exam, '555555', 'Ed', 'Fox')
        shown = self.begin(exam)
        for position in range(len(bank) - 1):
            shown = self.answer(exam, position, shown, bank)
        shown = choose_answer(exam, bank[-1][2], shown, STEP_SECONDS)
        self.share.server_gone('refused')
        display_before = pixels('root')
        exam.click(GO_RESIZED)
        started = time.monotonic()
        box = exam.message_box(SERVER_GONE_SECONDS)
        wait_until_drawn(box, display_before, 'the message to be drawn', STEP_SECONDS)
        told = time.monotonic() - started
        self.screenshot(box, 'questionnaire-not-saved')
        self.screenshot('root', 'display-not-saved')
        check(self.on_server('teststaken.dat') == recorded, 'the results changed while the server was gone')
        self.share.server_back()
        tries = 1
        while True:
            key('Return')
            wait_for('the message to close', lambda: box not in windows_named('Questionnaire'), STEP_SECONDS)
            again = wait_for('the record or another message', lambda: self.record_count() > len(records_before)
                             or next((w for w in windows_named('Questionnaire') if w != exam.window), None),
                             SERVER_GONE_SECONDS)
            if again is True:
                break
            box = again
            tries += 1
            check(tries <= 5, 'the result was not saved after five tries with the server back')
            # The same question again, at the same place: it has the keyboard once it holds still.
            wait_for('the message to hold still', lambda: steady(box), STEP_SECONDS)
            time.sleep(SETTLE_SECONDS)
        records = records_of(self.everywhere('teststaken.dat'))
        check_equal(b''.join(data for _, data in records[:-1]), recorded[2:], 'the records before it')
        check_equal(records[-1][0], (555555, 'Ed', 'Fox', []), 'the record saved once the server was back')
        self.exit_exam(exam)
        print(f'Questionnaire on A said after {told:.0f} s that the result could not be saved with the server '
              f'gone; with the server back, {tries} more {"try" if tries == 1 else "tries"} saved it once, '
              'whole, on both PCs')


def bank_of(data):
    """The questions of a bank file as (question, answers, correct)."""
    count, = struct.unpack_from('<h', data)
    questions, offset = [], 2
    for _ in range(count):
        texts = []
        for _ in range(5):
            length, = struct.unpack_from('<H', data, offset)
            texts.append(data[offset + 2:offset + 2 + length].decode('cp1252'))
            offset += 2 + length
        questions.append((texts[0], tuple(texts[1:]), data[offset]))
        offset += 1
    return questions


def skip_reason():
    for program, package in (('xdotool', 'xdotool'), ('import', 'imagemagick')):
        if not shutil.which(program):
            return f'{program} is missing (package {package})'
    return smbshare.skip_reason() or guest_display.skip_reason()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2

    def body():
        work = tempfile.mkdtemp(prefix='exam-smb-display-')
        os.chmod(work, 0o755)
        try:
            with guest_display.GuestDisplay(work) as display, smbshare.SmbShare(
                    cache='none', server={'oplocks': 'no', 'smb2 leases': 'no'},
                    forwards=[display.forward()]) as share:
                pcs = ProgramsOnShare(share, display, work, sys.argv[1], sys.argv[2])
                failed = True
                try:
                    for step in (pcs.exam_beside_deletion, pcs.sign_in_beside_save, pcs.summary_with_server_gone):
                        started = time.monotonic()
                        step()
                        print(f'  ({step.__name__}: {time.monotonic() - started:.0f} s)')
                    failed = False
                except DriverError:
                    pcs.capture_display()
                    share.report()
                    raise
                finally:
                    pcs.stop_all(failed)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return smbshare.run_test(OVERALL_SECONDS, body, (DriverError,),
                             'the three programs on two PCs over SMB, and an exam whose summary met the server '
                             'gone', skip=skip_reason)


if __name__ == '__main__':
    sys.exit(main())
