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

The seeds are chosen so that every chance and step of RULES, moved a tenth or a quarter either way,
and the last filter type dropped from the candidates, change the result of some case; --check
confirms it (and fails, naming the move, when a change of the cases loses one).

Usage: scripts/gen_mutator_golden.py [output path]   (default: tests/data/mutator_golden.tsv)
       scripts/gen_mutator_golden.py --check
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

# The chances and steps of a variation, each a single-precision constant as the mutator writes it.
RULES = dict(
    pick_base=0.25, pick_slope=0.55,  # chance that a parameter is varied: base + slope x amount
    level_step=4.0,                   # a layer level's step in dB, x amount x draw
    env_step=0.18, step=0.28,         # an envelope value's and any other value's normalised step
    lfo_wave_chance=0.4,              # x amount: an LFO wave switch
    arp_choice_chance=0.3,            # an arpeggiator choice redrawn (above amount 0.6)
    wave_chance=0.35,                 # x amount: a wave switch within its family
    filter_chance=0.3,                # x amount: a filter-type switch within its family
    fx_step=0.3,                      # an effect value's step on its own skewed scale, x amount x draw
    mod_step=1.0,                     # a modulation depth's factor 1 + mod_step x amount x draw
)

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

def mutate(base, amount, seed, locks, rules=RULES, last_filter_type=LAST_FILTER_TYPE):
    c = {name: f32(value) for name, value in rules.items()}
    a = f32(min(amount, 1.0)); p = f32(c['pick_base'] + f32(c['pick_slope'] * a))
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
            r = rng.bipolar(); out[i] = min(max(f32(v + f32(f32(c['level_step'] * a) * r)), -30.0), 6.0)
        elif k == 0:
            r = rng.bipolar(); s = c['env_step'] if g == 'env' else c['step']
            out[i] = from_norm(d, min(max(f32(to_norm(d, v) + f32(f32(a * s) * r)), 0.0), 1.0))
        elif k == 3 and g == 'lfo' and o in (313, 323):
            if rng.u() < f32(c['lfo_wave_chance'] * a): out[i] = float(int(f32(rng.u() * 18)))
        elif k == 3 and g == 'arp':
            if a > f32(0.6) and rng.u() < c['arp_choice_chance']: out[i] = from_norm(d, rng.u())
        elif k == 4:
            if rng.u() < f32(c['wave_chance'] * a):
                w = int(v)
                family = wave_family[w] if 0 <= w < len(wave_family) else ''
                candidates = [n for n, f in enumerate(wave_family) if f == family]
                if candidates: out[i] = float(pick(candidates, rng.u()))
        elif k == 5:
            if v > 0 and rng.u() < f32(c['filter_chance'] * a):
                t = int(v) if int(v) <= LAST_FILTER_TYPE else 0
                candidates = [n for n in range(1, last_filter_type + 1) if filter_family[n] == filter_family[t]]
                if candidates: out[i] = float(pick(candidates, rng.u()))
        elif k == 7:
            j = (i - 1763) % 10
            params = fx_params.get(int(val(i - j)), [])
            if j >= 2 and j - 2 < len(params) and not params[j - 2]['choices']:
                r = rng.bipolar(); out[i] = modulate_fx(params[j - 2], v, f32(f32(c['fx_step'] * a) * r))
    if 'mod' not in locks:
        for s in range(48):
            m = 1379 + 8 * s + 4
            dv = val(m)
            if dv == 0: continue
            if not rng.u() < p: continue
            r = rng.bipolar(); out[m] = min(max(f32(dv * f32(1 + f32(f32(c['mod_step'] * a) * r))), -1.0), 1.0)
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
    ('lfos and arp', 0.95, 56, {'lfo', 'arp'}, {}),
    ('waves', 0.95, 516, {'src'}, {L(0, 4): 70, L(1, 4): 161 + 3 * 40, L(3, 4): 100}),
    ('filter types', 0.95, 84, {'filt'}, {L(0, 103): LAST_FILTER_TYPE, L(0, 111): 12, L(1, 103): LAST_FILTER_TYPE,
                                          L(2, 103): 3, L(2, 111): LAST_FILTER_TYPE, L(3, 103): LAST_FILTER_TYPE,
                                          L(3, 111): 40}),
]

def run(rules=RULES, last_filter_type=LAST_FILTER_TYPE):
    """Every case's varied values."""
    return [mutate({k: f32(v) for k, v in base.items()}, amount, seed, ALL - open_groups, rules, last_filter_type)
            for name, amount, seed, open_groups, base in CASES]

def differs(results, reference):
    """Whether some value differs by five times what the test lets pass: 2e-5 on the parameter's
    normalised scale, an effect value 1e-5 of itself."""
    for out, ref in zip(results, reference):
        for i in set(out) | set(ref):
            x, y, d = out.get(i, defs[i]['default']), ref.get(i, defs[i]['default']), defs[i]
            if d['kind'] == 7:
                if abs(x - y) > 5e-5 * max(1.0, abs(y)): return True
            elif abs(to_norm(d, x) - to_norm(d, y)) > 1e-4:
                return True
    return False

def check():
    """Moves each chance and step of RULES a quarter and a tenth either way, and drops the last
    filter type from the candidates: each must change the result of some case. Prints the moves
    that change none and returns whether there are none."""
    reference = run()
    moves = [('%s x %g' % (name, factor), dict(RULES, **{name: RULES[name] * factor}), LAST_FILTER_TYPE)
             for name in RULES for factor in (0.75, 0.9, 1.1, 1.25)]
    moves.append(('last filter type dropped', RULES, LAST_FILTER_TYPE - 1))
    unseen = [label for label, rules, last in moves if not differs(run(rules, last), reference)]
    for label in unseen:
        print('no case changes with %s' % label)
    return not unseen

if __name__ == '__main__':
    if sys.argv[1:] == ['--check']:
        sys.exit(0 if check() else 1)
    path = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / 'tests/data/mutator_golden.tsv'
    lines = ['case\tindex\tvalue']
    for (name, amount, seed, open_groups, base), out in zip(CASES, run()):
        base = {k: f32(v) for k, v in base.items()}
        for i in range(PATCH_END):
            b = base.get(i, defs[i]['default'])
            if out.get(i, b) != b:
                lines.append('%s\t%d\t%.9g' % (name, i, out[i]))
    path.write_text('\n'.join(lines) + '\n')
