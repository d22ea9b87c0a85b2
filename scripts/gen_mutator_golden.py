#!/usr/bin/env python3
"""Writes tests/data/mutator_golden.tsv: what a patch variation changes in a few cases.

The values are worked out here, in single precision, from the variation's own rules: the seeded
xorshift generator, the parameter groups and their locks, the skips, the order of the draws, the
step sizes and chances, and the candidates a wave or filter type may move to. They use the
parameter definitions of tests/data/param_defs.tsv, the filter families of
tests/data/filter_types.tsv, the effect parameters of tests/data/fx_param_defs.tsv and the wave
families listed below. It is kept apart from the C++ mutator on purpose:
Variations.VariationsMatchTheWorkedOutDraws (tests/ui/shell/VariationsTest.cpp) runs the same
cases through the code and compares every stored value with this file, so a slip in either shows
up as a mismatch. Keep CASES in step with the test's table.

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

def read_tsv(name):
    with open(ROOT / 'tests/data' / name) as f:
        head = f.readline().rstrip('\n').split('\t')
        return [dict(zip(head, line.rstrip('\n').split('\t'))) for line in f]

# The wave families of the bank's list, in list order: 161 base waves, then three derived waves
# (hollow, octaves, twelfths) per base wave in base order, each in its base wave's family.
WAVE_FAMILIES = [('Analog', 22), ('PWM', 8), ('Digital', 20), ('FM', 15), ('Vocal', 16), ('Organ', 12),
                 ('Bell', 12), ('EDM', 16), ('Additive', 14), ('Noise', 10), ('Hybrid', 16)]
wave_family = [name for name, count in WAVE_FAMILIES for _ in range(count)]
wave_family += [wave_family[b] for b in range(len(wave_family)) for _ in range(3)]
LAST_FILTER_TYPE = 68
filter_family = [r['family'] for r in read_tsv('filter_types.tsv')]
fx_params = {}  # registry index -> the type's parameters in order
for r in read_tsv('fx_param_defs.tsv'):
    fx_params.setdefault(int(r['index']), []).append(
        dict(min=f32(float(r['min'])), max=f32(float(r['max'])), centre=f32(float(r['skew_centre'])),
             choices=r['choices'] != '-'))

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

def modulate_fx(prm, v, amount):
    """An effect value moved by amount on the parameter's skewed 0..1 scale, within its range."""
    rng = f32(prm['max'] - prm['min'])
    if not rng > 0: return v
    c = prm['centre']
    e = f32(-0.6931472 / math.log(f32(f32(c - prm['min']) / rng))) if prm['min'] < c < prm['max'] else 1.0
    n = min(max(f32(f32(v - prm['min']) / rng), 0.0), 1.0)
    if e != 1 and n > 0: n = f32(n ** e)
    x = min(max(f32(n + amount), 0.0), 1.0)
    if e != 1 and x > 0: x = f32(x ** f32(1.0 / e))
    out = f32(prm['min'] + f32(rng * x))
    if prm['choices']: out = float(math.floor(abs(out) + 0.5)) * (1 if out >= 0 else -1)
    return out

def pick(candidates, u):
    return candidates[min(int(f32(u * len(candidates))), len(candidates) - 1)]

# The chances and steps of the three kinds whose variation picks from a list or a registry.
WAVE_CHANCE, FILTER_CHANCE, FX_STEP = f32(0.35), f32(0.3), f32(0.3)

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
        elif k == 4:
            if rng.u() < f32(WAVE_CHANCE * a):
                w = int(v)
                family = wave_family[w] if 0 <= w < len(wave_family) else ''
                candidates = [n for n, f in enumerate(wave_family) if f == family]
                if candidates: out[i] = float(pick(candidates, rng.u()))
        elif k == 5:
            if v > 0 and rng.u() < f32(FILTER_CHANCE * a):
                t = int(v) if int(v) <= LAST_FILTER_TYPE else 0
                candidates = [n for n in range(1, LAST_FILTER_TYPE + 1) if filter_family[n] == filter_family[t]]
                if candidates: out[i] = float(pick(candidates, rng.u()))
        elif k == 7:
            j = (i - 1763) % 10
            params = fx_params.get(int(val(i - j)), [])
            if j >= 2 and j - 2 < len(params) and not params[j - 2]['choices']:
                r = rng.bipolar(); out[i] = modulate_fx(params[j - 2], v, f32(f32(FX_STEP * a) * r))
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
FX = lambda rack, slot, field: 1763 + 40 * rack + 10 * slot + field
CASES = [
    # name, amount, seed, open groups, base values
    ('outputs', 0.35, 4, set(), {L(2, 0): 0, L(3, 0): 0, L(0, 99): -40, L(1, 100): 0.5}),
    ('envelopes and lfos', 0.15, 38, {'env', 'lfo'}, {L(1, 0): 0, L(2, 0): 0, L(3, 0): 0, L(0, 314): 2.0}),
    ('mod and arp', 0.95, 1, {'mod', 'arp'}, {L(0, 0): 0, L(1, 0): 0, L(2, 0): 0, L(3, 0): 0,
                                               1379 + 4: 0.5, 1379 + 8 * 7 + 4: -0.8}),
    ('sources', 0.95, 857, {'src'}, {L(0, 4): 70, L(1, 4): 161 + 3 * 95 + 1, L(2, 4): 700}),
    ('filters', 0.6, 1754, {'filt'}, {L(0, 103): 10, L(0, 111): 0, L(1, 103): 65, L(1, 111): 17,
                                      L(2, 103): 58, L(2, 111): 68, L(3, 0): 0, L(3, 103): 30}),
    ('effects', 0.6, 21, {'fx'}, {L(0, 0): 0, L(1, 0): 0, L(2, 0): 0, L(3, 0): 0,
                                  FX(0, 0, 0): 1, FX(0, 0, 2): 65, FX(0, 0, 5): 7000, FX(0, 0, 8): 80,
                                  FX(0, 1, 0): 19, FX(0, 1, 2): 750, FX(0, 1, 3): 3, FX(0, 1, 4): 2,
                                  FX(2, 3, 0): 44, FX(2, 3, 4): 80, FX(2, 3, 7): 7, FX(5, 0, 2): 50}),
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
