"""The SMB server gone in the middle of the work of two PCs, and back again.

An append on PC A, a removal on PC B and a save of the question bank on PC B each meet the
server going away: the program is told (the operation fails with the reason), or, where the
CIFS client holds a read or a write it had sent until the server answers again, the operation
ends once the server is back; either way both PCs then read the same files, whole, with every
record that was stored before exactly once.

    server_gone_on_share.py DRIVER refused|silent

refused: the server's program stops, and the PCs' connections are closed and refused;
silent: the server is powered off or cut off by the network, and nothing answers at all (the
client then gives up on it only after three of its echo intervals, three minutes by default).
"""

import os
import struct
import sys
import time

import smbshare
import stress

FIRST = stress.NUMBER_BASE
# Each operation runs longer than the server stays up beneath it.
MANY = 400
# How much of each operation is done when the server goes.
STORED_BEFORE = 20
REMOVED_BEFORE = 5
SAVED_BEFORE = 5

WAIT_SECONDS = 120
# How long an operation may take to fail once the server is gone: each call that the CIFS client
# has in flight then waits for its reconnection (a close alone took 26 s here, an append in all
# 93 s); a server that does not answer at all is given up after three echo intervals of 60 s,
# and then each call in flight waits its turn.
GONE_SECONDS = {'refused': 150, 'silent': 600}
OVERALL_SECONDS = {'refused': 900, 'silent': 2400}


def stored_count(share):
    try:
        with open(os.path.join(share.folder, 'exam', 'teststaken.dat'), 'rb') as results:
            return struct.unpack('<h', results.read(2))[0]
    except (FileNotFoundError, struct.error):
        return 0


def cut_off(share, job, done, how):
    """Takes the server away as `how` says once `done()` holds, and returns what the job printed
    and the reason it gave for failing (None when the client held its operation until the server
    was back); the server comes back."""
    smbshare.wait_until(f'{job.name} to get going', done, WAIT_SECONDS)
    share.server_gone(how)
    started = time.monotonic()
    try:
        smbshare.wait_until(f'{job.name} on PC {job.pc.letter}', lambda: job.status() is not None,
                            GONE_SECONDS[how])
    except smbshare.VolumeError:
        return held_until_back(share, job)
    lines = job.finish(0, allowed=(1,))
    with open(job.paths['err']) as errors:
        reason = errors.read().strip()
    print(f'  ({job.name} gave up {time.monotonic() - started:.0f} s after the server went)')
    share.server_back()
    return lines, reason


def held_until_back(share, job):
    """A read or a write that the client had sent when the server went is sent again, without
    end, until the server answers: no program can be told of it then (seen as the job waiting in
    the CIFS client's __cifs_readv or __cifs_writev). The job is asked to stop after that
    operation and the server comes back; the operation then ends either way, all or nothing."""
    print(f'  ({job.name} still waits in the client with the server gone:')
    share.report()
    print('   the server comes back)')
    job.stop()
    share.server_back()
    try:
        lines = job.finish(WAIT_SECONDS, allowed=(0, 1))
    except (stress.StressError, smbshare.VolumeError):
        share.report()
        raise
    return lines, None


def printed(job, tag):
    try:
        with open(job.paths['out']) as output:
            return stress.numbers(output.read().split('\n'), tag)
    except FileNotFoundError:
        return []


def on_both(share, driver, folders, mode, tag):
    found = [stress.numbers(pc.start(f'{mode}-{pc.letter}', [driver, mode, folder]).finish(WAIT_SECONDS), tag)
             for pc, folder in zip(share.pcs, folders)]
    if found[0] != found[1]:
        raise stress.StressError(f'after the server came back the PCs read different {mode}s: {found}')
    return found[0]


def check_told(reason, what):
    if reason is None:
        print(f'{what} was held by the client until the server was back')
        return
    if 'Cannot' not in reason:
        raise stress.StressError(f'{what} with the server gone ended without saying why: {reason!r}')
    print(f'{what} with the server gone: "{reason}"')


def run(driver, how):
    with smbshare.SmbShare(cache='none', server={'oplocks': 'no', 'smb2 leases': 'no'}) as share:
        share.make_folder('exam')
        folders = [os.path.join(pc.mount, 'exam') for pc in share.pcs]

        appender = share.pcs[0].start('append', [driver, 'append', folders[0], FIRST, MANY, MANY])
        _, reason = cut_off(share, appender, lambda: stored_count(share) >= STORED_BEFORE, how)
        check_told(reason, 'An append on PC A')
        records = on_both(share, driver, folders, 'list', 'record')
        if records != list(range(FIRST, FIRST + len(records))) or len(records) < STORED_BEFORE:
            raise stress.StressError(f'the appended records are not all there once: {records}')
        print(f'{len(records)} records appended before the server went are there once on both PCs')

        remover = share.pcs[1].start('remove', [driver, 'remove', folders[1], 1, MANY])
        lines, reason = cut_off(share, remover, lambda: len(printed(remover, 'removed')) >= REMOVED_BEFORE, how)
        check_told(reason, 'A removal on PC B')
        removed = stress.numbers(lines, 'removed')
        # The removal that the server's going cut off is all or nothing: when its file was already
        # in place (only the folder's flush failed), its record is gone though it failed.
        attempted = stress.numbers(lines, 'removing')
        cut_off_record = [attempted[-1]] if attempted and attempted[-1] not in removed else []
        left = on_both(share, driver, folders, 'list', 'record')
        if sorted(left + removed) != records:
            if sorted(left + removed + cut_off_record) != records:
                raise stress.StressError(f'of {records}, {removed} were removed and {left} are left')
            print(f'the removal cut off had taken effect: {cut_off_record[0]} is gone')
        print(f'{len(removed)} records removed before the server went are gone, the {len(left)} others '
              f'there once on both PCs')

        saver = share.pcs[1].start('save', [driver, 'save', folders[1], MANY])
        lines, reason = cut_off(share, saver, lambda: len(printed(saver, 'saved')) >= SAVED_BEFORE, how)
        check_told(reason, 'A save of the question bank on PC B')
        saved = stress.numbers(lines, 'saved')
        bank = on_both(share, driver, folders, 'bank', 'bank')
        if bank[0] not in (saved[-1], saved[-1] + 1):
            raise stress.StressError(f'the bank holds {bank[0]} questions after saves up to {saved[-1]}')
        print(f'the bank on both PCs is the last one saved before the server went ({bank[0]} questions), '
              'whole')


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in GONE_SECONDS:
        print(__doc__, file=sys.stderr)
        return 2
    how = sys.argv[2]
    return smbshare.run_test(OVERALL_SECONDS[how], lambda: run(sys.argv[1], how), (stress.StressError,),
                             f'the server gone ({how}) in the middle of an append, a removal and a save cost '
                             'nothing stored', skip=smbshare.skip_reason)


if __name__ == '__main__':
    sys.exit(main())
