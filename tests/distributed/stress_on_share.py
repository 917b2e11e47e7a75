"""Appenders and removers on one results file from two PCs that mount one SMB share.

The stress of stress.py, run on two guests, each a PC with the share mounted by the Linux CIFS
client: two appenders record results on PC A, two removers delete records on PC B, a reader on
each PC loads the file over and over meanwhile. Afterwards both PCs list the same records, and
every record appended is there exactly once or was removed exactly once.

    stress_on_share.py DRIVER CACHE SECONDS [OPTION=VALUE ...]

CACHE is the client's cache mode (none, strict, loose); SECONDS bounds the run: the appenders
and removers each get a share of the records that fits it (the emulated PCs do about two
appends or removals a second on a machine with many processors, the share counts on one);
each OPTION=VALUE is a line of the server's [global] section, such as oplocks=no or
strict_sync=no (with '_' for a space).
"""

import os
import sys

import smbshare
import stress

# Appends and removals a second that the run counts on, and the time it leaves for bringing the
# share and the PCs up and down and for the lists at the end; the workers get two thirds of the
# rest, so a slower machine still finishes in time.
RATE = 1.0
SETTLING_SECONDS = 120


def run(driver, cache, seconds, options):
    # The removers leave up to a backlog's worth of records; both get the same share of the rest.
    operations = int((seconds - SETTLING_SECONDS) / 1.5 * RATE)
    appends_each = operations // (2 * stress.APPENDERS)
    removals_each = (appends_each * stress.APPENDERS - stress.BACKLOG // 2) // stress.REMOVERS
    with smbshare.SmbShare(cache=cache, server=options) as share:
        share.make_folder('exam')
        folders = [os.path.join(pc.mount, 'exam') for pc in share.pcs]
        stress.stress(lambda side, name, arguments: share.pcs[side].start(name, [driver, *arguments]),
                      folders, ('PC A', 'PC B'), seconds - SETTLING_SECONDS, appends_each, removals_each,
                      share.report)


def main():
    if len(sys.argv) < 4 or not sys.argv[3].isdigit() or any('=' not in option for option in sys.argv[4:]):
        print(__doc__, file=sys.stderr)
        return 2
    driver, cache, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    options = dict(option.replace('_', ' ').split('=', 1) for option in sys.argv[4:])
    settings = ', '.join([f'cache={cache}', *(f'{name} = {value}' for name, value in options.items())])
    return smbshare.run_test(seconds, lambda: run(driver, cache, seconds, options),
                             (stress.StressError,), f'nothing lost, nothing duplicated, {settings}',
                             skip=smbshare.skip_reason)


if __name__ == '__main__':
    sys.exit(main())
