#!/bin/sh
# Runs a command on a fresh virtual X display (Xvfb), large enough for the editor at zoom 2.0.
exec xvfb-run -a -s "-screen 0 3200x2000x24" "$@"
