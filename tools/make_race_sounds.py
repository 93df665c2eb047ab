#!/usr/bin/env python3
"""Writes the race's music and cues under assets/sounds/ as OGG Vorbis, mono, 22050 Hz.

Everything is synthesised here from fixed seeds, so a run gives the same music every time:
  music/open_road.ogg       bright major-key drive, the race playlist's first track
  music/night_shift.ogg     a minor-key chase, faster
  music/coast_road.ogg      a lighter, swinging one
  music/depot.ogg           the menus' calm loop (no drums)
  cues/start.ogg            the "GO!" fanfare: a rising major arpeggio and a held chord
  cues/checkpoint.ogg       a two-tone chime
  cues/speedtrap.ogg        a camera flash's zap with a high beep
  cues/click.ogg            a soft tick for menu buttons
  cues/slide.ogg            the whoosh of a countdown number sliding in

Each track is a chord progression played by a bass, a pad, an arpeggio, a melody made by a
seeded walk over the key's pentatonic notes (a phrase, its repeat, an answer, the phrase
again), and a drum kit; its last bar fades out, so the playlist moves on cleanly.

The files are committed, so neither the build nor CI runs this. It encodes through the
libsndfile that the machine has (tools/oggvorbis.py).

Run from anywhere: python3 tools/make_race_sounds.py
"""

import math
import random
import sys
from array import array
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import oggvorbis  # noqa: E402

RATE = 22050
QUALITY = 0.25  # Vorbis quality, 0 (smallest) to 1 (best): music a phone speaker does justice to
ROOT = Path(__file__).resolve().parent.parent / "assets" / "sounds"

# ---- encoding --------------------------------------------------------------------------------


def write(relative, samples, peak_to=0.85):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = peak_to / peak
    path = ROOT / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    oggvorbis.write_mono(path, [max(-1.0, min(1.0, s * scale)) for s in samples], RATE, QUALITY)
    print(f"{relative}: {len(samples) / RATE:.1f} s, {path.stat().st_size // 1024} kB")


# ---- instruments -------------------------------------------------------------------------------

TWO_PI = 2 * math.pi


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def add(buffer, start, samples, gain=1.0):
    """Mixes `samples` into `buffer` from sample `start` on (cut at its end)."""
    end = min(len(buffer), start + len(samples))
    for i in range(max(0, start), end):
        buffer[i] += samples[i - start] * gain


def envelope(n, attack, release, sustain=1.0, decay=0.0):
    """Attack and release in seconds; an optional exponential decay (per second) while held."""
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    out = []
    for i in range(n):
        level = min(1.0, i / a)
        if decay:
            level *= sustain + (1 - sustain) * math.exp(-decay * i / RATE)
        if i > n - r:
            level *= max(0.0, (n - i) / r)
        out.append(level)
    return out


def tone(hz, seconds, harmonics, attack=0.005, release=0.05, decay=0.0, sustain=1.0, vibrato=0.0):
    """Additive voice: `harmonics` is a list of (multiple, amplitude)."""
    n = int(seconds * RATE)
    env = envelope(n, attack, release, sustain, decay)
    out = [0.0] * n
    for multiple, amplitude in harmonics:
        f = hz * multiple
        if f >= RATE / 2:
            continue
        phase = 0.0
        for i in range(n):
            wobble = 1 + vibrato * math.sin(TWO_PI * 5.5 * i / RATE) if vibrato else 1
            phase += TWO_PI * f * wobble / RATE
            out[i] += amplitude * math.sin(phase)
    return [s * e for s, e in zip(out, env)]


