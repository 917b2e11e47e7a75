"""A private SMB share served by Samba on the loopback network, and two PCs that mount it: two
guests of software-emulated QEMU, each booting the machine's own Debian kernel with its CIFS
client, as two office PCs would mount the office's file server.

    with SmbShare(cache='none', server={'oplocks': 'no'}) as share:
        share.folder               # the share's folder on this machine, as the server has it
        share.pcs[0].mount         # where PC A has the share mounted
        share.pcs[1].start('list', [driver, 'list', folder])   # a process on PC B

The server is an `smbd` of its own, with its own configuration and state folders, listening on
127.0.0.1 at a free port of its own, with a throwaway system user as the share's one user. Each
guest's network is restricted to that one port. A guest sees this machine's root read-only, so
it runs this machine's programs (chrooted, at the same paths), and a writable folder of its own
through which it takes the commands to run and hands back their output and status. On leaving
the block, also after a failure or a SIGTERM, both guests and the server are stopped by their
process ids, the user is removed and nothing stays behind.

skip_reason() says why the share cannot be brought up here (not root, no QEMU, no kernel image,
Samba or busybox missing); the tests then exit with SKIP_CODE.
"""

import glob
import os
import random
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import stress
from glustervolume import Fixture, VolumeError, read_pid, run_test, wait_until

# Where the test's folders live on this machine; a guest sees them at the same paths.
SERVER_ADDRESS = '127.0.0.1'
# The address at which a guest reaches the server: QEMU forwards it to the server's port.
GUEST_SERVER_ADDRESS = '10.0.2.100'
SHARE_NAME = 'exams'

# Without these a client hands a program the handle of a file that was closed a moment ago
# (deferred close) and vouches for names and sizes for a second (attribute cache), so it goes on
# using a file that the other PC has replaced. With the server's file numbers (the client's
# default, named here) the folder's listing tells which file a name has on the server.
MOUNT_OPTIONS = 'closetimeo=0,actimeo=0,serverino'

BOOT_SECONDS = 120.0
GUEST_MEMORY = '768M'

# What a guest's kernel loads: its network card, the 9p transport for this machine's root, the
# CIFS client and the ciphers and hashes SMB 3.1.1 signs and seals with.
# The character set of file names that the client loads whenever it connects, the kernel's
# default (CONFIG_NLS_DEFAULT, utf8 in Debian's kernel): without it every reconnection to a server
# that came back waits on a module load that fails.
MODULE_FOLDERS = ('fs/smb', 'fs/netfs', 'fs/fscache', 'fs/nls', 'net/dns_resolver', 'net/9p', 'fs/9p',
                  'drivers/virtio', 'drivers/net/ethernet/intel/e1000', 'crypto', 'arch/x86/crypto',
                  'lib')
MODULES = ('e1000', 'virtio_pci', '9pnet_virtio', '9p', 'cmac', 'ccm', 'gcm', 'ghash_generic', 'ctr',
           'aesni_intel', 'sha512_generic', 'nls_utf8', 'cifs')
# Carries each connection of a guest to the server, or fails it as a server that is gone does.
RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'server_relay.py')

# The guest's /init: mounts this machine's root and the PC's own folder, then runs every
# "NAME.job" that appears in that folder in the background, with its output in NAME.out and
# NAME.err, its process id in NAME.pid and, once it ended, its status in NAME.status.
INIT = r'''#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
echo /bin/modprobe > /proc/sys/kernel/modprobe
for module in MODULES; do modprobe $module; done
for word in $(cat /proc/cmdline); do
    case $word in exam.pc=*) pc=${word#exam.pc=} ;; exam.folder=*) folder=${word#exam.folder=} ;; esac
done
hostname $pc
ip link set lo up
ip link set eth0 up
ip addr add 10.0.2.15/24 dev eth0
mkdir -p /host
mount -t 9p -o trans=virtio,version=9p2000.L,ro hostroot /host
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
mount -t devtmpfs devtmpfs /host/dev
mount -t 9p -o trans=virtio,version=9p2000.L own /host$folder/control
mount -t tmpfs tmpfs /host$folder/tmp
cd /host$folder/control
echo $pc > ready
while true; do
    for job in *.job; do
        [ -e "$job" ] || continue
        name=${job%.job}
        mv "$job" "$name.run"
        ( sh "$name.run" > "$name.out" 2> "$name.err" & echo $! > "$name.pid"; wait $!
          echo $? > "$name.part"; mv "$name.part" "$name.status" ) &
    done
    sleep 0.05
done
'''


