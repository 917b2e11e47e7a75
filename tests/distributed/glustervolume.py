"""A private GlusterFS volume on the loopback network, mounted twice: two client mounts of one
distributed file system, as two PCs would see a shared folder.

    with GlusterVolume(caches=True) as volume:
        volume.mounts  # the two mount points, A and B

The daemon runs with its own working folder, answers its command line on a socket in that
folder's parent, and listens on a loopback address of this run only, so that test runs on one
machine never meet; the volume has one brick in a fresh folder. On leaving the block, also after
a failure or a SIGTERM, both mounts are unmounted, the volume is stopped and deleted, the daemon
is stopped by its process id, and the sockets and logs it left are removed.

skip_reason() says why the volume cannot be brought up here (not root, no FUSE, packages
missing); the tests then exit with SKIP_CODE (skip() prints the reason and gives it).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP_CODE = 77

# A loopback address of this run's own: another run's daemon on the machine listens elsewhere.
ADDRESS = f'127.77.{(os.getpid() >> 8) % 256}.{os.getpid() % 254 + 1}'

# The client-side caches of a volume as Gluster ships it; "caches off" sets all of them off.
CACHE_OPTIONS = ('performance.quick-read', 'performance.io-cache', 'performance.stat-prefetch',
                 'performance.read-ahead', 'performance.readdir-ahead', 'performance.open-behind',
                 'performance.write-behind')

# Where glusterd and its bricks leave pid files, sockets and logs whatever their working folder;
# each run removes only what is named for its own volume or folder.
SHARED_FOLDERS = ('/run/gluster', '/var/log/glusterfs', '/var/log/glusterfs/bricks')

WAIT_SECONDS = 30.0


class VolumeError(Exception):
    pass


class Stopped(Exception):
    """A signal asked the test to end; raised so that the volume is taken down on the way out."""


def skip_reason():
    if os.geteuid() != 0:
        return 'not root: mounting a GlusterFS volume needs root'
    if not os.path.exists('/dev/fuse'):
        return '/dev/fuse is missing: no FUSE for the GlusterFS client'
    for program in ('glusterd', 'gluster', 'glusterfs'):
        if not shutil.which(program, path=os.environ.get('PATH', '') + ':/usr/sbin:/sbin'):
            return f'{program} is missing (packages glusterfs-server and glusterfs-client)'
    return None


def skip(reason):
    print(f'SKIP: {reason}')
    return SKIP_CODE


def raise_stopped(number, _frame):
    raise Stopped(f'stopped by signal {number}')


def stop_on_signals():
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, raise_stopped)


def run_test(seconds, body, failures, success, skip=skip_reason):
    """Runs body() as one distributed test within `seconds` and gives the test's exit status:
    SKIP_CODE where the machine cannot run a volume, 1 after a failure (of the volume, of the
    files, or one of the kinds in `failures`), else 0 with `success` printed. `skip` says why
    the machine cannot run the test, if it cannot."""
    reason = skip()
    if reason:
        # The parameter hides this module's skip().
        print(f'SKIP: {reason}')
        return SKIP_CODE
    stop_on_signals()
    signal.signal(signal.SIGALRM, raise_stopped)
    signal.alarm(seconds)
    try:
        body()
    except (VolumeError, Stopped, OSError, *failures) as error:
        print(f'FAIL: {error}', file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
    print(f'PASS: {success}')
    return 0


def wait_until(what, probe, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while not probe():
        if time.monotonic() > deadline:
            raise VolumeError(f'timed out after {seconds:.0f} s waiting for {what}')
        time.sleep(0.1)


def mounted_at(path):
    with open('/proc/self/mountinfo') as mounts:
        return any(line.split()[4] == path and ' - fuse' in line for line in mounts)


def entries(folder):
    try:
        return set(os.listdir(folder))
    except FileNotFoundError:
        return set()


class Fixture:
    """Brought up by bring_up() on entering a with block and taken down by tear_down() on
    leaving it, also after a failure on the way up."""

    def __enter__(self):
        try:
            self.bring_up()
        except BaseException:
            self.tear_down()
            raise
        return self

    def __exit__(self, *_):
        self.tear_down()
        return False


class GlusterVolume(Fixture):
    """`reopen_drops_pages`: each mount's kernel keeps no pages of a file across its opens (GlusterFS
    keeps them by default where the kernel can drop them on a change it notices), so that a new
    open reads the file fresh: a Windows program under Wine, which cannot ask the kernel to drop
    them, needs this."""

    def __init__(self, caches=True, reopen_drops_pages=False):
        self.caches = caches
        self.reopen_drops_pages = reopen_drops_pages
        self.root = tempfile.mkdtemp(prefix='exam-gluster-')
        self.name = f'examsuite{os.getpid()}'
        self.working = os.path.join(self.root, 'glusterd')
        self.socket = os.path.join(self.root, 'glusterd.socket')
        self.brick = os.path.join(self.root, 'brick')
        self.logs = os.path.join(self.root, 'logs')
        self.mounts = [os.path.join(self.root, 'mount-a'), os.path.join(self.root, 'mount-b')]
        self.daemon = None
        self.created = False
        self.shared_before = {folder: entries(folder) for folder in SHARED_FOLDERS}

    # Bringing it up

    def bring_up(self):
        self.start_daemon()
        self.create_volume()
        for index, mount in enumerate(self.mounts):
            self.mount(mount, 'ab'[index])

    def gluster(self, *arguments, check=True):
        completed = subprocess.run(['gluster', '--mode=script', f'--glusterd-sock={self.socket}', *arguments],
                                   capture_output=True,
                                   text=True, timeout=WAIT_SECONDS)
        if check and completed.returncode != 0:
            raise VolumeError(f'gluster {" ".join(arguments)} failed: '
                              f'{(completed.stderr or completed.stdout).strip()}')
        return completed.returncode == 0

    def start_daemon(self):
        for folder in (self.working, self.brick, self.logs, *self.mounts):
            os.mkdir(folder)
        configuration = os.path.join(self.root, 'glusterd.vol')
        with open('/etc/glusterfs/glusterd.vol') as shipped, open(configuration, 'w') as own:
            for line in shipped:
                if line.strip().startswith('option working-directory'):
                    line = f'    option working-directory {self.working}\n'
                elif line.strip() == 'end-volume':
                    own.write(f'    option transport.socket.bind-address {ADDRESS}\n')
                    own.write(f'    option glusterd-sockfile {self.socket}\n')
                own.write(line)
        self.daemon = subprocess.Popen(['glusterd', '-N', '-f', configuration,
                                        '-l', os.path.join(self.logs, 'glusterd.log')],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until('glusterd to answer',
                   lambda: self.daemon.poll() is None and self.gluster('volume', 'list', check=False))

    def create_volume(self):
        # force: the brick is on the root file system, which Gluster otherwise refuses.
        self.gluster('volume', 'create', self.name, f'{ADDRESS}:{self.brick}', 'force')
        self.created = True
        if not self.caches:
            for option in CACHE_OPTIONS:
                self.gluster('volume', 'set', self.name, option, 'off')
        self.gluster('volume', 'start', self.name)

    def mount(self, mount, letter):
        command = ['glusterfs', f'--volfile-server={ADDRESS}', f'--volfile-id={self.name}',
                   f'--log-file={os.path.join(self.logs, f"mount-{letter}.log")}',
                   f'--pid-file={os.path.join(self.root, f"mount-{letter}.pid")}']
        if not self.caches:
            # The kernel's own caches of names and attributes, off as well.
            command += ['--attribute-timeout=0', '--entry-timeout=0', '--negative-timeout=0']
        if self.reopen_drops_pages:
            command.append('--fopen-keep-cache=off')
        completed = subprocess.run([*command, mount], capture_output=True, text=True,
                                   timeout=WAIT_SECONDS)
        if completed.returncode != 0:
            raise VolumeError(f'mounting {mount} failed: {completed.stderr.strip()}')
        wait_until(f'the mount at {mount}', lambda: mounted_at(mount))

    # Taking it down; every step runs even when an earlier one failed.

    def tear_down(self):
        for mount in self.mounts:
            self.unmount(mount)
        if self.created:
            self.gluster('volume', 'stop', self.name, 'force', check=False)
            self.gluster('volume', 'delete', self.name, check=False)
            self.created = False
        self.stop_daemon()
        self.remove_leftovers()
        shutil.rmtree(self.root, ignore_errors=True)

    def unmount(self, mount):
        if mounted_at(mount):
            if subprocess.run(['umount', mount], capture_output=True).returncode != 0:
                subprocess.run(['umount', '-l', mount], capture_output=True)
        pid_file = os.path.join(self.root, f'mount-{"ab"[self.mounts.index(mount)]}.pid')
        self.stop_process(read_pid(pid_file))

    def stop_daemon(self):
        if self.daemon is None:
            return
        # Stopping the volume ends its brick process; a brick left by a failed stop goes here.
        for pid_file in brick_pid_files(self.name):
            self.stop_process(read_pid(pid_file))
        if self.daemon.poll() is None:
            self.daemon.terminate()
            try:
                self.daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
        self.daemon = None

    @staticmethod
    def stop_process(pid):
        if pid is None:
            return
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.05)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def remove_leftovers(self):
        """Removes what appeared in the shared folders meanwhile for this volume: entries named
        for it or for the folder of this run (a brick's log is named for the brick's path)."""
        own = (self.name, os.path.basename(self.root))
        for folder, before in self.shared_before.items():
            for entry in entries(folder) - before:
                if any(name in entry for name in own):
                    remove(os.path.join(folder, entry))


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path, ignore_errors=True)
        return
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def read_pid(path):
    try:
        with open(path) as file:
            return int(file.read().strip())
    except (FileNotFoundError, ValueError):
        return None


def brick_pid_files(volume):
    found = []
    for folder, _, files in os.walk(os.path.join('/run/gluster/vols', volume)):
        found += [os.path.join(folder, name) for name in files if name.endswith('.pid')]
    return found
