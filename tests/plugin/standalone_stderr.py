#!/usr/bin/env python3
"""A built standalone program (Tessella or Tessella FX Rack) on a real X display (run under
xvfb-run), with what it tells on stderr going where no line can be written at once; the program
never waits on it, never stops for it, and says what a quit will do.

damaged-patches (Tessella): the user's Patches folder holds 400 files that are no patches, with long
names, and stderr is a pipe nobody reads: the program shows its window (its start tells the files in
one line, never one each), and SIGINT then quits it, keeping the session.

closed-stderr: started with stderr closed and a notice to tell at start (a temporary a killed
program left beside the settings): once the start's work has ended (the wave bank's build thread is
gone), each of its threads uses next to no CPU while it waits for the user, as it does with stderr
open; a thread that spins, however throttled, uses more.

tostop: a background job in a terminal set to `stty tostop` (a pseudo-terminal of its own, in a
session of its own, the program in a process group that is not the terminal's): SIGTERM quits it,
though the line it tells the terminal would stop a background job there; the program is never seen
stopped (state T) on the way, which fails the case the moment it is.

read-only: the settings folder cannot be written (the start says so) and the program is sent
SIGINT by `kill`: the first quit line says the session and the settings cannot be saved, and names
the signal as sent (no Ctrl+C).

Usage: standalone_stderr.py PATH-TO-STANDALONE CASE
The program gets a fresh HOME, so no settings of this machine are read or written."""
import fcntl
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import xml.etree.ElementTree as ElementTree

from xdisplay import act_as_window_manager, check, finish, find_window, open_display, start_program

START_SECONDS = 60
QUIT_SECONDS = 60
IDLE_SECONDS = 5.0
# Per thread, over IDLE_SECONDS once the start's work has ended: well above what a thread of the
# program at rest takes (the framework's timer thread, the busiest, takes about a twentieth of a
# second per second on a busy machine), well below a thread that spins a seventh of the time.
MOST_IDLE_THREAD_CPU_SECONDS = 0.5
# The thread that builds the wave bank as the program starts, which ends once the bank is whole
# (dsp::WavetableBank::kBuildThreadName).
WAVE_BUILD_THREAD = "Tessella waves"
DAMAGED_PATCHES = 400
# Run without root's right to write any folder, so that a read-only folder is one to the program.
AS_A_USER = (["setpriv", "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search", "--"]
             if os.geteuid() == 0 else [])


def ended(proc, seconds=QUIT_SECONDS):
    """Waits for the process to end; kills it when it does not. True when it ended by itself."""
    try:
        proc.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return False


def settings_of(path):
    values = {}
    try:
        for value in ElementTree.parse(path).getroot():
            values[value.get("name")] = value.get("val")
    except (OSError, ElementTree.ParseError):
        pass
    return values


