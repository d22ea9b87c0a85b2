#!/usr/bin/env python3
"""Writes tests/data/param_defs.tsv, the reference copy of every parameter definition.

The reference is kept apart from the C++ tables on purpose: ParamTableTest compares the
code's ParamLayout with this file, so a slip in either shows up as a mismatch. Rows that the
layout writes one by one are listed here one by one; rows of repeated blocks (filters,
envelopes, LFOs, zone ramps, effect-slot values, arpeggiator steps and groove tables, Vortex
slots and motion points) are stamped from their templates by the same rules the layout uses
for ids, names and defaults.

Row format of the templates: offset|id|name|kind|min|max|default|skew|unit|choices|bipolar
  kind     number 0..10 or its word (Float, Int, Toggle, Choice, ...)
  skew     "linear" or "exponent@centre"
  unit     text, or empty / "-" for none
  choices  name of the choice list, or empty / "-" for none
  bipolar  "yes" or empty
Numbers are kept as text, digit for digit as the templates give them (the float each
parameter stores is the one these digits round to).

Usage: scripts/gen_param_defs.py [output path]   (default: tests/data/param_defs.tsv)
"""

import sys
from pathlib import Path

KINDS = {
    "Float": 0, "Int": 1, "Toggle": 2, "Choice": 3, "Wave": 4, "FilterType": 5,
    "FxType": 6, "FxValue": 7, "ModSource": 8, "ModTarget": 9, "Data": 10,
}

# Length of every name list a definition can point at.
CHOICE_LISTS = {
    "kOscModes": 2, "kModWaves": 4, "kWsTypes": 8, "kLoopModes": 3, "kGranQuant": 4,
    "kSerPar": 2, "kGlideModes": 4, "kEnvModes": 2, "kLfoRetrig": 3, "kVoiceModes": 3,
    "kArpModes": 11, "kArpChords": 10, "kArpVelModes": 3, "kArpGrooves": 10, "kArpSpeed": 3,
    "kArpStepTypes": 8, "kVortexAxes": 4, "kQzModes": 3, "kMasterFilt": 2, "kClockSpeeds": 3,
    "kOutputs": 8, "kChannels": 17,
    "tuningScaleNames": 10, "lfoWaveNames": 18, "syncDivisionNames": 19, "arpRateNames": 15,
    "filterTypeNames": 69, "fxTypeNames": 93, "modSourceNames": 46, "modTargetNames": 498,
}

CHOICE_KINDS = {3, 5, 6, 8, 9}

# First flat index of each table (part 1, first rack / slot) and its row count.
TABLES = [
    ("layer", 0, 333),
    ("patch", 1332, 47),
    ("mod", 1379, 8),
    ("fx", 1763, 10),
    ("arp", 2003, 242),
    ("vortex", 2245, 311),
    ("mix", 2556, 17),
    ("global", 20584, 13),
]


def parse(text):
    """Template lines -> list of field lists (blank lines and # comments skipped)."""
    out = []
    for line in text.strip().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        out.append([f.strip() for f in line.split("|")])
    return out


def make(id_, name, kind, lo, hi, default, skew="linear", unit="", choices="", bipolar=""):
    kind = int(kind) if kind.isdigit() else KINDS[kind]
    if skew == "linear":
        exponent, centre = "1", "0"
    else:
        exponent, centre = skew.split("@")
    unit = "" if unit == "-" else unit
    choices = "" if choices == "-" else choices
    assert bipolar in ("", "yes"), bipolar
    return dict(id=id_, name=name, kind=kind, min=lo, max=hi, default=default,
                skew_centre=centre, skew=exponent, unit=unit, choices=choices,
                bipolar=1 if bipolar == "yes" else 0)


def data(id_, lo, hi, default):
    """A hidden data definition: kind Data, display name equal to the id, linear, no unit."""
    return make(id_, id_, "10", lo, hi, default)


def place(table, offset, row):
    assert table[offset] is None, f"offset {offset} written twice"
    table[offset] = row


