#!/bin/sh
# Runs a command on a fresh virtual X display (Xvfb) of 1920 x 1200, a common screen, smaller than
# the instrument's editor at zoom 150 %.
exec xvfb-run -a -s "-screen 0 1920x1200x24" "$@"