def threads_of(pid):
    """Each thread of the process now: its id, name and user and system time so far, from /proc."""
    found = {}
    folder = "/proc/%d/task" % pid
    for tid in os.listdir(folder):
        try:
            with open("%s/%s/comm" % (folder, tid)) as f:
                name = f.read().strip()
            with open("%s/%s/stat" % (folder, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        found[int(tid)] = (name, (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"))
    return found


def start_work_ended(pid, seconds=START_SECONDS):
    """Waits until the start's work has ended: no thread builds the wave bank any more. True when
    it has."""
    end = time.time() + seconds
    while time.time() < end:
        if not any(name == WAVE_BUILD_THREAD for name, _ in threads_of(pid).values()):
            return True
        time.sleep(0.05)
    return False


def state_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return "gone"


def damaged_patches(dpy, program, home, name):
    folder = os.path.join(home, ".config", "Tessella", "Patches")
    os.makedirs(folder)
    for i in range(DAMAGED_PATCHES):
        with open(os.path.join(folder, "%03d %s.orrpatch" % (i, "a damaged patch with a long name " * 6)), "w") as f:
            f.write("<NOTAPATCH/>")
    read_end, write_end = os.pipe()
    proc, win = start_program(dpy, program, home, START_SECONDS, stdout=subprocess.DEVNULL, stderr=write_end)
    os.close(write_end)
    if win is not None:
        proc.send_signal(signal.SIGINT)
        check(ended(proc), "SIGINT quits it while nobody reads stderr")
        check(proc.returncode == 128 + signal.SIGINT, "with status 130 (%d)" % proc.returncode)
        settings = settings_of(os.path.join(home, ".config", name + ".settings"))
        check(settings.get("filterState", "") != "", "the session is kept")
        os.set_blocking(read_end, False)
        told = b""
        try:
            while True:
                piece = os.read(read_end, 65536)
                if not piece:
                    break
                told += piece
        except BlockingIOError:
            pass
        lines = [l for l in told.decode(errors="replace").splitlines() if "cannot be read" in l]
        print("      stderr: %d bytes; %s" % (len(told), lines[:1]))
        check(len(lines) == 1 and "399 more" in lines[0], "the files that cannot be read are told in one line")
    os.close(read_end)


def closed_stderr(dpy, program, home, name):
    config = os.path.join(home, ".config")
    with open(os.path.join(config, ".tessella-0badf00d.tmp"), "w") as f:
        f.write("<PROPERTIES><VALUE name=\"cut")
    proc, win = start_program(dpy, program, home, START_SECONDS, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=lambda: os.close(2))
    if win is not None:
        check(not os.path.exists(os.path.join(config, ".tessella-0badf00d.tmp")), "the start removes the temporary")
        check(start_work_ended(proc.pid), "the start's work ends (the wave bank's build thread is gone)")
        before = threads_of(proc.pid)
        time.sleep(IDLE_SECONDS)
        after = threads_of(proc.pid)
        used = sorted(((cpu - before.get(tid, (name, 0.0))[1], name, tid) for tid, (name, cpu) in after.items()), reverse=True)
        print("      CPU per thread in %.0f idle seconds: %s" % (IDLE_SECONDS, ", ".join(
            "%s (%d) %.2f s" % (name, tid, cpu) for cpu, name, tid in used)))
        for cpu, name, tid in used:
            check(cpu < MOST_IDLE_THREAD_CPU_SECONDS, "next to no CPU at rest with stderr closed: %s (%d) %.2f s" % (name, tid, cpu))
        proc.send_signal(signal.SIGTERM)
        check(ended(proc), "SIGTERM quits it")
        check(proc.returncode == 128 + signal.SIGTERM, "with status 143 (%d)" % proc.returncode)


def tostop(dpy, program, home, name):
    master, slave = pty.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[3] |= termios.TOSTOP
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    told_pid = os.pipe()
    leader = os.fork()
    if leader == 0:
        # The terminal's session leader (a shell's stand-in), in the terminal's foreground; the
        # program is a job of it in a process group of its own, in the background.
        try:
            os.close(told_pid[0])
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            job = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdin=slave, stdout=slave, stderr=slave,
                                   preexec_fn=lambda: os.setpgid(0, 0))
            os.write(told_pid[1], b"%d\n" % job.pid)
            code = job.wait()
            os._exit(code if code >= 0 else 128 - code)
        except BaseException:
            os._exit(99)
    os.close(told_pid[1])
    os.close(slave)
    pid = int(os.read(told_pid[0], 64).decode().strip() or "0")
    os.close(told_pid[0])
    shown = bytearray()
    stop = threading.Event()

    def read_terminal():
        while not stop.is_set():
            if select.select([master], [], [], 0.2)[0]:
                try:
                    piece = os.read(master, 4096)
                except OSError:
                    return
                if not piece:
                    return
                shown.extend(piece)

    # The program's state, watched from its start to its end: a stop is seen the moment it happens.
    stopped = threading.Event()

    def watch_state():
        while pid and not stop.is_set():
            if state_of(pid) in ("T", "t"):
                stopped.set()
                return
            time.sleep(0.01)

    reader = threading.Thread(target=read_terminal)
    reader.start()
    watcher = threading.Thread(target=watch_state)
    watcher.start()
    win = None
    end = time.time() + START_SECONDS
    while pid and win is None and not stopped.is_set() and time.time() < end:
        win = find_window(dpy, name.encode(), 0.2)
    check(not stopped.is_set(), "%s is not stopped by its terminal as it starts" % name)
    check(win is not None, "%s opens its window as a background job" % name)
    status = None
    if win is not None and not stopped.is_set():
        check(os.getpgid(pid) != os.tcgetpgrp(master), "the program is not in the terminal's foreground")
        os.kill(pid, signal.SIGTERM)
        end = time.time() + QUIT_SECONDS
        while time.time() < end and status is None and not stopped.is_set():
            done, code = os.waitpid(leader, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(code)
            else:
                time.sleep(0.02)
        print("      the program's state: %s" % state_of(pid))
        check(not stopped.is_set(), "the background job is never stopped by the line it tells the terminal")
        check(status == 128 + signal.SIGTERM, "SIGTERM quits the background job with status 143 (%s)" % status)
    if status is None:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
        os.waitpid(leader, 0)
    stop.set()
    reader.join(timeout=10)
    watcher.join(timeout=10)
    os.close(master)
    text = shown.decode(errors="replace").replace("\r\n", "\n")
    print("      the terminal: " + text.strip().replace("\n", "\n                    "))


def read_only(dpy, program, home, name):
    config = os.path.join(home, ".config")
    os.chmod(config, 0o555)
    try:
        proc = subprocess.Popen(AS_A_USER + [program], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        win = find_window(dpy, name.encode(), START_SECONDS)
        check(win is not None, "%s opens its window" % name)
        proc.send_signal(signal.SIGINT)
        try:
            err = proc.communicate(timeout=QUIT_SECONDS)[0]
        except subprocess.TimeoutExpired:
            proc.kill()
            err = proc.communicate()[0]
        err = err.decode(errors="replace")
        print("      stderr: " + err.strip().replace("\n", "\n              "))
        if win is not None:
            check("The settings cannot be saved" in err, "the start says the settings cannot be saved")
            first = "%s: SIGINT: quitting; the session and the settings cannot be saved." % name
            check(first in err.splitlines(), "the first quit line says they cannot be saved, naming SIGINT as sent")
            check("saving the session" not in err and "Ctrl+C" not in err, "and never that it saves them, nor Ctrl+C")
            check(len(first) < 90, "a short line (%d characters)" % len(first))
            check("could not be saved" in err, "the last line says they could not be saved")
            check(proc.returncode == 128 + signal.SIGINT, "it ends with status 130 (%d)" % proc.returncode)
    finally:
        os.chmod(config, 0o755)


def main():
    program, case = sys.argv[1], sys.argv[2]
    name = os.path.basename(program)
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-stderr-")
    os.chmod(home, 0o755)
    os.makedirs(os.path.join(home, ".config"))
    {"damaged-patches": damaged_patches, "closed-stderr": closed_stderr, "tostop": tostop, "read-only": read_only}[case](
        dpy, program, home, name)
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