def place_rows(table, base, text):
    for f in parse(text):
        assert len(f) == 11, f
        place(table, int(f[0]) - base, make(*f[1:]))


# ---------------------------------------------------------------- layer (333 rows)

LAYER_ROWS = """
0|On|Layer On|2|0|1|1|linear|||
1|Mute|Mute|2|0|1|0|linear|||
2|Solo|Solo|2|0|1|0|linear|||
3|Mode|Osc Mode|3|0|1|0|linear||kOscModes|
4|Wave|Waveform|4|0|1023|2|linear|||
5|Shape|Shape|0|0|1|0|linear|%||
6|Symmetry|Symmetry|0|-1|1|0|linear|||yes
7|SyncOn|Hard Sync|2|0|1|0|linear|||
8|Sync|Sync|0|0|48|0|linear|st||
9|Drift|Drift|0|0|1|0.1|linear|%||
10|PhaseRand|Phase Rand|0|0|1|1|linear|%||
11|Noise|Noise|0|0|1|0|linear|%||
12|NoiseColor|Color|0|-1|1|0|linear|||yes
13|FmOn|FM|2|0|1|0|linear|||
14|FmDepth|FM Depth|0|0|1|0.3|linear|%||
15|FmRatio|FM Ratio|0|0.125|16|1|0.32448635@2|x||
16|FmFine|FM Fine|0|-1|1|0|linear|||yes
17|FmWave|FM Wave|3|0|3|0|linear||kModWaves|
18|FmFb|FM Feedback|0|0|1|0|linear|%||
19|RingOn|Ring Mod|2|0|1|0|linear|||
20|RingDepth|Ring Depth|0|0|1|0.5|linear|%||
21|RingRatio|Ring Ratio|0|0.125|16|2|0.32448635@2|x||
22|RingWave|Ring Wave|3|0|3|0|linear||kModWaves|
23|WsOn|Waveshaper|2|0|1|0|linear|||
24|WsType|Shaper Type|3|0|7|0|linear||kWsTypes|
25|WsAmount|Shape Amt|0|0|1|0.3|linear|%||
26|WsMix|Shape Mix|0|0|1|1|linear|%||
27|CrushOn|Crusher|2|0|1|0|linear|||
28|CrushBits|Bits|0|1|16|8|linear|bit||
29|CrushRate|Rate|0|100|48000|12000|0.27635917@4000|Hz||
30|CrushMix|Crush Mix|0|0|1|1|linear|%||
31|UniOn|Unison|2|0|1|0|linear|||
32|UniVoices|Voices|1|2|8|3|linear|||
33|UniDetune|Detune|0|0|100|12|0.43067655@20|ct||
34|UniSpread|Spread|0|0|1|0.7|linear|%||
35|UniScatter|Phase Scatter|0|0|1|1|linear|%||
36|UniMix|Mix|0|0|1|1|linear|%||
37|UniAnalog|Analog|0|0|1|0.2|linear|%||
38|HarmOn|Harmony|2|0|1|0|linear|||
39|HarmInt1|Voice 2|1|-24|24|7|linear|st||yes
40|HarmInt2|Voice 3|1|-24|24|12|linear|st||yes
41|HarmInt3|Voice 4|1|-24|24|-12|linear|st||yes
42|HarmLvl1|Level 2|0|0|1|0.7|linear|%||
43|HarmLvl2|Level 3|0|0|1|0|linear|%||
44|HarmLvl3|Level 4|0|0|1|0|linear|%||
45|HarmDetune|Detune|0|0|50|3|0.43067655@10|ct||
46|HarmSpread|Spread|0|0|1|0.5|linear|%||
47|SmpStart|Start|0|0|1|0|linear|%||
48|SmpStartRand|Start Rand|0|0|1|0|linear|%||
49|SmpReverse|Reverse|2|0|1|0|linear|||
50|SmpLoop|Loop|3|0|2|0|linear||kLoopModes|
51|SmpXfade|Loop X-Fade|0|0|1|0.1|linear|%||
52|SmpTimbre|Timbre Shift|1|-24|24|0|linear|st||yes
53|SmpKeyTrack|Sample Keytrack|2|0|1|1|linear|||
54|QzOn|Morph|2|0|1|0|linear|||
55|QzX|Zone X|0|0|1|0|linear|%||
56|QzY|Zone Y|0|0|1|0|linear|%||
69|GlideOn|Glide|2|0|1|1|linear|||
70|Link|Mixer Link|2|0|1|0|linear|||
71|GranOn|Granular|2|0|1|0|linear|||
72|GranPos|Position|0|0|1|0.3|linear|%||
73|GranSpeed|Speed|0|-2|2|0.2|linear|x||yes
74|GranSize|Grain Size|0|5|1000|80|0.2950987@100|ms||
75|GranDensity|Density|0|0|1|0.5|linear|%||
76|GranPosRand|Pos Rand|0|0|1|0.15|linear|%||
77|GranPitchRand|Pitch Rand|0|0|24|0|0.3868528@4|st||
78|GranQuant|Pitch Quant|3|0|3|0|linear||kGranQuant|
79|GranSpread|Spread|0|0|1|0.6|linear|%||
80|GranIntensity|Intensity|0|0|1|0.5|linear|%||
81|GranWindow|Smooth|0|0|1|0.7|linear|%||
82|GranReverse|Reverse Grains|2|0|1|0|linear|||
83|FsOn|Freq Shifter|2|0|1|0|linear|||
84|Fs1|Shift 1|0|-1000|1000|0|linear|Hz||yes
85|Fs2|Shift 2|0|-1000|1000|0|linear|Hz||yes
86|FsRouting|Shift Routing|3|0|1|0|linear||kSerPar|
87|FsMix|Shift Mix|0|0|1|1|linear|%||
88|Octave|Octave|1|-3|3|0|linear|||yes
89|Coarse|Coarse|1|-24|24|0|linear|st||yes
90|Fine|Fine|0|-100|100|0|linear|ct||yes
91|KeyTrack|Keytrack|2|0|1|1|linear|||
92|BendUp|Bend Up|1|0|48|2|linear|st||
93|BendDown|Bend Down|1|0|48|2|linear|st||
94|Glide|Glide|0|0|10|0|0.23137821@0.5|s||
95|GlideMode|Glide Mode|3|0|3|0|linear||kGlideModes|
96|Gliss|Glissando|2|0|1|0|linear|||
97|AutoBend|Auto-Bend|0|-24|24|0|linear|st||yes
98|AutoBendTime|Bend Time|0|0|5|0.2|0.24637255@0.3|s||
99|Level|Level|0|-60|6|-6|2.1766026@-12|dB||
100|Pan|Pan|0|-1|1|0|linear|||yes
101|VelSens|Velocity|0|0|1|0.5|linear|%||
102|AuxSend|Aux Send|0|0|1|0|linear|%||
119|FilterRouting|Filter Routing|3|0|1|0|linear||kSerPar|
120|FilterBalance|Balance|0|0|1|0.5|linear|%||
"""