def kernel():
    """This machine's Debian kernel and its modules folder, or None."""
    for image in sorted(glob.glob('/boot/vmlinuz-*'), reverse=True):
        modules = os.path.join('/lib/modules', image.split('vmlinuz-', 1)[1])
        if os.path.isfile(os.path.join(modules, 'kernel', 'fs', 'smb', 'client', 'cifs.ko')):
            return image, modules
    return None


def program(name):
    return shutil.which(name, path=os.environ.get('PATH', '') + ':/usr/sbin:/sbin')


def skip_reason():
    if os.geteuid() != 0:
        return 'not root: the SMB server and its user need root'
    for name, package in (('qemu-system-x86_64', 'qemu-system-x86'), ('smbd', 'samba'),
                          ('smbpasswd', 'samba-common-bin'), ('cpio', 'cpio')):
        if not program(name):
            return f'{name} is missing (package {package})'
    if not os.path.isfile('/bin/busybox') or b'statically linked' not in subprocess.run(
            ['file', '-L', '/bin/busybox'], capture_output=True).stdout:
        return 'a static busybox is missing (package busybox-static)'
    if kernel() is None:
        return 'no kernel image with the CIFS client module (package linux-image-amd64)'
    return None


def free_port():
    """A port of the loopback network that nothing listens on, from a range of this test's own."""
    for port in random.sample(range(4450, 4999), 40):
        with socket.socket() as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind((SERVER_ADDRESS, port))
            except OSError:
                continue
            return port
    raise VolumeError('no free port for the SMB server')


