#!/usr/bin/env python3
"""Writes tests/data/mutator_golden.tsv: what a patch variation changes in a few cases.

The values are worked out here from the variation rules as written (the seeded xorshift
generator, the parameter groups and their locks, the skips, the order of the draws, the step
sizes), in single precision, with the parameter definitions of tests/data/param_defs.tsv. It is
kept apart from the C++ mutator on purpose: Variations.VariationsMatchTheWorkedOutDraws
(tests/ui/shell/VariationsTest.cpp) runs the same cases through the code and compares every
stored value with this file. The cases leave only groups of simple kinds open (layer outputs,
envelopes, LFOs, modulation matrix, arpeggiator), so no wave list, filter table or effect
registry is needed; keep CASES in step with the test's table.

Usage: scripts/gen_mutator_golden.py [output path]   (default: tests/data/mutator_golden.tsv)
"""
import math
import struct
import sys
from pathlib import Path

def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]

PER_LAYER, PATCH_END = 333, 2556
tables = {}
ROOT = Path(__file__).resolve().parent.parent
with open(ROOT / 'tests/data/param_defs.tsv') as f:
    head = f.readline().rstrip('\n').split('\t')
    for line in f:
        r = dict(zip(head, line.rstrip('\n').split('\t')))
        tables.setdefault(r['table'], []).append(
            dict(kind=int(r['kind']), min=f32(float(r['min'])), max=f32(float(r['max'])),
                 default=f32(float(r['default'])), skew=f32(float(r['skew']))))

def definition(i):
    """The definition behind a part's patch index: layers and mod slots repeat their table."""
    if i < 4 * PER_LAYER: return tables['layer'][i % PER_LAYER]
    if i < 1379: return tables['patch'][i - 1332]
    if i < 1763: return tables['mod'][(i - 1379) % 8]
    if i < 2003: return tables['fx'][(i - 1763) % 10]
    if i < 2245: return tables['arp'][i - 2003]
    return tables['vortex'][i - 2245]
defs = [definition(i) for i in range(PATCH_END)]

def to_norm(d, v):
    r = f32(d['max'] - d['min'])
    if r <= 0: return 0.0
    n = min(max(f32(f32(v - d['min']) / r), 0.0), 1.0)
    if n > 0 and d['skew'] != 1: n = f32(n ** d['skew'])
    return n

def from_norm(d, n):
    n = min(max(n, 0.0), 1.0)
    if n > 0 and d['skew'] != 1: n = f32(n ** f32(1.0 / d['skew']))
    v = f32(d['min'] + f32(f32(d['max'] - d['min']) * n))
    v = min(max(v, d['min']), d['max'])
    if d['kind'] not in (0, 7, 10):
        v = float(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)
    return v

class Rng:
    def __init__(self, seed):
        self.x = (seed * 747796405 + 2891336453) % 2**32 or 2654435769
    def u(self):
        x = self.x
        x ^= (x << 13) & 0xffffffff; x ^= x >> 17; x ^= (x << 5) & 0xffffffff
        self.x = x
        return f32((x >> 8) / 16777216.0)
    def bipolar(self):
        a, b, c = self.u(), self.u(), self.u()
        return f32(f32(f32(f32(2 * a - 1) + f32(2 * b - 1)) + f32(2 * c - 1)) / 3)

def group(i):
    if i < 4 * PER_LAYER:
        o = i % PER_LAYER
        if o <= 2: return None, 'switches'
        if o <= 87: return 'src', 'src'
        if o <= 98: return None, 'pitch'
        if o <= 102: return 'none', 'output'
        if o <= 120: return 'filt', 'filt'
        if o <= 312: return 'env', 'env'
        return 'lfo', 'lfo'
    if i <= 1378: return None, 'patch'
    if i <= 1762: return 'mod', 'mod'
    if i <= 2002: return 'fx', 'fx'
    if i <= 2244: return 'arp', 'arp'
    return None, 'vortex'

def mutate(base, amount, seed, locks):
    a = f32(min(amount, 1.0)); p = f32(0.25 + f32(0.55 * a))
    out = dict(base)
    val = lambda i: out.get(i, defs[i]['default'])
    rng = Rng(seed)
    for i in range(PATCH_END):
        flag, g = group(i)
        if flag is None or flag in locks: continue
        if i < 4 * PER_LAYER:
            if val(i - i % PER_LAYER) < 0.5 or i % PER_LAYER <= 3: continue
        if g == 'arp' and a < 0.5: continue
        if rng.u() > p: continue
        v, d, o = val(i), defs[i], i % PER_LAYER
        k = d['kind']
        if k == 0 and g == 'output' and o == 99:
            r = rng.bipolar(); out[i] = min(max(f32(v + f32(f32(4 * a) * r)), -30.0), 6.0)
        elif k == 0:
            r = rng.bipolar(); s = f32(0.18 if g == 'env' else 0.28)
            out[i] = from_norm(d, min(max(f32(to_norm(d, v) + f32(f32(a * s) * r)), 0.0), 1.0))
        elif k == 3 and g == 'lfo' and o in (313, 323):
            if rng.u() < f32(0.4 * a): out[i] = float(int(rng.u() * 18))
        elif k == 3 and g == 'arp':
            if a > f32(0.6) and rng.u() < f32(0.3): out[i] = from_norm(d, rng.u())
        elif k in (4, 5, 7):
            raise SystemExit('case leaves a wave, filter or effect group open: %d' % i)
    if 'mod' not in locks:
        for s in range(48):
            m = 1379 + 8 * s + 4
            dv = val(m)
            if dv == 0: continue
            if not rng.u() < p: continue
            r = rng.bipolar(); out[m] = min(max(f32(dv * f32(1 + f32(a * r))), -1.0), 1.0)
    return out

ALL = {'src', 'filt', 'env', 'lfo', 'fx', 'arp', 'mod'}
L = lambda layer, o: layer * PER_LAYER + o
CASES = [
    # name, amount, seed, open groups, base values
    ('outputs', 0.35, 4, set(), {L(2, 0): 0, L(3, 0): 0, L(0, 99): -40, L(1, 100): 0.5}),
    ('envelopes and lfos', 0.15, 38, {'env', 'lfo'}, {L(1, 0): 0, L(2, 0): 0, L(3, 0): 0, L(0, 314): 2.0}),
    ('mod and arp', 0.95, 1, {'mod', 'arp'}, {L(0, 0): 0, L(1, 0): 0, L(2, 0): 0, L(3, 0): 0,
                                               1379 + 4: 0.5, 1379 + 8 * 7 + 4: -0.8}),
]
if __name__ == '__main__':
    path = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / 'tests/data/mutator_golden.tsv'
    lines = ['case\tindex\tvalue']
    for name, amount, seed, open_groups, base in CASES:
        base = {k: f32(v) for k, v in base.items()}
        out = mutate(base, amount, seed, ALL - open_groups)
        for i in range(PATCH_END):
            b = base.get(i, defs[i]['default'])
            if out.get(i, b) != b:
                lines.append('%s\t%d\t%.9g' % (name, i, out[i]))
    path.write_text('\n'.join(lines) + '\n')