# Zone ramps: row 57 + 4m + k = "Qz" + mode + point, "mode Zone point", Int 0..127.
ZONE_MODES = ["Fader", "Notes", "Velo"]
ZONE_POINTS = ["In", "Full", "End", "Out"]
ZONE_DEFAULTS = ["0", "0", "127", "127"]

# Filter block, written for f = 1, 2 at 103 + 8 (f - 1); id "F" + f + suffix.
# row|suffix|name|kind|min|max|default f1|default f2|skew|unit|choices|bipolar
FILTER_ROWS = """
0|Type|Filter Type|5|0|68|2|0|linear||filterTypeNames|
1|Cutoff|Cutoff|0|20|20000|12000|2000|0.22990455@1000|Hz||
2|Res|Resonance|0|0|1|0|0|linear|%||
3|Drive|Drive|0|0|1|0|0|linear|%||
4|Variant|Variant|0|0|1|0.5|0.5|linear|%||
5|KeyTrack|Key Track|0|0|1|0.5|0.5|linear|%||
6|EnvAmt|Env Amount|0|-1|1|0|0|linear|||yes
7|VelSens|Env Velocity|0|0|1|0|0|linear|%||
"""

# Envelope e at 121 + 64 e; id "E" + name + suffix. Rows 0..15:
# row|suffix|name|kind|min|max|default amp|default filter|default mod|skew|unit|choices|bipolar
ENV_NAMES = ["Amp", "Filt", "Mod"]
ENV_ROWS = """
0|Mode|Env Mode|3|0|1|0|0|0|linear||kEnvModes|
1|Delay|Delay|0|0|10|0|0|0|0.23137821@0.5|s||
2|Attack|Attack|0|0|20|0.003|0.003|0.003|0.23137821@1|s||
3|Hold|Hold|0|0|10|0|0|0|0.23137821@0.5|s||
4|Decay|Decay|0|0|30|1|0.6|0.6|0.20379505@1|s||
5|Sustain|Sustain|0|0|1|1|0|0|linear|%||
6|Release|Release|0|0|30|0.25|0.5|0.5|0.20379505@1|s||
7|ACurve|Attack Curve|0|-1|1|0|0|0|linear|||yes
8|DCurve|Decay Curve|0|-1|1|0.5|0.5|0.5|linear|||yes
9|RCurve|Release Curve|0|-1|1|0.5|0.5|0.5|linear|||yes
10|Vel|Velocity|0|0|1|0|0|0|linear|%||
11|KeyScale|Key Scale|0|-1|1|0|0|0|linear|||yes
12|Depth|Depth|0|0|1|1|1|1|linear|%||
13|NumPts|Points|1|2|16|5|5|5|linear|||
14|LoopStart|Loop Start|1|0|15|0|0|0|linear|||
15|LoopEnd|Loop End|1|0|15|0|0|0|linear|||
"""
# Breakpoint k (0..15) at 137 + 64 e + 3 k: time, level, curve, hidden data rows.
ENV_POINT_TIME = ["0", "0.01", "0.4", "0.4", "0.5"]     # points 0..4, later points 0.25
ENV_POINT_LEVEL = ["0", "1", "0.6", "0.6", "0"]         # points 0..4, later points 0