def stop_process(process):
    """Stops a process this test started, by its process id, and waits for it to end."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class SambaServer:
    """smbd with a configuration of its own; `options` are lines of its [global] section."""

    def __init__(self, root, options):
        self.root = root
        self.folder = os.path.join(root, 'share')
        self.state = os.path.join(root, 'samba')
        self.configuration = os.path.join(self.state, 'smb.conf')
        self.port = free_port()
        self.user = f's26{secrets.token_hex(3)}'
        self.password = secrets.token_hex(12)
        self.options = options
        self.process = None
        self.user_added = False

    def start(self):
        if not os.path.exists(self.configuration):
            self.set_up()
        with open(os.path.join(self.state, 'log', 'output'), 'a') as output:
            self.process = subprocess.Popen(['smbd', '--foreground', '--no-process-group', '-s',
                                             self.configuration],
                                            stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT, start_new_session=True)
        wait_until('smbd to listen', self.listening)

    def set_up(self):
        for folder in ('private', 'lock', 'state', 'cache', 'pid', 'ncalrpc', 'log'):
            os.makedirs(os.path.join(self.state, folder))
        subprocess.run(['useradd', '--system', '--no-create-home', '--shell', '/usr/sbin/nologin',
                        self.user], check=True, capture_output=True)
        self.user_added = True
        os.mkdir(self.folder)
        shutil.chown(self.folder, self.user)
        with open(self.configuration, 'w') as configuration:
            configuration.write(self.configuration_text())
        added = subprocess.run(['smbpasswd', '-c', self.configuration, '-s', '-a', self.user],
                               input=f'{self.password}\n{self.password}\n', capture_output=True,
                               text=True)
        if added.returncode != 0:
            raise VolumeError(f'smbpasswd failed: {added.stderr.strip() or added.stdout.strip()}')

    def configuration_text(self):
        state = self.state
        lines = ['[global]', 'server role = standalone server', f'smb ports = {self.port}',
                 f'interfaces = {SERVER_ADDRESS}', 'bind interfaces only = yes',
                 f'private dir = {state}/private', f'lock directory = {state}/lock',
                 f'state directory = {state}/state', f'cache directory = {state}/cache',
                 f'pid directory = {state}/pid', f'ncalrpc dir = {state}/ncalrpc',
                 f'log file = {state}/log/log.%m', 'disable spoolss = yes', 'load printers = no',
                 'printcap name = /dev/null', 'server min protocol = SMB3',
                 'rpc start on demand helpers = no',
                 *(f'{name} = {value}' for name, value in self.options.items()),
                 f'[{SHARE_NAME}]', f'path = {self.folder}', 'read only = no']
        return '\n'.join(lines) + '\n'

    def listening(self):
        if self.process.poll() is not None:
            raise VolumeError(f'smbd ended with status {self.process.returncode}: {self.log()}')
        with socket.socket() as probe:
            return probe.connect_ex((SERVER_ADDRESS, self.port)) == 0

    def log(self):
        texts = []
        for path in glob.glob(os.path.join(self.state, 'log', '*')):
            if not os.path.isfile(path):
                continue
            with open(path, errors='replace') as log:
                texts.append(log.read()[-2000:])
        return '\n'.join(texts).strip()

    def stop(self):
        stop_process(self.process)
        self.process = None

    def remove(self):
        self.stop()
        if self.user_added:
            subprocess.run(['userdel', self.user], capture_output=True)
            self.user_added = False


class Job:
    """A command running on one PC, with the interface of a local worker process."""

    def __init__(self, pc, name, command):
        self.pc = pc
        self.name = name
        base = os.path.join(pc.control, name)
        self.paths = {kind: f'{base}.{kind}' for kind in ('out', 'err', 'pid', 'status')}
        script = f'{base}.script'
        with open(script, 'w') as file:
            file.write(command)
        os.rename(script, f'{base}.job')

    def status(self):
        return read_pid(self.paths['status'])

    def finish(self, seconds, allowed=(0,)):
        try:
            wait_until(f'{self.name} on PC {self.pc.letter}', lambda: self.status() is not None, seconds)
        except VolumeError:
            self.kill()
            raise
        with open(self.paths['err']) as errors:
            reason = errors.read().strip()
        if self.status() not in allowed:
            raise VolumeError(f'{self.name} on PC {self.pc.letter} failed with status {self.status()}: '
                              f'{reason}')
        with open(self.paths['out']) as output:
            return output.read().split('\n')

    def signal(self, number):
        if self.status() is None:
            pid = read_pid(self.paths['pid'])
            if pid is not None:
                self.pc.run(f'kill-{self.name}-{number}', f'kill -{number} {pid}').finish(30, allowed=(0, 1))

    def stop(self):
        self.signal(signal.SIGTERM)

    def kill(self):
        self.signal(signal.SIGKILL)


class Pc:
    """One guest: this machine's kernel, the share mounted at `mount` by its CIFS client."""

    def __init__(self, root, letter, port, relay_mode):
        self.letter = letter
        self.relay_mode = relay_mode
        self.folder = os.path.join(root, f'pc-{letter.lower()}')
        self.control = os.path.join(self.folder, 'control')
        self.mount = os.path.join(self.folder, 'share')
        self.port = port
        self.process = None
        self.jobs = 0
        for folder in (self.control, self.mount, os.path.join(self.folder, 'tmp')):
            os.makedirs(folder)

    def boot(self, initramfs, image, forwards=()):
        """`forwards` are further guestfwd rules: the only other places the guest may reach."""
        # A relay of its own for each of the guest's connections, so that the guest reconnects to a
        # server that was stopped and started again, and meets a server that is gone as the mode
        # file says (see server_relay.py).
        forward = ','.join([f'guestfwd=tcp:{GUEST_SERVER_ADDRESS}:{self.port}-cmd:{sys.executable} {RELAY} '
                            f'{self.relay_mode} {SERVER_ADDRESS} {self.port}', *forwards])
        with open(os.path.join(self.folder, 'console.log'), 'w') as console:
            self.process = subprocess.Popen(
                ['qemu-system-x86_64', '-accel', 'tcg', '-smp', '2', '-m', GUEST_MEMORY,
                 '-display', 'none', '-monitor', 'none', '-serial', 'stdio', '-no-reboot',
                 '-kernel', image, '-initrd', initramfs,
                 '-append', f'console=ttyS0 quiet panic=-1 exam.pc=pc-{self.letter.lower()} '
                            f'exam.folder={self.folder}',
                 '-nic', f'user,model=e1000,restrict=on,{forward}',
                 '-virtfs', 'local,path=/,mount_tag=hostroot,security_model=none,readonly=on',
                 '-virtfs', f'local,path={self.control},mount_tag=own,security_model=none'],
                stdin=subprocess.DEVNULL, stdout=console, stderr=subprocess.STDOUT)

    def wait_ready(self):
        def ready():
            if self.process.poll() is not None:
                raise VolumeError(f'the guest of PC {self.letter} ended: {self.console()}')
            return os.path.exists(os.path.join(self.control, 'ready'))
        wait_until(f'PC {self.letter} to boot', ready, BOOT_SECONDS)

    def console(self):
        with open(os.path.join(self.folder, 'console.log'), errors='replace') as console:
            return console.read()[-3000:]

    def run(self, name, shell_command):
        """Runs a busybox shell command in the guest (outside this machine's root)."""
        self.jobs += 1
        return Job(self, f'{self.jobs:04d}-{name}', shell_command + '\n')

    def start(self, name, command, environment=None):
        """Runs one of this machine's programs on the PC, at the same paths as here."""
        words = ' '.join(shell_word(word) for word in command)
        settings = ' '.join(f'{key}={shell_word(value)}' for key, value in (environment or {}).items())
        return self.run(name, f'exec chroot /host /usr/bin/env -i PATH=/usr/bin:/bin '
                              f'TMPDIR={self.folder}/tmp {settings} {words}')

    def mount_share(self, server, cache):
        options = (f'port={server.port},username={server.user},password={server.password},'
                   f'vers=3.1.1,cache={cache},{MOUNT_OPTIONS}')
        self.run('mount', f'mount -t cifs //{GUEST_SERVER_ADDRESS}/{SHARE_NAME} /host{self.mount} '
                          f'-o {options}').finish(BOOT_SECONDS)

    def stop(self):
        stop_process(self.process)
        self.process = None


