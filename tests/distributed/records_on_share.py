"""Records appended on one PC and removed on the other, through one SMB share, one after the
other: every removal replaces the results file on PC B, which holds it open and locked meanwhile,
and afterwards both PCs list exactly the records that were not removed.

    records_on_share.py DRIVER
"""

import os
import sys

import smbshare
import stress

APPENDS = 20
REMOVALS = 10
WORKER_SECONDS = 120
OVERALL_SECONDS = 400


def run(driver):
    with smbshare.SmbShare(cache='none') as share:
        share.make_folder('exam')
        folders = [os.path.join(pc.mount, 'exam') for pc in share.pcs]
        first = stress.NUMBER_BASE
        appender = share.pcs[0].start('append', [driver, 'append', folders[0], first, APPENDS, APPENDS])
        appender.finish(WORKER_SECONDS)
        remover = share.pcs[1].start('remove', [driver, 'remove', folders[1], 1, REMOVALS])
        lines = remover.finish(WORKER_SECONDS)
        removed = stress.numbers(lines, 'removed')
        present = [stress.numbers(pc.start('list', [driver, 'list', folder]).finish(WORKER_SECONDS), 'record')
                   for pc, folder in zip(share.pcs, folders)]
    kept = [number for number in range(first, first + APPENDS) if number not in removed]
    for letter, records in zip('AB', present):
        if records != kept:
            raise stress.StressError(f'PC {letter} lists {records}, not the {len(kept)} records kept {kept}')
    print(f'{APPENDS} records appended on PC A, {len(removed)} removed on PC B, '
          f'the {len(kept)} others listed on both')


def main():
    return smbshare.run_with_driver(__doc__, OVERALL_SECONDS, run,
                                    'removals on one PC keep the records appended on the other')


if __name__ == '__main__':
    sys.exit(main())