# LFO n at 313 + 10 (n - 1); id "Lfo" + n + suffix.
# row|suffix|name|kind|min|max|default lfo1|default lfo2|skew|unit|choices|bipolar
LFO_ROWS = """
0|Wave|LFO Wave|3|0|17|0|0|linear||lfoWaveNames|
1|Rate|Rate|0|0.01|50|5|0.5|0.21501681@2|Hz||
2|Sync|Sync|3|0|18|0|0|linear||syncDivisionNames|
3|Depth|Depth|0|0|1|1|1|linear|%||
4|Delay|Delay|0|0|10|0|0|0.30102998@1|s||
5|Fade|Fade In|0|0|10|0|0|0.30102998@1|s||
6|Phase|Start Phase|0|0|1|0|0|linear|%||
7|Retrig|Trigger|3|0|2|1|1|linear||kLfoRetrig|
8|Smooth|Smooth|0|0|1|0|0|linear|%||
9|Uni|Unipolar|2|0|1|0|0|linear|||
"""


def build_layer():
    t = [None] * 333
    place_rows(t, 0, LAYER_ROWS)
    for m, mode in enumerate(ZONE_MODES):
        for k, pt in enumerate(ZONE_POINTS):
            place(t, 57 + 4 * m + k,
                  make(f"Qz{mode}{pt}", f"{mode} Zone {pt}", "1", "0", "127", ZONE_DEFAULTS[k]))
    for f in (1, 2):
        for r in parse(FILTER_ROWS):
            row, suffix, name, kind, lo, hi, d1, d2, skew, unit, choices, bip = r
            place(t, 103 + 8 * (f - 1) + int(row),
                  make(f"F{f}{suffix}", name, kind, lo, hi, d1 if f == 1 else d2,
                       skew, unit, choices, bip))
    for e, env_name in enumerate(ENV_NAMES):
        prefix = "E" + env_name
        for r in parse(ENV_ROWS):
            row, suffix, name, kind, lo, hi, da, df, dm, skew, unit, choices, bip = r
            place(t, 121 + 64 * e + int(row),
                  make(prefix + suffix, name, kind, lo, hi, (da, df, dm)[e], skew, unit, choices, bip))
        for k in range(16):
            base = 137 + 64 * e + 3 * k
            tdef = ENV_POINT_TIME[k] if k <= 4 else "0.25"
            ldef = ENV_POINT_LEVEL[k] if k <= 4 else "0"
            for i, (letter, lo, hi, d) in enumerate(
                    [("T", "0", "30", tdef), ("L", "0", "1", ldef), ("C", "-1", "1", "0")]):
                row = data(f"P{k}{letter}", lo, hi, d)
                row["id"] = prefix + row["id"]          # the display name keeps the bare "P<k><letter>"
                place(t, base + i, row)
    for n in (1, 2):
        for r in parse(LFO_ROWS):
            row, suffix, name, kind, lo, hi, d1, d2, skew, unit, choices, bip = r
            place(t, 313 + 10 * (n - 1) + int(row),
                  make(f"Lfo{n}{suffix}", name, kind, lo, hi, d1 if n == 1 else d2,
                       skew, unit, choices, bip))
    return t