# The byte that the Windows build locks in every data file it changes, with LockFileEx of one
# byte (data/internal/File.h: LockedByte).
LOCKED_BYTE = 1 << 62


class WindowsClient:
    """A Windows PC's client of the share, towards the server as the Windows build's file layer
    uses it: python3-impacket's SMB 3.1.1 client from this machine, which opens a data file with
    read and write access, sharing everything, and sends its LockFileEx of the byte at 2^62 as
    the SMB2 LOCK request that Windows sends.

        with WindowsClient(share) as client:
            client.open('exam/teststaken.dat')
            client.lock()      # the server's answer: 'granted' or its refusal
    """

    def __init__(self, share):
        self.share = share
        self.connection = None
        self.tree = None
        self.file = None

    def __enter__(self):
        from impacket.smb3structs import SMB2_DIALECT_311
        from impacket.smbconnection import SMBConnection
        self.connection = SMBConnection('SERVER', SERVER_ADDRESS, sess_port=self.share.server.port,
                                        preferredDialect=SMB2_DIALECT_311)
        # impacket 0.10 leaves the session's hash of the messages before the login unset, so that
        # the server takes its signatures for forged; later versions set it so.
        session = self.connection._SMBConnection
        session._Session['PreauthIntegrityHashValue'] = session._Connection['PreauthIntegrityHashValue']
        self.connection.login(self.share.server.user, self.share.server.password)
        self.tree = self.connection.connectTree(SHARE_NAME)
        return self

    def __exit__(self, *_):
        try:
            self.close()
            self.connection.close()
        except Exception:  # noqa: BLE001 - the server may be gone; nothing is left to release then
            pass
        return False

    def open(self, path):
        from impacket.smb3structs import (FILE_READ_DATA, FILE_SHARE_DELETE, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                          FILE_WRITE_DATA)
        self.close()
        self.file = self.connection.openFile(self.tree, path.replace('/', '\\'),
                                             desiredAccess=FILE_READ_DATA | FILE_WRITE_DATA,
                                             shareMode=FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)

    def close(self):
        if self.file is not None:
            self.connection.closeFile(self.tree, self.file)
            self.file = None

    def lock(self):
        """Tries the lock once, as LockFileEx with LOCKFILE_FAIL_IMMEDIATELY does: 'granted', or the
        name of the server's refusal."""
        from impacket.smb3structs import SMB2_LOCKFLAG_EXCLUSIVE_LOCK, SMB2_LOCKFLAG_FAIL_IMMEDIATELY
        return self.send_lock(SMB2_LOCKFLAG_EXCLUSIVE_LOCK | SMB2_LOCKFLAG_FAIL_IMMEDIATELY)

    def unlock(self):
        from impacket.smb3structs import SMB2_LOCKFLAG_UNLOCK
        return self.send_lock(SMB2_LOCKFLAG_UNLOCK)

    def send_lock(self, flags):
        # impacket's own SMB3.lock() joins the lock elements with str(), which fails on Python 3:
        # this is the same request with the elements' bytes.
        from impacket import nt_errors
        from impacket.smb3structs import SMB2_LOCK, SMB2_LOCK_ELEMENT, SMB2Lock
        session = self.connection._SMBConnection
        packet = session.SMB_PACKET()
        packet['Command'] = SMB2_LOCK
        packet['TreeID'] = self.tree
        request = SMB2Lock()
        request['FileID'] = self.file
        request['LockCount'] = 1
        request['LockSequence'] = 0
        element = SMB2_LOCK_ELEMENT()
        element['Offset'] = LOCKED_BYTE
        element['Length'] = 1
        element['Flags'] = flags
        request['Locks'] = element.getData()
        packet['Data'] = request
        answer = session.recvSMB(session.sendSMB(packet))
        status = answer['Status']
        return 'granted' if status == 0 else nt_errors.ERROR_MESSAGES.get(status, (hex(status),))[0]

    def read(self, offset, count):
        """The bytes read, or the name of the server's refusal."""
        from impacket.smbconnection import SessionError
        try:
            return self.connection.readFile(self.tree, self.file, offset, count)
        except SessionError as error:
            return error.getErrorString()[0]

    def write(self, offset, data):
        self.connection.writeFile(self.tree, self.file, data, offset)


