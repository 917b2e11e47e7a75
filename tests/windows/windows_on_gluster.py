"""The Windows build under Wine on one client mount of a GlusterVolume, Linux programs on the other,
as a Windows PC and a Linux PC on one shared folder.

On mount A a Windows appender records results of one employee while a Windows remover deletes
them as they come (the results viewer's removal, which rewrites the whole file), each in a Wine
prefix of its own (a wineserver of its own, as on two Windows PCs); on mount B two
Linux appenders record results of their own. Every removal on A rewrites the Linux records too,
so one made from a view of the file that misses a Linux record loses it. Afterwards both mounts
list the same records: every Linux record once, and the Windows employee's records that were
appended and not removed. An append or a removal that gave up after its wait, the file in use,
told its user so and is counted apart, as given up, not lost. The run is repeated ROUNDS times
on fresh folders.

    windows_on_gluster.py LINUX_BUILD WINDOWS_TOOL WINE_RUN [ROUNDS]

LINUX_BUILD is a Linux build of the suite (its stress driver and results tool). Runs as root, with
FUSE and the GlusterFS packages, else it reports a skip. With EXAM_WINE_ONE_PREFIX=1 in the
environment the two Windows programs share one prefix (one wineserver, as on one Windows PC).
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'distributed'))

import glustervolume  # noqa: E402
from stress import NUMBER_BASE, StressError, Worker, totals  # noqa: E402

WINDOWS_EMPLOYEE = 20
WINDOWS_APPENDS = 300
WINDOWS_REMOVALS = 250
LINUX_APPENDERS = 2
LINUX_APPENDS_EACH = 400
WORKER_SECONDS = 300
ROUND_SECONDS = WORKER_SECONDS + 60


def prefix_of(environment, mode):
    if os.environ.get('EXAM_WINE_ONE_PREFIX') == '1':
        return environment['WINEPREFIX']
    return environment['WINEPREFIX'] + f'-{mode}'


def windows_path(path):
    return 'Z:' + path.replace('/', '\\')


def counts(linux_build, folder):
    listed = subprocess.run([os.path.join(linux_build, 'tests', 'windows', 'ResultsTool'), 'count', folder],
                            capture_output=True, text=True, timeout=60, check=True).stdout
    return {int(employee): int(times) for employee, times in (line.split() for line in listed.splitlines())}


def one_round(number, volume, linux_build, windows_tool, wine_run, logs, environment):
    folders = [os.path.join(mount, f'exam-{number}') for mount in volume.mounts]
    os.mkdir(folders[0])
    glustervolume.wait_until('the data folder on mount B', lambda: os.path.isdir(folders[1]))
    driver = os.path.join(linux_build, 'tests', 'exam_stress_driver')
    workers = []
    try:
        started = time.monotonic()
        windows = [Worker(logs, f'{number}-windows-{mode}', [wine_run, windows_tool, mode, windows_path(folders[0]),
                                                             str(count), str(WINDOWS_EMPLOYEE)],
                          dict(environment, WINEPREFIX=prefix_of(environment, mode)))
                   for mode, count in (('append', WINDOWS_APPENDS), ('remove', WINDOWS_REMOVALS))]
        workers += windows
        linux = [Worker(logs, f'{number}-linux-{index}',
                        [driver, 'append', folders[1], str(index * NUMBER_BASE), str(LINUX_APPENDS_EACH),
                         str(LINUX_APPENDERS * LINUX_APPENDS_EACH)])
                 for index in range(1, LINUX_APPENDERS + 1)]
        workers += linux
        linux_totals = [totals(worker.finish(WORKER_SECONDS)) for worker in linux]
        appender, remover = (totals(worker.finish(WORKER_SECONDS)) for worker in windows)
        elapsed = time.monotonic() - started
    finally:
        for worker in workers:
            worker.kill()
    seen = [counts(linux_build, folder) for folder in folders]
    if seen[0] != seen[1]:
        raise StressError(f'the two mounts list different records: {len(seen[0])} and {len(seen[1])} employees')
    linux_numbers = [index * NUMBER_BASE + offset for index in range(1, LINUX_APPENDERS + 1)
                     for offset in range(LINUX_APPENDS_EACH)]
    gave_up = sum(worker.get('gave-up', 0) for worker in linux_totals) + appender['gave-up'] + remover['gave-up']
    lost = [number for number in linux_numbers if seen[0].get(number, 0) == 0]
    duplicated = [number for number in linux_numbers if seen[0].get(number, 0) > 1]
    windows_kept = appender['appended'] - remover['removed']
    print(f'round {number}: {len(linux_numbers)} Linux appends on mount B beside {appender["appended"]} Windows '
          f'appends and {remover["removed"]} Windows removals on mount A, in {elapsed:.1f} s; Linux records '
          f'lost {len(lost)}, duplicated {len(duplicated)}; Windows records {seen[0].get(WINDOWS_EMPLOYEE, 0)} '
          f'of {windows_kept} kept; {gave_up} given up as in use')
    strangers = set(seen[0]) - set(linux_numbers) - {WINDOWS_EMPLOYEE}
    if lost or duplicated or strangers or seen[0].get(WINDOWS_EMPLOYEE, 0) != windows_kept:
        raise StressError(f'lost {lost[:20]}, duplicated {duplicated[:20]}, never appended {sorted(strangers)[:20]}')
    return len(lost), len(duplicated)


def run(linux_build, windows_tool, wine_run, rounds):
    logs = tempfile.mkdtemp(prefix='exam-windows-gluster-')
    environment = dict(os.environ, WINEPREFIX=os.path.join(logs, 'wine-prefix'), WINEDEBUG='-all')
    environment.pop('QT_QPA_PLATFORM', None)
    try:
        # A Windows program under Wine cannot make the Linux kernel drop its pages of a file; a new
        # open drops them on a mount that keeps none across opens.
        with glustervolume.GlusterVolume(caches=False, reopen_drops_pages=True) as volume:
            for number in range(1, rounds + 1):
                one_round(number, volume, linux_build, windows_tool, wine_run, logs, environment)
    finally:
        for mode in ('append', 'remove'):
            subprocess.run(['wineserver', '-k'], env=dict(environment, WINEPREFIX=prefix_of(environment, mode)),
                           capture_output=True)
        subprocess.run(['rm', '-rf', logs])


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    rounds = int(sys.argv[4]) if len(sys.argv) == 5 else 2
    return glustervolume.run_test(rounds * ROUND_SECONDS + 60, lambda: run(*sys.argv[1:4], rounds), (StressError,),
                                  f'the Windows build beside Linux on two mounts lost nothing in {rounds} rounds')


if __name__ == '__main__':
    sys.exit(main())
