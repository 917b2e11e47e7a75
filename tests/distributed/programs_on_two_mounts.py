"""The three real programs on two client mounts of one GlusterFS volume, as on two PCs.

PC A runs a copy of the suite folder (programs and data) placed on the volume; PC B runs its own
installation, whose data-folder setting names the same folder through mount B. Questionnaire,
started from mount A, takes an exam while Resultor, started from mount B, shows the recorded results and
deletes one; the exam's record then follows the one that was kept. Then Quizsmith on B adds a
question and saves the bank just as Questionnaire on A signs in: the exam shows the old bank or
the new one, whole.

    programs_on_two_mounts.py SUITE_FOLDER SCREENSHOT_FOLDER shipped|off

Runs under an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...), as root.
"""

import os
import re
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))

import glustervolume  # noqa: E402

if glustervolume.skip_reason() is None:
    import desktop  # noqa: E402  (joins the accessibility bus when imported)
    import pyatspi  # noqa: E402
    import exam_files  # noqa: E402
    from exam_files import record_bytes  # noqa: E402
    import road_of_one_exam as road  # noqa: E402
    from desktop import DriverError, click_twips, type_text, wait_for  # noqa: E402

OVERALL_SECONDS = 200

KEPT = ('Bo', 'Kay', '3/5/2024', 60000, [])
DELETED = ('Ann', 'Lee', '3/4/2024', 754321, [0, 2])
NEW_QUESTION = ('Which unit measures a dose per body weight?', ('mg/kg', 'kg', 'ml', 'mm'), 0)