class WindowsPc:
    """One PC of the share as a Windows PC: the Windows build's programs run there under Wine
    (this machine's, through its root), on the share as the kernel's CIFS client mounts it, with
    a Wine prefix in the PC's own memory.

        windows = WindowsPc(share.pcs[1], wine_run, [tool, *dlls])
        windows.set_up(share.root)
        windows.start('append', 'ResultsTool.exe', ['append', windows.path(folder), 5, 20])

    Wine in a guest cannot load a program or a MinGW DLL read through the guest's 9p view of
    this machine's root (a call into libstdc++ ends as "unimplemented"), so `files`, the programs
    and the DLLs they need, are copied into the PC's memory first. A prefix is made once on this
    machine (wine-run of the build) and given to the PC as links to it, but for its registry,
    which Wine rewrites: most of its 700 MB are Wine's own DLLs, which load through the links."""

    def __init__(self, pc, wine_run, files):
        self.pc = pc
        self.wine_run = wine_run
        self.files = files
        self.programs = os.path.join(pc.folder, 'tmp', 'windows')
        self.prefix = os.path.join(pc.folder, 'tmp', 'wine-prefix')

    def set_up(self, root):
        template = os.path.join(root, 'wine-template')
        environment = dict(os.environ, WINEPREFIX=template, TMPDIR=root, WINEDEBUG='-all')
        environment.pop('QT_QPA_PLATFORM', None)
        subprocess.run([self.wine_run, 'cmd', '/c', 'exit'], env=environment, capture_output=True, timeout=300)
        subprocess.run(['wineserver', '-w'], env=environment, capture_output=True, timeout=120)
        # The server's socket folder of this machine's wineserver, not the PC's.
        os.remove(os.path.join(template, 'wineserver'))
        files = ' '.join(shell_word(file) for file in self.files)
        self.pc.start('windows', ['/bin/sh', '-c', f'mkdir -p {self.programs} && cp {files} {self.programs} && '
                                              f'cp -as {template} {self.prefix} && for registry in {self.prefix}/*.reg; '
                                              f'do cp --remove-destination {template}/$(basename $registry) $registry; '
                                              f'done']).finish(BOOT_SECONDS)

    @staticmethod
    def path(folder):
        """The folder as a Windows program under Wine names it."""
        return 'Z:' + folder.replace('/', '\\')

    def start(self, name, program, arguments):
        # What a program under Wine writes to the job's files, which the PC reaches through 9p, is
        # lost; it goes to files in the PC's memory first.
        output = os.path.join(self.pc.folder, 'tmp', f'{name}.{self.pc.jobs}')
        command = ' '.join(shell_word(word) for word in ['wine', os.path.join(self.programs, program), *arguments])
        return self.pc.start(name, ['/bin/sh', '-c', f'{command} > {output}.out 2> {output}.err; status=$?; '
                                                   f'cat {output}.out; cat {output}.err >&2; exit $status'],
                             {'WINEPREFIX': self.prefix, 'HOME': os.path.join(self.pc.folder, 'tmp'),
                              'WINEDEBUG': '-all', 'WINEDLLOVERRIDES': 'mscoree,mshtml='})


