#!/usr/bin/env python3
"""The built standalone instrument on a real X display (run under xvfb-run), started the way a user
starts it after a session whose saved state names damaged audio files as user samples: every
"import-" file of the damaged inputs, each on a layer of its own. The program reads them at start
(the state restore imports a state's user samples), opens its window, keeps running, and quits
cleanly when the window is closed, saving a state that names the samples the import read (the RF64
files among them). A second start on that saved state does the same: a file the import cannot take
never costs a start.

Usage: standalone_user_samples.py PATH-TO-STANDALONE DAMAGED-INPUTS-FOLDER
The program gets a fresh HOME, so no settings of this machine are read or written."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr

from xdisplay import act_as_window_manager, check, close_and_wait, find_window, finish, open_display, settle, wait_for_window

# A normal start shows the window in a few seconds; one that crashes on a sample never does.
START_SECONDS = 60
# How long the program must keep running once its window shows.
RUNNING_SECONDS = 3
LAYERS = 4
# The framework's text form of a block of bytes, as its standalone keeps the plug-in's state: the
# byte count, a dot, then six bits a character, least significant first.
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars)))


def from_juce_base64(text):
    size, _, chars = text.partition(".")
    bits = sum(JUCE_BASE64.index(c) << (6 * i) for i, c in enumerate(chars))
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_naming(samples):
    """The instrument's state as a host keeps it ("VC2!", the text's byte count, the text and a zero
    byte): a multi whose parts' layers play the samples, one a layer."""
    parts = []
    for p in range((len(samples) + LAYERS - 1) // LAYERS):
        sources = "".join('<Source layer="%d" id=%s/>' % (layer, quoteattr("user:" + path))
                          for layer, path in enumerate(samples[p * LAYERS:(p + 1) * LAYERS]))
        parts.append('<Part index="%d"><OrreryPatch version="1" name="Samples %d">%s</OrreryPatch></Part>'
                     % (p, p + 1, sources))
    text = ('<OrreryState version="1"><OrreryMulti version="1">%s</OrreryMulti></OrreryState>' % "".join(parts)).encode()
    return b"VC2!" + struct.pack("<I", len(text) + 1) + text + b"\0"


def named_samples(settings):
    """The user samples the state in the settings file names."""
    values = {v.get("name"): v.get("val") for v in ElementTree.parse(settings).getroot().iter("VALUE")}
    state = from_juce_base64(values.get("filterState") or "0.")
    if state[:4] != b"VC2!":
        return set()
    length = struct.unpack("<I", state[4:8])[0]
    root = ElementTree.fromstring(state[8:8 + length].rstrip(b"\0"))
    return {s.get("id")[len("user:"):] for s in root.iter("Source") if s.get("id", "").startswith("user:")}


def start(dpy, program, home):
    """Starts the program; checks that its window shows and that it keeps running; closes it."""
    name = os.path.basename(program)
    began = time.time()
    proc = subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    win = find_window(dpy, name.encode(), START_SECONDS)
    check(win is not None, "%s opens its window (after %.1f s)" % (name, time.time() - began))
    if win is None:
        proc.kill()
        out, err = proc.communicate()
        print("      exit status %s; stderr: %s" % (proc.returncode, err.decode(errors="replace").strip()))
        return False
    win = wait_for_window(dpy, name.encode(), START_SECONDS) or win
    settle(dpy, RUNNING_SECONDS)
    check(proc.poll() is None, "and keeps running (exit status %s)" % proc.poll())
    if proc.poll() is not None:
        return False
    close_and_wait(dpy, proc, win)
    return True


def main():
    program, inputs = sys.argv[1], sys.argv[2]
    dpy = open_display()
    if not dpy:
        return 1
    act_as_window_manager(dpy)
    home = tempfile.mkdtemp(prefix="tessella-user-samples-")
    folder = os.path.join(home, "Samples")
    os.makedirs(folder)
    samples = []
    for name in sorted(os.listdir(inputs)):
        if name.startswith("import-"):
            samples.append(os.path.join(folder, name))
            shutil.copyfile(os.path.join(inputs, name), samples[-1])
    # Read by the import (a layer whose sample is refused plays nothing and keeps nothing to save).
    read = {s for s in samples if os.path.basename(s).startswith("import-rf64-")}
    check(len(read) >= 3, "the damaged RF64 samples are there")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    settings = os.path.join(config, os.path.basename(program) + ".settings")
    with open(settings, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n'
                "</PROPERTIES>\n" % juce_base64(state_naming(samples)))

    for run in ("the state naming the samples", "the state that start saved"):
        print("   start on %s" % run)
        if not start(dpy, program, home):
            break
        check(os.path.isfile(settings), "the program saved its settings")
        if os.path.isfile(settings):
            named = named_samples(settings)
            print("      named: " + ", ".join(sorted(os.path.basename(n) for n in named)))
            check(read <= named <= set(samples), "its state names the samples the import reads, the RF64 files among them")
        check(not any(f.endswith(".unreadable") for f in os.listdir(config)), "nothing was set aside")
    shutil.rmtree(home, ignore_errors=True)
    return finish(dpy)


if __name__ == "__main__":
    sys.exit(main())