def lowpass(samples, cutoff):
    alpha = 1 - math.exp(-TWO_PI * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += alpha * (s - y)
        out.append(y)
    return out


SAW = [(k, 1.0 / k) for k in range(1, 9)]
SOFT_SQUARE = [(k, 1.0 / k) for k in (1, 3, 5, 7)]
FLUTE = [(1, 1.0), (2, 0.25), (3, 0.12)]
BELL = [(1, 1.0), (2.76, 0.35), (5.4, 0.15), (8.9, 0.06)]
PAD = [(1, 1.0), (2, 0.4), (3, 0.2), (4, 0.1)]


def bass_note(note, seconds):
    return lowpass(tone(midi_hz(note), seconds, SAW, attack=0.004, release=0.04, decay=6, sustain=0.45), 900)


def pad_chord(notes, seconds):
    out = [0.0] * int(seconds * RATE)
    for note in notes:
        voice = tone(midi_hz(note), seconds, PAD, attack=0.25, release=0.3, vibrato=0.002)
        add(out, 0, voice, 1.0 / len(notes))
    return lowpass(out, 1800)


def pluck(note, seconds):
    return tone(midi_hz(note), seconds, SOFT_SQUARE, attack=0.002, release=0.03, decay=9, sustain=0.0)


def lead(note, seconds):
    return tone(midi_hz(note), seconds, FLUTE, attack=0.02, release=0.08, decay=1.5, sustain=0.7, vibrato=0.004)


def kick(rng):
    n = int(0.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += TWO_PI * (48 + 90 * math.exp(-t * 28)) / RATE
        out.append(math.sin(phase) * math.exp(-t * 11))
    return out


def snare(rng):
    n = int(0.22 * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 5000)
    body = tone(185, 0.22, [(1, 1.0)], attack=0.001, release=0.01, decay=30, sustain=0.0)
    return [(0.7 * s * math.exp(-i / RATE * 18) + 0.5 * b) for i, (s, b) in enumerate(zip(noise, body))]


def hat(rng, open_=False):
    n = int((0.18 if open_ else 0.05) * RATE)
    raw = [rng.uniform(-1, 1) for _ in range(n)]
    smooth = lowpass(raw, 6000)
    decay = 14 if open_ else 70
    return [(r - s) * math.exp(-i / RATE * decay) for i, (r, s) in enumerate(zip(raw, smooth))]


# ---- composition -----------------------------------------------------------------------------

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def chord(key, scale, degree, octave=0):
    """The triad on a scale degree (0-based) as MIDI notes."""
    notes = []
    for step in (0, 2, 4):
        d = degree + step
        notes.append(key + scale[d % 7] + 12 * (d // 7) + 12 * octave)
    return notes


def pentatonic(key, scale):
    picks = (0, 1, 2, 4, 5) if scale is MAJOR else (0, 2, 3, 4, 6)
    notes = []
    for octave in (0, 1):
        notes += [key + 12 * octave + scale[p] for p in picks]
    return notes + [key + 24]


def phrase(rng, pool, beats, start_index):
    """A melody of (beat offset, length in beats, note) over `beats`, walking the pool."""
    out, at, index = [], 0.0, start_index
    rhythms = [1.0, 0.5, 0.5, 1.5, 0.5, 2.0, 1.0]
    while at < beats - 0.01:
        length = min(rng.choice(rhythms), beats - at)
        if rng.random() < 0.15 and at > 0:
            at += length  # a breath
            continue
        index = max(0, min(len(pool) - 1, index + rng.choice((-2, -1, -1, 1, 1, 2, 0))))
        out.append((at, length, pool[index]))
        at += length
    return out


def song(seed, key, scale, bpm, progression, bars=24, drums=True, swing=0.0, arp_octave=1):
    rng = random.Random(seed)
    beat = 60.0 / bpm
    bar = 4 * beat
    total = int((bars * bar + 1.0) * RATE)
    mix = {name: [0.0] * total for name in ("bass", "pad", "arp", "lead", "drums")}

    def at(bar_index, beat_offset):
        offset = beat_offset
        if swing and (beat_offset * 2) % 2 == 1:  # off-beat eighths come late
            offset += swing * 0.5
        return int((bar_index * bar + offset * beat) * RATE)

    pool = pentatonic(key + 12, scale)
    motif = phrase(rng, pool, 8, 4)
    answer = phrase(rng, pool, 8, 6)
    pads = {}
    kit = {"kick": kick(rng), "snare": snare(rng), "hat": hat(rng), "open": hat(rng, True)}

    for b in range(bars):
        degree = progression[b % len(progression)]
        triad = chord(key, scale, degree)
        intro = b < 2
        # Bass: roots in eighths, the fifth on the last one.
        for e in range(8):
            note = triad[0] - 24 + (7 if e == 7 else 0)
            add(mix["bass"], at(b, e * 0.5), bass_note(note, beat * 0.45))
        # Pad: the chord held for the bar, one octave up.
        key_ = tuple(triad)
        if key_ not in pads:
            pads[key_] = pad_chord([n for n in triad], bar + 0.3)
        add(mix["pad"], at(b, 0), pads[key_])
        # Arpeggio: up and down the chord in sixteenths.
        if not intro:
            shape = [0, 1, 2, 1, 0, 1, 2, 1]
            for s in range(16):
                note = triad[shape[s % 8]] + 12 * arp_octave + (12 if s % 8 == 2 else 0)
                add(mix["arp"], at(b, s * 0.25), pluck(note, beat * 0.24))
        # Melody: A A B A over eight-bar sections, resting in the first two bars.
        if not intro:
            section = ((b - 2) // 2) % 4
            line = answer if section == 2 else motif
            half = (b - 2) % 2
            for offset, length, note in line:
                if half * 4 <= offset < half * 4 + 4:
                    add(mix["lead"], at(b, offset - half * 4), lead(note, length * beat * 0.95))
        # Drums: four on the floor, snare on two and four, hats between.
        if drums and not (b == 0):
            for q in range(4):
                add(mix["drums"], at(b, q), kit["kick"])
                if q in (1, 3):
                    add(mix["drums"], at(b, q), kit["snare"], 0.8)
            for e in range(8):
                add(mix["drums"], at(b, e * 0.5 + 0.0), kit["open" if e == 7 and b % 4 == 3 else "hat"], 0.35)

    gains = {"bass": 0.55, "pad": 0.35, "arp": 0.16, "lead": 0.42, "drums": 0.5 if drums else 0.0}
    out = [0.0] * total
    for name, track in mix.items():
        add(out, 0, track, gains[name])
    # A gentle saturation glues the mix; the last bar and the tail fade out, the first 20 ms in.
    fade_from = int((bars - 1) * bar * RATE)
    level = 1.0 / max(1e-9, max(abs(s) for s in out))
    for i in range(total):
        s = math.tanh(out[i] * level * 1.2)
        if i > fade_from:
            s *= max(0.0, 1 - (i - fade_from) / (total - fade_from))
        if i < int(0.02 * RATE):
            s *= i / (0.02 * RATE)
        out[i] = s
    return out


# ---- cues --------------------------------------------------------------------------------------


def start_cue():
    # C major arpeggio rising fast into a held, bright chord: "go!"
    out = [0.0] * int(1.3 * RATE)
    for k, note in enumerate((60, 64, 67)):
        add(out, int(k * 0.09 * RATE), tone(midi_hz(note + 12), 0.16, SAW, attack=0.003, release=0.04), 0.5)
    for note in (72, 76, 79, 84):
        add(out, int(0.27 * RATE), lowpass(tone(midi_hz(note), 1.0, SAW, attack=0.01, release=0.4, decay=1.2,
                                                sustain=0.5), 4000), 0.3)
    return out


def checkpoint_cue():
    out = [0.0] * int(0.8 * RATE)
    add(out, 0, tone(midi_hz(83), 0.45, BELL, attack=0.002, release=0.2, decay=6, sustain=0.0))
    add(out, int(0.12 * RATE), tone(midi_hz(88), 0.65, BELL, attack=0.002, release=0.3, decay=5, sustain=0.0))
    return out


def speedtrap_cue(rng):
    n = int(0.6 * RATE)
    out = [0.0] * n
    # The flash: a falling zap over a burst of noise.
    phase = 0.0
    for i in range(int(0.18 * RATE)):
        t = i / RATE
        phase += TWO_PI * (2600 * math.exp(-t * 14) + 300) / RATE
        out[i] += 0.6 * math.sin(phase) * math.exp(-t * 10) + 0.25 * rng.uniform(-1, 1) * math.exp(-t * 30)
    add(out, int(0.2 * RATE), tone(1760, 0.28, [(1, 1.0), (2, 0.2)], attack=0.003, release=0.06), 0.5)
    return out


def click_cue():
    out = tone(midi_hz(91), 0.06, [(1, 1.0), (2, 0.3)], attack=0.001, release=0.03, decay=60, sustain=0.0)
    return out + [0.0] * int(0.02 * RATE)


def slide_cue(rng):
    # Noise swept up through a band and back down, loudest in the middle: a quick "whoosh".
    n = int(0.32 * RATE)
    out = [0.0] * n
    low = 0.0
    band = 0.0
    for i in range(n):
        t = i / n
        cutoff = 400 + 3200 * math.sin(math.pi * t)
        a = 1 - math.exp(-TWO_PI * cutoff / RATE)
        low += a * (rng.uniform(-1, 1) - low)
        band += a * (low - band)
        out[i] = (low - band) * math.sin(math.pi * t) ** 1.5
    return out


def main():
    write("music/open_road.ogg", song(11, 57, MAJOR, 124, [0, 4, 5, 3]))           # A: I V vi IV
    write("music/night_shift.ogg", song(23, 50, MINOR, 132, [0, 5, 2, 6]))        # D minor: i VI III VII
    write("music/coast_road.ogg", song(37, 55, MAJOR, 116, [0, 2, 3, 4], swing=0.3))  # G: I iii IV V
    write("music/depot.ogg", song(41, 48, MAJOR, 92, [0, 5, 3, 4], bars=16, drums=False, arp_octave=0))
    rng = random.Random(5)
    write("cues/start.ogg", start_cue(), 0.8)
    write("cues/checkpoint.ogg", checkpoint_cue(), 0.7)
    write("cues/speedtrap.ogg", speedtrap_cue(rng), 0.7)
    write("cues/click.ogg", click_cue(), 0.5)
    write("cues/slide.ogg", slide_cue(random.Random(9)), 0.6)


if __name__ == "__main__":
    main()