class TwoPcs:
    def __init__(self, volume, suite, screens):
        self.folders = [os.path.join(mount, 'exam-suite') for mount in volume.mounts]
        os.mkdir(self.folders[0])
        for program in road.PROGRAMS:
            shutil.copy2(os.path.join(suite, program), self.folders[0])
        glustervolume.wait_until('the suite on mount B', lambda: all(
            os.path.exists(os.path.join(self.folders[1], program)) for program in road.PROGRAMS))
        installation = os.path.join(volume.root, 'pc-b')
        os.mkdir(installation, 0o755)
        for program in road.PROGRAMS:
            shutil.copy2(os.path.join(suite, program), installation)
        with open(os.path.join(installation, 'data-folder'), 'w') as setting:
            setting.write(self.folders[1] + '\n')
        os.chmod(os.path.join(installation, 'data-folder'), 0o644)
        self.programs = [self.folders[0], installation]
        self.screens = screens
        os.makedirs(screens, exist_ok=True)
        self.environment = desktop.program_environment(os.path.join(volume.root, 'runtime'))
        self.running = []

    def write(self, mount, name, data):
        with open(os.path.join(self.folders[mount], name), 'wb') as file:
            file.write(data)

    def read(self, mount, name):
        with open(os.path.join(self.folders[mount], name), 'rb') as file:
            return file.read()

    def start(self, mount, name, title):
        program = desktop.Program(self.programs[mount], name, title, self.environment)
        self.running.append(program)
        return program

    def stop_all(self, failed):
        for program in self.running:
            output = program.stop()
            if failed and output:
                print(f'--- output of {program.name}:\n{output}', file=sys.stderr)
        self.running = []

    @staticmethod
    def press_go(exam, button=None):
        # Go ignores a press that follows a new screen sooner than a double click would.
        time.sleep(road.SETTLE_SECONDS)
        click_twips(exam, *(button or road.GO_RESIZED))

    def sign_in(self, exam, number, first, last):
        for box, text in ((road.EMPLOYEE_NUM, number), (road.FIRST, first), (road.LAST, last)):
            click_twips(exam, *box)
            type_text(text)
        self.press_go(exam, road.GO)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Accept')

    # Questionnaire on A records while Resultor on B deletes.

    def exam_beside_deletion(self):
        self.write(1, 'questions.dat', road.bank_bytes(road.BANK))
        self.write(1, 'teststaken.dat', struct.pack('<h', 2) + record_bytes(111111, *DELETED)
                   + record_bytes(222222, *KEPT))
        exam = self.start(0, 'Questionnaire', 'Test')
        self.sign_in(exam, '333333', 'Cy', 'Dee')
        for position, (question, _, correct) in enumerate(road.BANK[:-1]):
            wait_for(f'question {position + 1} on mount A', lambda: question in exam.labels())
            road.choose_answer(exam, correct)
            self.press_go(exam)
        wait_for('the last question on mount A', lambda: road.BANK[-1][0] in exam.labels())

        viewer = self.start(1, 'Resultor', 'Resultor')
        wait_for('Resultor on mount B to show the first record',
                 lambda: 'Employee Number : 111111' in viewer.labels())
        click_twips(viewer, *road.DELETE_RECORD)
        dialog, _ = viewer.message_box(road.DELETE_QUESTION)
        road.choose_answer(exam, road.BANK[-1][2])
        viewer.answer(dialog, 'Yes')
        self.press_go(exam)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Exit')
        desktop.capture(exam.window, os.path.join(self.screens, 'distributed-summary.png'))
        wait_for('Resultor on mount B to show the kept record',
                 lambda: 'Employee Number : 222222' in viewer.labels())

        for mount in (0, 1):
            data = wait_for(f'the results on mount {"AB"[mount]} to hold two records',
                            lambda: (lambda d: d if d[:2] == b'\x02\x00' else None)(
                                self.read(mount, 'teststaken.dat')))
            kept = record_bytes(222222, *KEPT)
            road.check_equal(data[2:2 + len(kept)], kept, f'the kept record on mount {"AB"[mount]}')
            employee, first, last, _, _, wrong, end = exam_files.split_record(b'\0\0' + data[2 + len(kept):])
            road.check_equal((employee, first, last, wrong, end), (333333, 'Cy', 'Dee', [], len(data) - len(kept)),
                             f'the new record on mount {"AB"[mount]}')
            road.check(not os.path.exists(os.path.join(self.folders[mount], 'teststaken.dat2')),
                       'teststaken.dat2 left behind')
        self.press_go(exam)
        exam.wait_for_exit()
        desktop.close_window(viewer.window)
        viewer.wait_for_exit()
        self.running = []
        print('Questionnaire on A recorded its exam while Resultor on B deleted a record: '
              'the kept record and the new one are on both mounts')

    # Quizsmith on B saves while Questionnaire on A signs in.

    def sign_in_beside_save(self):
        old_bank = road.BANK
        new_bank = road.BANK + [NEW_QUESTION]
        editor = self.start(1, 'Quizsmith', 'Quizsmith')
        click_twips(editor, *road.ADD_QUESTION)
        wait_for('the fourth question to be added',
                 lambda: len(editor.all(pyatspi.ROLE_LIST_ITEM, showing=False)) == 4)
        question, answers, correct = NEW_QUESTION
        for box, text in zip(road.ANSWER_BOXES, (question, *answers)):
            click_twips(editor, *box)
            type_text(text)
        click_twips(editor, *road.CORRECT_OPTIONS[correct])
        wait_for('Quizsmith to show the new question as typed',
                 lambda: desktop.text_of(editor.control(pyatspi.ROLE_TEXT, 'Answer 4:')) == answers[3])

        exam = self.start(0, 'Questionnaire', 'Test')
        for box, text in ((road.EMPLOYEE_NUM, '444444'), (road.FIRST, 'Di'), (road.LAST, 'Eve')):
            click_twips(exam, *box)
            type_text(text)
        desktop.close_window(editor.window)
        self.press_go(exam, road.GO)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Accept')
        editor.wait_for_exit()

        progress = wait_for('the progress line on mount A', lambda: next(
            (name for name in exam.labels() if name.startswith('Question 1 of ')), None))
        count = int(re.match(r'Question 1 of (\d+):', progress).group(1))
        road.check(count in (len(old_bank), len(new_bank)), f'the exam shows a bank of {count} questions')
        bank = new_bank if count == len(new_bank) else old_bank
        for position, (question, answers, correct) in enumerate(bank):
            wait_for(f'question {position + 1} of the {"new" if bank is new_bank else "old"} bank',
                     lambda: question in exam.labels() and [
                         option.name for option in exam.all(pyatspi.ROLE_RADIO_BUTTON)] == list(answers))
            road.choose_answer(exam, correct)
            self.press_go(exam)
        exam.control(pyatspi.ROLE_PUSH_BUTTON, 'Exit')
        for mount in (0, 1):
            road.check_equal(self.read(mount, 'questions.dat'), road.bank_bytes(new_bank),
                             f'questions.dat on mount {"AB"[mount]}')
        self.press_go(exam)
        exam.wait_for_exit()
        self.running = []
        print(f'Questionnaire on A signed in as Quizsmith on B saved: it ran the '
              f'{"new" if bank is new_bank else "old"} bank of {count} questions, whole')


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ('shipped', 'off'):
        print(__doc__, file=sys.stderr)
        return 2
    # Where the volume cannot run, the window driver is not even imported.
    reason = glustervolume.skip_reason()
    if reason:
        return glustervolume.skip(reason)

    def body():
        with glustervolume.GlusterVolume(caches=sys.argv[3] == 'shipped') as volume:
            pcs = TwoPcs(volume, sys.argv[1], sys.argv[2])
            failed = True
            try:
                pcs.exam_beside_deletion()
                pcs.sign_in_beside_save()
                failed = False
            finally:
                pcs.stop_all(failed)
    return glustervolume.run_test(OVERALL_SECONDS, body, (DriverError,), 'the three programs on two mounts')


if __name__ == '__main__':
    sys.exit(main())
