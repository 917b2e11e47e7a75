"""The Windows build on a Windows PC beside a Linux PC, on one SMB share.

Both PCs are guests of the SMB fixture (tests/distributed/smbshare.py) with the share mounted by
the kernel's CIFS client; on PC B the Windows build's results tool runs under Wine
(smbshare.WindowsPc), whose LockFileEx of the byte at 2^62 the client sends to the server as a
byte-range lock, as Windows does. First each side's lock holder stops the other's append, which
gives up after its wait as in use, and a Windows load beside the Linux PC's lock says the same
(the client refuses the read of locked bytes). Then a Windows appender and a Windows remover on
PC B work beside a Linux appender on PC A: afterwards both PCs list the same records, every Linux
record once and the Windows records appended and not removed; an operation that gave up after its
wait told its user so and is counted apart.

    windows_pc_on_share.py LINUX_BUILD WINDOWS_TOOL WINE_RUN SECONDS DLL...

SECONDS bounds the run; the mixed run gets a share of the records that fits it (Wine in an
emulated PC takes about 15 s to start a program and half a second for each operation).
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'distributed'))

import smbshare  # noqa: E402
import stress  # noqa: E402

WINDOWS_EMPLOYEE = 20
WAIT_MILLISECONDS = 2000
SLACK_MILLISECONDS = 4000
# Longer than two operations of the other PC take, a Windows one starting in 15 s or more; the
# holder is let go once they are done.
HOLD_SECONDS = 180
STEP_SECONDS = 300
# The time the mixed run leaves for listing the records and taking the share down.
SETTLING_SECONDS = 120
# Operations a second that the mixed run counts on for each side.
RATE = 0.5


class PcError(Exception):
    pass


def check(condition, failure):
    if not condition:
        raise PcError(failure)


def elapsed_of(lines):
    return next(int(line.split()[1]) for line in lines if line.startswith('elapsed '))


def counts_of(lines):
    return {int(employee): int(times) for employee, times in (line.split() for line in lines if line and
                                                             not line.startswith('totals'))}


class TwoSystems:
    def __init__(self, share, linux_build, windows):
        self.share = share
        self.linux = share.pcs[0]
        self.windows = windows
        self.tool = os.path.join(linux_build, 'tests', 'windows', 'ResultsTool')
        self.driver = os.path.join(linux_build, 'tests', 'exam_stress_driver')
        self.server_folder = share.make_folder('exam')
        self.folders = [os.path.join(pc.mount, 'exam') for pc in share.pcs]
        self.windows_folder = windows.path(self.folders[1])

    def held(self):
        return os.path.join(self.server_folder, 'held')

    def wait_held(self, who):
        smbshare.wait_until(f'{who} to hold the lock', lambda: os.path.exists(self.held()), STEP_SECONDS)

    def try_on(self, job_of, who, operation):
        job = job_of(operation)
        lines = job.finish(STEP_SECONDS, allowed=(0, 3))
        with open(job.paths['err'], errors='replace') as errors:
            said = errors.read().strip()
        elapsed = elapsed_of(lines)
        check(job.status() == 3 and 'is in use by another program' in said
              and elapsed <= WAIT_MILLISECONDS + SLACK_MILLISECONDS,
              f'{who}\'s {operation} ended with status {job.status()} after {elapsed} ms: {said}')
        print(f'  {who}\'s {operation} gave up after {elapsed} ms: "{said}"')

    def locks_both_ways(self):
        # Records for the removals to try.
        self.windows.start('first', 'ResultsTool.exe', ['append', self.windows_folder, 2, WINDOWS_EMPLOYEE]).finish(
            STEP_SECONDS)
        print('The Windows PC holds its lock:')
        holder = self.windows.start('hold', 'ResultsTool.exe', ['hold', self.windows_folder, HOLD_SECONDS])
        self.wait_held('the Windows PC')
        for operation in ('append', 'remove'):
            self.try_on(lambda what: self.linux.start(f'try-{what}', [self.tool, 'try', self.folders[0], what,
                                                                     WAIT_MILLISECONDS]), 'PC A (Linux)', operation)
        self.release(holder)
        print('The Linux PC holds its lock:')
        holder = self.linux.start('hold', [self.tool, 'hold', self.folders[0], HOLD_SECONDS])
        self.wait_held('PC A')
        for operation in ('append', 'load'):
            self.try_on(lambda what: self.windows.start(f'try-{what}', 'ResultsTool.exe',
                                                        ['try', self.windows_folder, what, WAIT_MILLISECONDS]),
                        'PC B (Windows)', operation)
        self.release(holder)

    def release(self, holder):
        """Lets the holder's operation go on, and waits for it to end."""
        release = os.path.join(self.server_folder, 'release')
        with open(release, 'w'):
            pass
        holder.finish(HOLD_SECONDS + STEP_SECONDS)
        os.remove(self.held())
        os.remove(release)

    def mixed(self, seconds):
        """Within `seconds`, the time left of the run."""
        operations = int((seconds - SETTLING_SECONDS) * RATE / 2)
        windows_appends = max(operations, 10)
        windows_removals = windows_appends * 3 // 4
        linux_appends = max(operations, 10)
        before = counts_of(self.linux.start('before', [self.tool, 'count', self.folders[0]]).finish(STEP_SECONDS))
        first = stress.NUMBER_BASE
        started = time.monotonic()
        workers = [self.windows.start('append', 'ResultsTool.exe', ['append', self.windows_folder, windows_appends,
                                                                    WINDOWS_EMPLOYEE]),
                   self.windows.start('remove', 'ResultsTool.exe', ['remove', self.windows_folder, windows_removals,
                                                                    WINDOWS_EMPLOYEE]),
                   self.linux.start('append', [self.driver, 'append', self.folders[0], first, linux_appends,
                                               10 * linux_appends])]
        try:
            appender, remover, linux = (worker.finish(seconds - SETTLING_SECONDS / 2) for worker in workers)
        except smbshare.VolumeError:
            self.share.report()
            raise
        elapsed = time.monotonic() - started
        appended, removed = stress.totals(appender), stress.totals(remover)
        given_up = stress.numbers(linux, 'gave-up')
        listed = [counts_of(self.linux.start('list-a', [self.tool, 'count', self.folders[0]]).finish(STEP_SECONDS)),
                  counts_of(self.windows.start('list-b', 'ResultsTool.exe', ['count', self.windows_folder])
                            .finish(STEP_SECONDS))]
        check(listed[0] == listed[1], f'PC A and PC B list different records: {listed}')
        seen = listed[0]
        linux_numbers = [number for number in range(first, first + linux_appends) if number not in given_up]
        expected = {**before, **{number: 1 for number in linux_numbers}}
        expected[WINDOWS_EMPLOYEE] = before.get(WINDOWS_EMPLOYEE, 0) + appended['appended'] - removed['removed']
        lost = [number for number in linux_numbers if number not in seen]
        duplicated = [number for number in linux_numbers if seen.get(number, 0) > 1]
        gave_up = len(given_up) + appended['gave-up'] + removed['gave-up']
        print(f'{linux_appends} Linux appends on PC A beside {appended["appended"]} Windows appends and '
              f'{removed["removed"]} Windows removals under Wine on PC B, in {elapsed:.0f} s: Linux records lost '
              f'{len(lost)}, duplicated {len(duplicated)}; Windows records {seen.get(WINDOWS_EMPLOYEE, 0)} of '
              f'{expected[WINDOWS_EMPLOYEE]} kept; {gave_up} given up as in use')
        check(seen == expected, f'lost {lost}, duplicated {duplicated}, found {seen}, expected {expected}')


def run(linux_build, windows_tool, wine_run, seconds, dlls):
    deadline = time.monotonic() + seconds
    with smbshare.SmbShare(cache='none', server={'oplocks': 'no', 'smb2 leases': 'no'}) as share:
        windows = smbshare.WindowsPc(share.pcs[1], wine_run, [windows_tool, *dlls])
        started = time.monotonic()
        windows.set_up(share.root)
        print(f'PC B made a Windows PC in {time.monotonic() - started:.0f} s')
        systems = TwoSystems(share, linux_build, windows)
        systems.locks_both_ways()
        systems.mixed(deadline - time.monotonic())


def main():
    if len(sys.argv) < 6 or not sys.argv[4].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    linux_build, windows_tool, wine_run, seconds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    return smbshare.run_test(seconds, lambda: run(linux_build, windows_tool, wine_run, seconds, sys.argv[5:]),
                             (PcError, stress.StressError),
                             'the Windows build under Wine on a PC of the share beside a Linux PC lost nothing',
                             skip=smbshare.skip_reason)


if __name__ == '__main__':
    sys.exit(main())