# ---------------------------------------------------------------- patch level (47 rows, offset 1332)

PATCH_ROWS = """
1332|Level|Patch Level|Float|-60|6|0|2.1766026@-12|dB|-|
1333|Pan|Patch Pan|Float|-1|1|0|linear|-|-|yes
1334|Voices|Voices|Int|1|64|16|linear|-|-|
1335|VoiceMode|Voice Mode|Choice|0|2|0|linear|-|kVoiceModes|
1336|VelCurve|Vel Curve|Float|-1|1|0|linear|-|-|yes
1337|Transpose|Transpose|Int|-24|24|0|linear|st|-|yes
1338|Tone|Tone|Float|-1|1|0|linear|-|-|yes
1339|Ambience|Ambience|Float|0|1|0|linear|%|-|
1340|FilterMacro|Filter|Float|-1|1|0|linear|-|-|yes
1341|EnvMacro|Envelope|Float|-1|1|0|linear|-|-|yes
1342|Vibrato|Vibrato|Float|0|1|0|linear|%|-|
1343|Unison|Unison|Float|0|1|0|linear|%|-|
1344|AuxReturn|Aux Return|Float|0|1|0.7|linear|%|-|
1345|CcA|CC A|Int|0|127|74|linear|-|-|
1346|CcB|CC B|Int|0|127|71|linear|-|-|
1347|CcC|CC C|Int|0|127|16|linear|-|-|
1348|CcD|CC D|Int|0|127|17|linear|-|-|
1349|MpeBend|MPE Bend|Int|1|96|48|linear|st|-|
1350|VibRate|Vibrato Rate|Float|0|1|0.45|linear|%|-|
1351|GFilterOn|Global Filter|Toggle|0|1|1|linear|-|-|
1352|GFilterRes|Reso Offset|Float|-1|1|0|linear|-|-|yes
1353|GFilterEnv|Env Offset|Float|-1|1|0|linear|-|-|yes
1354|UniDetune|Unison Detune|Float|0|1|0|linear|%|-|
1355|AmpA|Amp Attack|Float|-1|1|0|linear|-|-|yes
1356|AmpD|Amp Decay|Float|-1|1|0|linear|-|-|yes
1357|AmpS|Amp Sustain|Float|-1|1|0|linear|-|-|yes
1358|AmpR|Amp Release|Float|-1|1|0|linear|-|-|yes
1359|AmpVel|Amp Velocity|Float|-1|1|0|linear|-|-|yes
1360|FiltA|Filter Attack|Float|-1|1|0|linear|-|-|yes
1361|FiltD|Filter Decay|Float|-1|1|0|linear|-|-|yes
1362|FiltS|Filter Sustain|Float|-1|1|0|linear|-|-|yes
1363|FiltR|Filter Release|Float|-1|1|0|linear|-|-|yes
1364|FiltVel|Filter Velocity|Float|-1|1|0|linear|-|-|yes
1365|AmbLength|Ambience Length|Float|0|1|0.4|linear|%|-|
1366|ToneLow|Tone Low|Float|-1|1|0|linear|-|-|yes
1367|ToneMid|Tone Mid|Float|-1|1|0|linear|-|-|yes
1368|ToneHigh|Tone High|Float|-1|1|0|linear|-|-|yes
1369|FxOn|Effects|Toggle|0|1|1|linear|-|-|
1370|Limiter|Limiter|Float|0|1|0|linear|%|-|
1371|MFiltType|Master Filter|Choice|0|1|0|linear|-|kMasterFilt|
1372|MCutoff|Master Cutoff|Float|20|20000|20000|0.22990455@1000|Hz|-|
1373|MRes|Master Resonance|Float|0|1|0|linear|%|-|
1374|Scale|Scale|Choice|0|9|0|linear|-|tuningScaleNames|
1375|ClockSpeed|Clock Speed|Choice|0|2|1|linear|-|kClockSpeeds|
1376|QzOn|Zone Mix|Toggle|0|1|0|linear|-|-|
1377|QzMode|Zone Mix Mode|Choice|0|2|0|linear|-|kQzModes|
1378|QzFader|Zone Mix Fader|Float|0|127|0|linear|-|-|
"""

