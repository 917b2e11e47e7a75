"""Appenders and removers on one results file from two client mounts of a GlusterFS volume.

Two appenders record results through mount A, as exam programs on one PC do; two removers
delete records they have just loaded through mount B, as results viewers on another PC do; a
reader on each mount loads the file over and over meanwhile, and every load must be whole.
Afterwards both mounts list the same records, and every record appended is there exactly once
or was removed exactly once.

    stress.py DRIVER shipped|off

shipped: the volume's client-side caches as Gluster ships them; off: all of them off, and the
kernel's name and attribute caches of both mounts too.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter

import glustervolume

APPENDERS = 2
APPENDS_EACH = 400
REMOVERS = 2
REMOVALS_EACH = 385
# Appenders wait while the file holds more records than this, so the removers keep up and the
# file stays small; the records left at the end must fit under it.
BACKLOG = 50

NUMBER_BASE = 100000

WORKER_SECONDS = 150
# Every wait has its own deadline; this bounds the whole run, volume included, below CTest's.
OVERALL_SECONDS = 210


class StressError(Exception):
    pass


class Worker:
    """A process whose output goes to files (what a Windows program under Wine prints to a pipe may
    be lost)."""

    def __init__(self, logs, name, command, environment=None):
        self.name = name
        self.output_path = os.path.join(logs, name + '.out')
        self.error_path = os.path.join(logs, name + '.err')
        with open(self.output_path, 'w') as output, open(self.error_path, 'w') as errors:
            self.process = subprocess.Popen(command, stdout=output, stderr=errors, stdin=subprocess.DEVNULL,
                                            env=environment)

    def finish(self, seconds, allowed=(0,)):
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise StressError(f'{self.name} did not finish within {seconds} s') from None
        with open(self.error_path, errors='replace') as errors:
            reason = errors.read().strip()
        if self.process.returncode not in allowed:
            raise StressError(f'{self.name} failed with status {self.process.returncode}: {reason[-1000:]}')
        with open(self.output_path) as output:
            return output.read().split('\n')

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def totals(lines):
    """The key-value pairs of a worker's last line: "totals removed 5 moved 2" gives both."""
    words = next((line for line in reversed(lines) if line.startswith('totals ')), 'totals').split()[1:]
    return {key: int(value) for key, value in zip(words[::2], words[1::2])}


def numbers(lines, tag):
    return [int(line.split()[1]) for line in lines if line.startswith(tag + ' ')]


def run(driver, caches):
    logs = tempfile.mkdtemp(prefix='exam-stress-')
    try:
        with glustervolume.GlusterVolume(caches=caches) as volume:
            folders = [os.path.join(mount, 'exam') for mount in volume.mounts]
            os.mkdir(folders[0])
            glustervolume.wait_until('the data folder on mount B', lambda: os.path.isdir(folders[1]))
            stress(lambda _, name, arguments: Worker(logs, name, [driver, *arguments]), folders,
                   ('mount A', 'mount B'), WORKER_SECONDS)
    finally:
        shutil.rmtree(logs, ignore_errors=True)


def stress(start, folders, sides, worker_seconds, appends_each=APPENDS_EACH,
           removals_each=REMOVALS_EACH, report=lambda: None):
    """Runs the appenders on the first side, the removers on the second and a reader on each;
    `start(side, name, arguments)` starts one worker of the driver there, in `folders[side]`.
    `report()` tells what the file server holds when a worker fails, while the others still run."""
    workers = []
    try:
        readers = [start(side, f'reader-{"ab"[side]}', ['read', folder])
                   for side, folder in enumerate(folders)]
        workers += readers
        started = time.monotonic()
        appenders = [start(0, f'appender-{index}',
                           ['append', folders[0], str(index * NUMBER_BASE), str(appends_each), str(BACKLOG)])
                     for index in range(1, APPENDERS + 1)]
        removers = [start(1, f'remover-{index}', ['remove', folders[1], str(index), str(removals_each)])
                    for index in range(1, REMOVERS + 1)]
        workers += appenders + removers
        gave_up = Counter()
        given_up = []
        for appender in appenders:
            lines = appender.finish(worker_seconds)
            given_up += numbers(lines, 'gave-up')
            gave_up['appends'] += totals(lines).get('gave-up', 0)
        removed = []
        remover_totals = Counter()
        for remover in removers:
            # A remover that found too few records to remove (status 2) still reports the
            # ones it removed; the count below says which records went missing.
            lines = remover.finish(worker_seconds, allowed=(0, 2))
            removed += numbers(lines, 'removed')
            remover_totals.update(totals(lines))
        gave_up['removals and their loads'] = remover_totals['gave-up']
        elapsed = time.monotonic() - started
        for reader in readers:
            reader.stop()
        reader_totals = Counter()
        for reader in readers:
            reader_totals.update(totals(reader.finish(60)))
        loads = reader_totals['loads']
        gave_up['loads'] = reader_totals['gave-up']
    except BaseException:
        report()
        raise
    finally:
        for worker in workers:
            worker.kill()
    present = [numbers(start(side, f'list-{"ab"[side]}', ['list', folder]).finish(60), 'record')
               for side, folder in enumerate(folders)]
    if present[0] != present[1]:
        raise StressError(f'{sides[0]} and {sides[1]} list different records: {len(present[0])} '
                          f'and {len(present[1])}')
    try:
        check(present[0], removed, remover_totals, loads, elapsed, sides, appends_each, given_up, gave_up)
    except StressError:
        report()
        raise


def check(present, removed, remover_totals, loads, elapsed, sides, appends_each, given_up, gave_up):
    """`given_up`: the records whose appends gave up after their wait, the file in use, and said so;
    they are no loss. `gave_up`: how many operations of each kind did."""
    appended = [index * NUMBER_BASE + offset for index in range(1, APPENDERS + 1)
                for offset in range(appends_each) if index * NUMBER_BASE + offset not in set(given_up)]
    seen = Counter(present) + Counter(removed)
    lost = [number for number in appended if seen[number] == 0]
    duplicated = [number for number, times in seen.items() if times > 1]
    strangers = [number for number in seen if number not in set(appended)]
    operations = len(appended) + len(removed) + remover_totals['loads'] + loads
    print(f'operations done: {operations} ({len(appended)} appends through {sides[0]}, '
          f'{len(removed)} removals through {sides[1]}, {remover_totals["moved"]} removals refused '
          f'as moved, {remover_totals["loads"] + loads} loads) in {elapsed:.1f} s')
    print(f'gave up after their wait, told as in use by another program: '
          f'{", ".join(f"{count} {kind}" for kind, count in gave_up.items())}')
    print(f'records checked: {len(appended)} appended, {len(present)} present on both sides, '
          f'{len(removed)} removed; lost {len(lost)}, duplicated {len(duplicated)}')
    if lost or duplicated or strangers:
        raise StressError(f'lost {lost[:20]}, duplicated {duplicated[:20]}, '
                          f'never appended {strangers[:20]}')


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ('shipped', 'off'):
        print(__doc__, file=sys.stderr)
        return 2
    return glustervolume.run_test(OVERALL_SECONDS, lambda: run(sys.argv[1], sys.argv[2] == 'shipped'), (StressError,),
                                  f'nothing lost, nothing duplicated, client caches {sys.argv[2]}')


if __name__ == '__main__':
    sys.exit(main())
