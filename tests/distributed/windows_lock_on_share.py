"""A Windows PC's lock beside a Linux PC's, on one SMB share.

The Windows PC is a client of the server that sends what the Windows build's file layer sends
(smbshare.WindowsClient: its open that shares everything, its LockFileEx of the byte at 2^62 as
an SMB2 LOCK request); the Linux PC is PC A, with the share mounted by the kernel's CIFS client,
whose lock of a data file is the whole-file lock that the client makes of flock.

- While the Windows PC holds its lock of teststaken.dat, PC A's append and removal wait and give
  up after their wait, saying the file is in use by another program; PC A's load reads the file
  meanwhile (the Windows lock covers none of its bytes). A bank save of PC A is not held up by a
  Windows lock of questions.dat: a bank is replaced whole, and never locked.
- While PC A's append or removal holds its lock (each stopped at its first write), the Windows
  PC's lock is refused and so are its reads of the file's bytes, which the Windows build waits
  for as for the lock; while PC A's bank save is stopped so, the Windows PC reads the old bank,
  whole.
- PC A appending beside the Windows PC appending as the Windows build does (its lock, the file
  read, the record written behind the last one, then the count): every record of both is there
  once.

    windows_lock_on_share.py LINUX_BUILD

LINUX_BUILD is the build whose stress driver and results tool run on PC A.
"""

import os
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))

import smbshare  # noqa: E402
import stress  # noqa: E402
from exam_files import BANK, bank_bytes, record_bytes, split_record  # noqa: E402

# How long PC A's operations wait for the lock, and how much later than that they may end on an
# emulated PC.
WAIT_MILLISECONDS = 2000
SLACK_MILLISECONDS = 3000
HOLD_SECONDS = 40
STEP_SECONDS = 120
APPENDS = 40
WINDOWS_PAUSE_SECONDS = 0.3
WINDOWS_NUMBER_BASE = 3 * stress.NUMBER_BASE
OVERALL_SECONDS = 900


def employees_in_file_order(data):
    count, = struct.unpack_from('<h', data)
    employees, offset = [], 0
    for _ in range(count):
        employee, *_, used = split_record(data[offset:])
        employees.append(employee)
        offset += used - 2
    check(offset + 2 == len(data), f'bytes behind the {count} records of the file')
    return employees


def windows_record(number):
    return record_bytes(number, 'Win', 'Dows', '3/4/2024', 60000, [1])