def windows_client_skip_reason():
    try:
        import impacket.smbconnection  # noqa: F401
    except ImportError:
        return 'python3-impacket is missing: no SMB client that locks as Windows does'
    return skip_reason()


def run_with_driver(document, seconds, body, success):
    """The main function of a test on the share that takes the stress driver as its argument."""
    if len(sys.argv) != 2:
        print(document, file=sys.stderr)
        return 2
    return run_test(seconds, lambda: body(sys.argv[1]), (stress.StressError,), success, skip=skip_reason)


def shell_word(word):
    return "'" + str(word).replace("'", "'\\''") + "'"


def build_initramfs(folder, modules):
    tree = os.path.join(folder, 'tree')
    for sub in ('bin', 'proc', 'sys', 'dev'):
        os.makedirs(os.path.join(tree, sub))
    shutil.copy2('/bin/busybox', os.path.join(tree, 'bin', 'busybox'))
    os.symlink('busybox', os.path.join(tree, 'bin', 'sh'))
    os.symlink('busybox', os.path.join(tree, 'bin', 'modprobe'))
    own_modules = os.path.join(tree, modules.lstrip('/'))
    for sub in MODULE_FOLDERS:
        shutil.copytree(os.path.join(modules, 'kernel', sub), os.path.join(own_modules, 'kernel', sub))
    for index in glob.glob(os.path.join(modules, 'modules.*')):
        shutil.copy2(index, own_modules)
    init = os.path.join(tree, 'init')
    with open(init, 'w') as file:
        file.write(INIT.replace('MODULES', ' '.join(MODULES)))
    os.chmod(init, 0o755)
    image = os.path.join(folder, 'initramfs.cpio')
    names = subprocess.run(['find', '.'], cwd=tree, capture_output=True, check=True).stdout
    with open(image, 'wb') as output:
        subprocess.run(['cpio', '--quiet', '-o', '-H', 'newc'], cwd=tree, input=names, stdout=output,
                       check=True)
    shutil.rmtree(tree)
    return image