# ---------------------------------------------------------------- mod slot (8 rows, offset 1379 + 8 s)

MOD_ROWS = """
1379|Src|Source|ModSource|0|45|0|linear|-|modSourceNames|
1380|Src2|Morph To|ModSource|0|45|0|linear|-|modSourceNames|
1381|Via|Via|ModSource|0|45|0|linear|-|modSourceNames|
1382|Target|Target|ModTarget|0|497|0|linear|-|modTargetNames|
1383|Depth|Depth|Float|-1|1|0|linear|-|-|yes
1384|Smooth|Smooth|Float|0|1|0|linear|%|-|
1385|Invert|Invert|Toggle|0|1|0|linear|-|-|
1386|On|Enabled|Toggle|0|1|1|linear|-|-|
"""

# ---------------------------------------------------------------- effect slot (10 rows)

FX_ROWS = """
1763|Type|FX Type|FxType|0|92|0|linear|-|fxTypeNames|
1764|Bypass|Bypass|Toggle|0|1|0|linear|-|-|
"""


def build_fx():
    t = [None] * 10
    place_rows(t, 1763, FX_ROWS)
    for j in range(8):      # ids count from 0, names from 1
        place(t, 2 + j, make(f"P{j}", f"Param {j + 1}", "FxValue", "-1000000", "1000000", "0"))
    return t


# ---------------------------------------------------------------- arpeggiator (242 rows, offset 2003)

ARP_SETTINGS = """
2003|On|Arpeggiator|Toggle|0|1|0|linear|-|-|
2004|Mode|Mode|Choice|0|10|0|linear|-|kArpModes|
2005|Rate|Rate|Choice|0|14|10|linear|-|arpRateNames|
2006|Octaves|Octaves|Int|1|4|1|linear|-|-|
2007|Gate|Gate|Float|0.05|1.5|0.8|linear|%|-|
2008|Swing|Swing|Float|0|0.75|0|linear|%|-|
2009|Latch|Latch|Toggle|0|1|0|linear|-|-|
2010|Length|Length|Int|1|32|16|linear|-|-|
2011|Humanity|Humanize|Float|0|1|0|linear|%|-|
2012|Life|Dynamics|Float|0|1|0|linear|%|-|
2013|Strum|Strum|Float|0|200|0|0.43067655@40|ms|-|
2014|Chord|Chord|Choice|0|9|0|linear|-|kArpChords|
2015|Inversion|Inversion|Int|-3|3|0|linear|-|-|yes
2016|VelMode|Velocity|Choice|0|2|0|linear|-|kArpVelModes|
2017|Groove|Groove|Choice|0|9|0|linear|-|kArpGrooves|
2018|GrooveAmt|Groove Amt|Float|0|1|1|linear|%|-|
2019|Retrig|Retrigger|Toggle|0|1|1|linear|-|-|
2020|Speed|Speed|Choice|0|2|1|linear|-|kArpSpeed|
"""