class OnShare:
    def __init__(self, share, linux_build):
        self.share = share
        self.pc = share.pcs[0]
        self.tool = os.path.join(linux_build, 'tests', 'windows', 'ResultsTool')
        self.driver = os.path.join(linux_build, 'tests', 'exam_stress_driver')
        self.server_folder = share.make_folder('exam')
        self.folder = os.path.join(self.pc.mount, 'exam')

    def put(self, name, data):
        path = os.path.join(self.server_folder, name)
        with open(path, 'wb') as file:
            file.write(data)
        shutil.chown(path, self.share.server.user)

    def on_server(self, name):
        with open(os.path.join(self.server_folder, name), 'rb') as file:
            return file.read()

    def linux_try(self, operation):
        """One operation of PC A with its wait: its status, what it said and how long it took."""
        job = self.pc.start(f'try-{operation}', [self.tool, 'try', self.folder, operation, WAIT_MILLISECONDS])
        lines = job.finish(STEP_SECONDS, allowed=(0, 3))
        with open(job.paths['err']) as errors:
            said = errors.read().strip()
        elapsed = next(int(line.split()[1]) for line in lines if line.startswith('elapsed '))
        return job.status(), said, elapsed

    def linux_holding(self, operation):
        """Starts PC A's operation, stopped at its first write; returns once it is stopped there."""
        held = os.path.join(self.server_folder, 'held')
        if os.path.exists(held):
            os.remove(held)
        job = self.pc.start(f'hold-{operation}', [self.tool, 'hold', self.folder, HOLD_SECONDS, operation])
        smbshare.wait_until(f'PC A to hold in its {operation}', lambda: os.path.exists(held), STEP_SECONDS)
        return job

    def windows_holds_linux_waits(self, client):
        self.put('teststaken.dat', struct.pack('<h', 2) + windows_record(1) + windows_record(2))
        self.put('questions.dat', bank_bytes(BANK))
        client.open('exam/teststaken.dat')
        check(client.lock() == 'granted', 'the Windows lock was not granted on a file nobody held')
        for operation in ('append', 'remove'):
            status, said, elapsed = self.linux_try(operation)
            check(status == 3 and 'is in use by another program' in said
                  and WAIT_MILLISECONDS <= elapsed <= WAIT_MILLISECONDS + SLACK_MILLISECONDS,
                  f'PC A\'s {operation} under the Windows lock ended with status {status} after {elapsed} ms: {said}')
            print(f'PC A\'s {operation} under the Windows PC\'s lock gave up after {elapsed} ms: "{said}"')
        status, said, elapsed = self.linux_try('load')
        check(status == 0, f'PC A could not load beside the Windows lock: {said}')
        check(self.on_server('teststaken.dat') == struct.pack('<h', 2) + windows_record(1) + windows_record(2),
              'the results changed under the Windows lock')
        client.unlock()
        client.open('exam/questions.dat')
        check(client.lock() == 'granted', 'the Windows lock of the bank was not granted')
        status, said, elapsed = self.linux_try('save')
        check(status == 0, f'PC A\'s bank save beside a Windows lock of the bank failed: {said}')
        client.unlock()
        client.close()
        print(f'PC A loaded the results under the Windows PC\'s lock, and saved the bank beside its lock of '
              f'the bank ({elapsed} ms)')

    def linux_holds_windows_waits(self, client):
        for operation, name in (('append', 'teststaken.dat'), ('remove', 'teststaken.dat')):
            self.put('teststaken.dat', struct.pack('<h', 2) + windows_record(1) + windows_record(2))
            holder = self.linux_holding(operation)
            client.open(f'exam/{name}')
            locked, read = client.lock(), client.read(0, 2)
            client.close()
            check(locked == 'STATUS_LOCK_NOT_GRANTED' and read == 'STATUS_FILE_LOCK_CONFLICT',
                  f'while PC A held its {operation}, the Windows PC\'s lock was answered {locked} and its '
                  f'read {read!r}')
            holder.kill()
            print(f'while PC A held its {operation}, the Windows PC\'s lock was refused ({locked}) and so was its '
                  f'read ({read})')
        old = bank_bytes(BANK[:2])
        self.put('questions.dat', old)
        holder = self.linux_holding('save')
        client.open('exam/questions.dat')
        read = client.read(0, len(old) + 100)
        client.close()
        holder.kill()
        check(read == old, f'while PC A saved the bank, the Windows PC read {read!r}')
        print('while PC A saved the bank, the Windows PC read the old bank, whole')

    def appends_beside_each_other(self, client):
        self.put('teststaken.dat', struct.pack('<h', 0))
        first = stress.NUMBER_BASE
        appender = self.pc.start('append', [self.driver, 'append', self.folder, first, APPENDS, 10 * APPENDS])
        smbshare.wait_until('PC A to append', lambda: struct.unpack_from('<h', self.on_server('teststaken.dat'))[0] > 0,
                            STEP_SECONDS)
        client.open('exam/teststaken.dat')
        started = time.monotonic()
        waits = 0
        for number in range(WINDOWS_NUMBER_BASE, WINDOWS_NUMBER_BASE + APPENDS):
            while client.lock() != 'granted':
                waits += 1
                time.sleep(0.01)
            stored = client.read(0, 1 << 20)
            count, = struct.unpack_from('<h', stored)
            client.write(len(stored), windows_record(number))
            client.write(0, struct.pack('<h', count + 1))
            check(client.unlock() == 'granted', 'the Windows lock could not be released')
            # About as often as the emulated PC appends, so that the two take turns throughout.
            time.sleep(WINDOWS_PAUSE_SECONDS)
        client.close()
        lines = appender.finish(STEP_SECONDS)
        given_up = stress.numbers(lines, 'gave-up')
        order = employees_in_file_order(self.on_server('teststaken.dat'))
        expected = [number for number in range(first, first + APPENDS) if number not in given_up]
        expected += range(WINDOWS_NUMBER_BASE, WINDOWS_NUMBER_BASE + APPENDS)
        lost = sorted(set(expected) - set(order))
        duplicated = sorted({number for number in order if order.count(number) > 1})
        check(sorted(order) == sorted(expected), f'lost {lost}, duplicated {duplicated}, others '
              f'{sorted(set(order) - set(expected))}')
        turns = sum(1 for before, after in zip(order, order[1:]) if (before >= WINDOWS_NUMBER_BASE) != (after >= WINDOWS_NUMBER_BASE))
        check(turns > 2, f'the two PCs did not take turns: {order}')
        print(f'{APPENDS} appends on PC A beside {APPENDS} of the Windows PC in {time.monotonic() - started:.0f} s, '
              f'taking turns {turns} times (the Windows PC found the lock held {waits} times): lost 0, duplicated '
              f'0, {len(given_up)} of PC A\'s given up as in use')


class LockError(Exception):
    pass


def check(condition, failure):
    if not condition:
        raise LockError(failure)


def run(linux_build):
    with smbshare.SmbShare(cache='none', server={'oplocks': 'no', 'smb2 leases': 'no'}) as share:
        on_share = OnShare(share, linux_build)
        try:
            with smbshare.WindowsClient(share) as client:
                on_share.windows_holds_linux_waits(client)
                on_share.linux_holds_windows_waits(client)
                on_share.appends_beside_each_other(client)
        except LockError:
            share.report()
            raise


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return smbshare.run_test(OVERALL_SECONDS, lambda: run(sys.argv[1]), (LockError, stress.StressError),
                             'a Windows PC\'s lock and a Linux PC\'s exclude each other on the share',
                             skip=smbshare.windows_client_skip_reason)


if __name__ == '__main__':
    sys.exit(main())
