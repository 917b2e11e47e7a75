"""Appenders and removers on one results file from two PCs that mount one SMB share.

The stress of stress.py, run on two guests, each a PC with the share mounted by the Linux CIFS
client: two appenders record results on PC A, two removers delete records on PC B, a reader on
each PC loads the file over and over meanwhile. Afterwards both PCs list the same records, and
every record appended is there exactly once or was removed exactly once.

    stress_on_share.py DRIVER CACHE [OPTION=VALUE ...]

CACHE is the client's cache mode (none, strict, loose); each OPTION=VALUE is a line of the
server's [global] section, such as oplocks=no or "strict sync=no" (with '_' for a space).
"""

import os
import sys

import smbshare
import stress

APPENDS_EACH = 520
REMOVALS_EACH = 505

WORKER_SECONDS = 420
# Every wait has its own deadline; this bounds the whole run, guests included, below CTest's.
OVERALL_SECONDS = 540


def run(driver, cache, options):
    with smbshare.SmbShare(cache=cache, server=options) as share:
        share.make_folder('exam')
        folders = [os.path.join(pc.mount, 'exam') for pc in share.pcs]
        stress.stress(lambda side, name, arguments: share.pcs[side].start(name, [driver, *arguments]),
                      folders, ('PC A', 'PC B'), WORKER_SECONDS, APPENDS_EACH, REMOVALS_EACH)


def main():
    if len(sys.argv) < 3 or any('=' not in option for option in sys.argv[3:]):
        print(__doc__, file=sys.stderr)
        return 2
    options = dict(option.replace('_', ' ').split('=', 1) for option in sys.argv[3:])
    settings = ', '.join([f'cache={sys.argv[2]}', *(f'{name} = {value}' for name, value in options.items())])
    return smbshare.run_test(OVERALL_SECONDS, lambda: run(sys.argv[1], sys.argv[2], options),
                             (stress.StressError,), f'nothing lost, nothing duplicated, {settings}',
                             skip=smbshare.skip_reason)


if __name__ == '__main__':
    sys.exit(main())
