"""A data folder on a mount whose client has died: every program says so and fails.

An installation's data-folder setting names a folder on mount A of a GlusterVolume, which holds
the results and the bank; beside the programs lie other data files, which must never stand in
for the office's. With the mount alive, Resultor's export shows the share's records. Then the
mount's GlusterFS client is killed, and the folder answers "Transport endpoint is not
connected": `Resultor --export-csv -` and `Quizsmith --export -` end with status 1, print
nothing and give the reason on the standard error, and each of the three programs started
with its window shows the reason in a message box and ends with status 1 once it is closed,
without a window of data.

    dead_mount.py SUITE_FOLDER

Runs under an X server (xvfb-run -a ...), as root.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))

import glustervolume  # noqa: E402
from exam_files import BANK, bank_bytes, record_bytes  # noqa: E402

PROGRAMS = ('Questionnaire', 'Resultor', 'Quizsmith')
SHARED = (111111, 'Ann', 'Lee', '3/4/2024', 754321, [0, 2])
BESIDE = (999999, 'Not', 'Shared', '3/4/2024', 60000, [])
COMMAND_SECONDS = 60
WINDOW_SECONDS = 60
OVERALL_SECONDS = 200
REASON = 'Transport endpoint is not connected'


class TestError(Exception):
    pass


def results_bytes(*records):
    return len(records).to_bytes(2, 'little') + b''.join(record_bytes(*record) for record in records)


def run(program, *arguments):
    completed = subprocess.run([program, *arguments], capture_output=True, timeout=COMMAND_SECONDS,
                               env={'PATH': '/usr/bin:/bin', 'HOME': os.environ.get('HOME', '/root')})
    return completed.returncode, completed.stdout.decode(errors='replace'), completed.stderr.decode(errors='replace')


def windows_named(name):
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^{name}$'], capture_output=True,
                           text=True)
    return found.stdout.split()


def window_refuses(installation, name):
    """Starts the program with its window; it must show one message box, and end with status 1
    once the box is closed with Return."""
    process = subprocess.Popen([os.path.join(installation, name)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env={'PATH': '/usr/bin:/bin', 'HOME': os.environ.get('HOME', '/root'),
                                    'DISPLAY': os.environ['DISPLAY'], 'XAUTHORITY': os.environ.get('XAUTHORITY', ''),
                                    'QT_QPA_PLATFORM': 'xcb'})
    try:
        deadline = time.monotonic() + WINDOW_SECONDS
        while not (shown := windows_named(name)):
            if process.poll() is not None or time.monotonic() > deadline:
                raise TestError(f'{name} showed no message (status {process.poll()})')
            time.sleep(0.2)
        text = subprocess.run(['xdotool', 'getwindowname', shown[0]], capture_output=True, text=True).stdout
        subprocess.run(['xdotool', 'windowactivate', '--sync', shown[0]], capture_output=True)
        subprocess.run(['xdotool', 'key', '--window', shown[0], 'Return'], capture_output=True)
        status = process.wait(timeout=WINDOW_SECONDS)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    if status != 1 or len(shown) != 1:
        raise TestError(f'{name} ended with status {status} after {len(shown)} windows ({text.strip()})')
    print(f'{name} with its window: one message, then status 1')


def body(suite):
    with glustervolume.GlusterVolume(caches=False) as volume:
        data = os.path.join(volume.mounts[0], 'exams')
        os.mkdir(data, 0o755)
        with open(os.path.join(data, 'teststaken.dat'), 'wb') as file:
            file.write(results_bytes(SHARED))
        with open(os.path.join(data, 'questions.dat'), 'wb') as file:
            file.write(bank_bytes(BANK))
        installation = os.path.join(volume.root, 'installation')
        os.mkdir(installation, 0o755)
        for program in PROGRAMS:
            shutil.copy2(os.path.join(suite, program), installation)
        with open(os.path.join(installation, 'data-folder'), 'w') as setting:
            setting.write(data + '\n')
        with open(os.path.join(installation, 'teststaken.dat'), 'wb') as file:
            file.write(results_bytes(BESIDE))
        with open(os.path.join(installation, 'questions.dat'), 'wb') as file:
            file.write(bank_bytes(BANK[:1]))
        resultor = os.path.join(installation, 'Resultor')
        quizsmith = os.path.join(installation, 'Quizsmith')

        status, output, _ = run(resultor, '--export-csv', '-')
        if status != 0 or str(SHARED[0]) not in output:
            raise TestError(f'with the mount alive the export printed: {output!r}')

        os.kill(glustervolume.read_pid(os.path.join(volume.root, 'mount-a.pid')), signal.SIGKILL)
        glustervolume.wait_until('the mount to die', lambda: not reachable(data))

        for program, arguments in ((resultor, ('--export-csv', '-')), (quizsmith, ('--export', '-'))):
            status, output, errors = run(program, *arguments)
            name = os.path.basename(program)
            if status != 1 or output or REASON not in errors or data not in errors:
                raise TestError(f'{name} {" ".join(arguments)} on the dead mount ended with status {status}, '
                                f'printed {output!r} and said {errors!r}')
            print(f'{name} {" ".join(arguments)}: status 1, nothing printed, "{errors.strip()}"')
        for name in PROGRAMS:
            window_refuses(installation, name)


def reachable(folder):
    try:
        os.stat(folder)
        return True
    except OSError:
        return False


def skip_reason():
    for program, package in (('xdotool', 'xdotool'),):
        if not shutil.which(program):
            return f'{program} is missing (package {package})'
    if 'DISPLAY' not in os.environ:
        return 'no X server (run under xvfb-run)'
    return glustervolume.skip_reason()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return glustervolume.run_test(OVERALL_SECONDS, lambda: body(sys.argv[1]), (TestError, subprocess.SubprocessError),
                                  'a dead mount under the data folder is an error in every program', skip=skip_reason)


if __name__ == '__main__':
    sys.exit(main())