# Step n (1..32) field f at 18 + 5 (n - 1) + f; id "S" + n + suffix.
# f|suffix|name|kind|min|max|default|skew|unit|choices|bipolar  ("accent" = 1 on steps 1, 5, 9, ..., else 0.75)
ARP_STEP_ROWS = """
0|Type|Step Type|Choice|0|7|0|linear|-|kArpStepTypes|
1|Vel|Velocity|Float|0|1|accent|linear|%|-|
2|Ratchet|Ratchet|Int|1|8|1|linear|-|-|
3|Slide|Slide|Toggle|0|1|0|linear|-|-|
4|Transp|Transpose|Int|-24|24|0|linear|st|-|yes
"""


def build_arp():
    t = [None] * 242
    place_rows(t, 2003, ARP_SETTINGS)
    for n in range(1, 33):
        for r in parse(ARP_STEP_ROWS):
            f, suffix, name, kind, lo, hi, d, skew, unit, choices, bip = r
            if d == "accent":
                d = "1" if (n - 1) % 4 == 0 else "0.75"
            place(t, 18 + 5 * (n - 1) + int(f),
                  make(f"S{n}{suffix}", name, kind, lo, hi, d, skew, unit, choices, bip))
        k = n - 1
        place(t, 178 + k, data(f"GrooveT{k}", "-1", "1", "0"))
        place(t, 210 + k, data(f"GrooveV{k}", "0", "2", "1"))
    return t


# ---------------------------------------------------------------- Vortex (311 rows, offset 2245)

VORTEX_SETTINGS = """
2245|On|Vortex|Toggle|0|1|0|linear|-|-|
2246|X|Vortex X|Float|-1|1|0|linear|-|-|yes
2247|Y|Vortex Y|Float|-1|1|0|linear|-|-|yes
2248|Inertia|Inertia|Float|0|1|0.5|linear|%|-|
2249|Depth|Vortex Depth|Float|0|1|1|linear|%|-|
2250|Play|Play Motion|Toggle|0|1|0|linear|-|-|
2251|PathLen|Path Length|Int|0|128|0|linear|-|-|
"""

# Slot n (1..16) field f at 7 + 3 (n - 1) + f; id "Slot" + n + suffix.
VORTEX_SLOT_ROWS = """
0|Axis|Axis|Choice|0|3|0|linear|-|kVortexAxes|
1|Target|Target|ModTarget|0|497|0|linear|-|modTargetNames|
2|Depth|Depth|Float|-1|1|0|linear|-|-|yes
"""


def build_vortex():
    t = [None] * 311
    place_rows(t, 2245, VORTEX_SETTINGS)
    for n in range(1, 17):
        for r in parse(VORTEX_SLOT_ROWS):
            f = r[0]
            place(t, 7 + 3 * (n - 1) + int(f), make(f"Slot{n}{r[1]}", *r[2:]))
    for i in range(128):
        place(t, 55 + 2 * i, data(f"Path{i}X", "-1", "1", "0"))
        place(t, 56 + 2 * i, data(f"Path{i}Y", "-1", "1", "0"))
    return t


# ---------------------------------------------------------------- part mix (17 rows) and globals (13 rows)

