"""Carries one SMB connection of a guest PC to this machine's SMB server, as the office's network
would, or fails it as a server that is gone would: QEMU starts it for each connection the guest
opens to the server's forwarded port, with that connection on standard input and output (and
standard error, so it never writes there), and it acts as the control file says, read again and
again while it runs:

    forward   copies bytes both ways between the guest and the server until either side closes;
              a server that refuses the connection closes the guest's at once
    refuse    closes the guest's connection at once, as a server that is stopped answers
    silent    answers nothing and passes nothing on, the connection left open, as a server that
              is powered off or cut off by the network does; a connection that was forwarding
              goes silent too

When the mode changes from silent to another, the connection is closed: a server that comes
back knows nothing of it.

    server_relay.py CONTROL_FILE HOST PORT
"""

import os
import select
import socket
import sys

CHUNK = 65536
# How often the control file is read again.
POLL_SECONDS = 0.2


def mode(control):
    try:
        with open(control) as file:
            return file.read().strip() or 'forward'
    except FileNotFoundError:
        return 'forward'


def silent(control, guest_in):
    """Takes what the guest sends and answers nothing, until the mode changes or the guest goes."""
    while mode(control) == 'silent':
        ready, _, _ = select.select([guest_in], [], [], POLL_SECONDS)
        if guest_in in ready and not os.read(guest_in, CHUNK):
            return


def pass_on(ready, guest_in, guest_out, server):
    """Copies what is ready on either side to the other; False once either side has closed."""
    if guest_in in ready:
        data = os.read(guest_in, CHUNK)
        if not data:
            return False
        server.sendall(data)
    if server in ready:
        data = server.recv(CHUNK)
        if not data:
            return False
        written = 0
        while written < len(data):
            written += os.write(guest_out, data[written:])
    return True


def forward(control, guest_in, guest_out, server):
    while True:
        ready, _, _ = select.select([guest_in, server], [], [], POLL_SECONDS)
        if mode(control) != 'forward' or not pass_on(ready, guest_in, guest_out, server):
            return


def relay(control, host, port):
    guest_in, guest_out = sys.stdin.fileno(), sys.stdout.fileno()
    if mode(control) == 'forward':
        try:
            with socket.create_connection((host, port)) as server:
                forward(control, guest_in, guest_out, server)
        except OSError:
            return
    if mode(control) == 'silent':
        silent(control, guest_in)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(2)
    try:
        relay(sys.argv[1], sys.argv[2], int(sys.argv[3]))
    except OSError:
        pass