class SmbShare(Fixture):
    def __init__(self, cache='none', server=None, forwards=()):
        self.cache = cache
        self.forwards = forwards
        self.root = tempfile.mkdtemp(prefix='exam-smb-')
        os.chmod(self.root, 0o755)
        self.server = SambaServer(self.root, server or {})
        self.folder = self.server.folder
        self.relay_mode = os.path.join(self.root, 'relay-mode')
        self.pcs = [Pc(self.root, letter, self.server.port, self.relay_mode) for letter in 'AB']

    def bring_up(self):
        image, modules = kernel()
        initramfs = build_initramfs(self.root, modules)
        for pc in self.pcs:
            pc.boot(initramfs, image, self.forwards)
        self.server.start()
        for pc in self.pcs:
            pc.wait_ready()
            pc.mount_share(self.server, self.cache)

    def server_gone(self, how):
        """Stops the server. 'refused': the PCs' connections are closed, and new ones refused, as by
        a server whose program stopped. 'silent': they get no answer at all, as from a server that
        was powered off or cut off by the network."""
        self.set_relay_mode('refuse' if how == 'refused' else 'silent')
        self.server.stop()

    def server_back(self):
        self.server.start()
        self.set_relay_mode('forward')

    def set_relay_mode(self, mode):
        with open(f'{self.relay_mode}.part', 'w') as file:
            file.write(mode + '\n')
        os.rename(f'{self.relay_mode}.part', self.relay_mode)

    def make_folder(self, name):
        """A folder in the share that the share's user may write in; its path on the server."""
        folder = os.path.join(self.folder, name)
        os.mkdir(folder)
        shutil.chown(folder, self.server.user)
        return folder

    def report(self):
        """What the server and its folder held when the test failed: open files and locks, where in
        the kernel each of the suite's processes waits (its programs and test tools), and every file
        left in the share, for finding out where a record went or what an operation waits for."""
        status = subprocess.run(['smbstatus', '-s', self.server.configuration, '-L', '-B'],
                                capture_output=True, text=True, timeout=30)
        print(f"--- the server's open files and locks:\n{(status.stdout + status.stderr).strip()}",
              file=sys.stderr)
        for pc in self.pcs:
            try:
                state = '\n'.join(pc.run('state', 'cat /proc/locks; ps -o pid,args | grep -v "\\["; '
                                                  'for process in /proc/[0-9]*; do '
                                                  'case "$(tr "\\0" " " < $process/cmdline)" in '
                                                  '*exam_*|*Questionnaire*|*Resultor*|*Quizsmith*|*ResultsTool*) '
                                                  'echo "kernel stack of ${process#/proc/}:"; cat $process/stack;; '
                                                  'esac; done 2>/dev/null; '
                                                  'dmesg | tail -40').finish(30)).strip()
            except VolumeError as error:
                state = f'not known: {error}'
            print(f'--- the locks, processes and kernel messages of PC {pc.letter}:\n{state}', file=sys.stderr)
            for status in sorted(glob.glob(os.path.join(pc.control, '*.status'))):
                name = status[:-len('.status')]
                with open(status) as code, open(f'{name}.err', errors='replace') as errors:
                    print(f'--- {os.path.basename(name)} on PC {pc.letter} ended with status '
                          f'{code.read().strip()}: {errors.read().strip()[-500:]}', file=sys.stderr)
        for folder, _, names in os.walk(self.folder):
            for name in sorted(names):
                path = os.path.join(folder, name)
                print(f'--- {os.path.relpath(path, self.folder)}: {os.path.getsize(path)} bytes', file=sys.stderr)

    def tear_down(self):
        for pc in self.pcs:
            pc.stop()
        self.server.remove()
        shutil.rmtree(self.root, ignore_errors=True)