MIX_ROWS = """
2556|Volume|Part Volume|Float|-60|12|0|1.7095115@-12|dB|-|
2557|Pan|Part Pan|Float|-1|1|0|linear|-|-|yes
2558|Mute|Mute|Toggle|0|1|0|linear|-|-|
2559|Solo|Solo|Toggle|0|1|0|linear|-|-|
2560|Channel|MIDI Channel|Choice|0|16|0|linear|-|kChannels|
2561|KeyLo|Key Low|Int|0|127|0|linear|-|-|
2562|KeyHi|Key High|Int|0|127|127|linear|-|-|
2563|VelLo|Vel Low|Int|1|127|1|linear|-|-|
2564|VelHi|Vel High|Int|1|127|127|linear|-|-|
2565|Transpose|Transpose|Int|-48|48|0|linear|st|-|yes
2566|Send1|Aux 1 Send|Float|0|1|0|linear|%|-|
2567|Send2|Aux 2 Send|Float|0|1|0|linear|%|-|
2568|Send3|Aux 3 Send|Float|0|1|0|linear|%|-|
2569|Send4|Aux 4 Send|Float|0|1|0|linear|%|-|
2570|Output|Output|Choice|0|7|0|linear|-|kOutputs|
2571|FadeLo|Fade Low|Int|0|127|0|linear|-|-|
2572|FadeHi|Fade High|Int|0|127|127|linear|-|-|
"""

GLOBAL_ROWS = """
20584|MasterVol|Master Volume|Float|-60|12|0|1.7095115@-12|dB|-|
20585|Aux1Ret|Aux 1 Return|Float|0|1|1|linear|%|-|
20586|Aux2Ret|Aux 2 Return|Float|0|1|1|linear|%|-|
20587|Aux3Ret|Aux 3 Return|Float|0|1|1|linear|%|-|
20588|Aux4Ret|Aux 4 Return|Float|0|1|1|linear|%|-|
20589|LiveMode|Focus Mode|Toggle|0|1|0|linear|-|-|
20590|LivePart|Focus Part|Int|0|7|0|linear|-|-|
20591|StackMode|Split Mode|Toggle|0|1|0|linear|-|-|
20592|Tune|Master Tune|Float|415|466|440|linear|Hz|-|
20593|MpeOn|MPE|Toggle|0|1|0|linear|-|-|
20594|MpeBend|MPE Bend Range|Int|1|96|48|linear|st|-|
20595|VelCurve|Velocity Curve|Float|-1|1|0|linear|-|-|yes
20596|MaxVoices|Max Voices|Int|8|256|128|linear|-|-|
"""


def build_plain(base, count, text):
    t = [None] * count
    place_rows(t, base, text)
    return t


def check(name, rows):
    ids = set()
    for i, r in enumerate(rows):
        assert r is not None, f"{name} row {i} never written"
        assert r["id"] and r["id"] not in ids, f"{name} row {i}: id {r['id']!r} empty or repeated"
        ids.add(r["id"])
        if r["kind"] in CHOICE_KINDS:
            n = CHOICE_LISTS[r["choices"]]
            assert r["min"] == "0" and int(r["max"]) == n - 1, f"{name} row {i}: max vs list length"
        else:
            assert r["choices"] == "", f"{name} row {i}: choices on a non-choice kind"


def main():
    root = Path(__file__).resolve().parent.parent
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "tests/data/param_defs.tsv"
    tables = {
        "layer": build_layer(),
        "patch": build_plain(1332, 47, PATCH_ROWS),
        "mod": build_plain(1379, 8, MOD_ROWS),
        "fx": build_fx(),
        "arp": build_arp(),
        "vortex": build_vortex(),
        "mix": build_plain(2556, 17, MIX_ROWS),
        "global": build_plain(20584, 13, GLOBAL_ROWS),
    }
    cols = ["ordinal", "table", "row", "flat_index", "id", "name", "kind", "min", "max", "default",
            "skew_centre", "skew", "unit", "choices", "num_choices", "bipolar"]
    lines = ["\t".join(cols)]
    ordinal = 0
    for name, base, count in TABLES:
        rows = tables[name]
        assert len(rows) == count
        check(name, rows)
        for k, r in enumerate(rows):
            fields = [ordinal, name, k, base + k, r["id"], r["name"], r["kind"], r["min"], r["max"],
                      r["default"], r["skew_centre"], r["skew"], r["unit"] or "-", r["choices"] or "-",
                      CHOICE_LISTS.get(r["choices"], 0), r["bipolar"]]
            lines.append("\t".join(str(f) for f in fields))
            ordinal += 1
    assert ordinal == 981
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
