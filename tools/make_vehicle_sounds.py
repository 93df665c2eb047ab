#!/usr/bin/env python3
"""Writes the buses' sounds under assets/sounds/vehicles/ as small 16-bit mono WAVs.

Everything is synthesised here from a fixed seed, so running it twice gives the same files:
  engine.wav        a diesel idle loop; the controller raises its pitch with speed
  nitro.wav         a hissing burner loop
  skid.wav          tyre squeal over road noise, a loop whose volume follows wheel slip
  offroad.wav       gravel crunch loop for dirt surfaces
  crash1..3.wav     metal impacts of different weight
  ouch.wav, ohshit.wav   short voiced yelps of the driver (a buzz through two formants)
  bike_engine.wav   the motorbike's twin: a quicker, raspier beat than the bus's diesel

Loops hold a whole number of periods of every tone in them, so they join without a click.

Run from anywhere: python3 tools/make_vehicle_sounds.py
"""

import math
import random
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "sounds" / "vehicles"


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 / peak
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(str(OUT / name), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


def lowpass(samples, alpha):
    out, y = [], 0.0
    for s in samples:
        y += alpha * (s - y)
        out.append(y)
    return out


def loop_lowpass(samples, alpha):
    # Two passes, the second starting from the first's end state, so the loop point is smooth.
    y = 0.0
    for s in samples:
        y += alpha * (s - y)
    out = []
    for s in samples:
        y += alpha * (s - y)
        out.append(y)
    return out


def engine(rng):
    # 1 s at a 40 Hz firing rate: harmonics of 40 Hz, a little combustion noise per stroke.
    n = RATE
    noise = loop_lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.05)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for h, a in ((1, 1.0), (2, 0.6), (3, 0.35), (4, 0.2), (6, 0.1)):
            s += a * math.sin(2 * math.pi * 40 * h * t)
        stroke = 0.5 + 0.5 * math.cos(2 * math.pi * 40 * t)
        out.append(s + 1.5 * noise[i] * stroke)
    return out


def bike_engine(rng):
    # 1 s of a twin firing at 60 Hz, uneven like a V-twin: two strokes close together, then a gap.
    n = RATE
    noise = loop_lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.2)
    out = []
    for i in range(n):
        t = i / RATE
        phase = (60 * t) % 1.0
        beat = math.exp(-30 * phase) + 0.8 * math.exp(-30 * ((phase - 0.3) % 1.0))
        s = 0.0
        for h, a in ((1, 0.7), (2, 1.0), (3, 0.5), (5, 0.3), (7, 0.15)):
            s += a * math.sin(2 * math.pi * 60 * h * t)
        out.append(s * (0.4 + beat) + 1.2 * noise[i] * beat)
    return out


def hiss(rng, seconds, alpha, tones=()):
    n = int(RATE * seconds)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    bright = [a - b for a, b in zip(noise, loop_lowpass(noise, alpha))]
    out = []
    for i in range(n):
        t = i / RATE
        s = bright[i]
        for f, a in tones:
            s += a * math.sin(2 * math.pi * f * t)
        out.append(s)
    return out


def skid(rng):
    # A squeal at 1100 Hz wobbling by whole cycles of 5 Hz, over road noise.
    n = RATE
    road = loop_lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.2)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 1100 + 60 * math.sin(2 * math.pi * 5 * t)
        phase += 2 * math.pi * f / RATE
        out.append(0.6 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.5 * road[i])
    # The wobble integrates to a whole number of squeal cycles over the second.
    return out


def offroad(rng):
    n = RATE
    out = [0.0] * n
    base = loop_lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.08)
    for i in range(n):
        out[i] = 0.6 * base[i]
    # Stones: short clicks scattered through the loop.
    for _ in range(60):
        start = rng.randrange(n)
        amp = rng.uniform(0.3, 1.0)
        for k in range(200):
            out[(start + k) % n] += amp * math.exp(-k / 30) * rng.uniform(-1, 1)
    return out


def crash(rng, seconds, thud_hz, ring_hz):
    n = int(RATE * seconds)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.35)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t * 9)
        thud = math.sin(2 * math.pi * thud_hz * t) * math.exp(-t * 14)
        ring = sum(math.sin(2 * math.pi * f * t) for f in ring_hz) * 0.15 * math.exp(-t * 5)
        out.append(noise[i] * env + 1.2 * thud + ring)
    return out


def voice(formants, pitch_from, pitch_to, seconds):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        f0 = pitch_from + (pitch_to - pitch_from) * t
        phase += 2 * math.pi * f0 / RATE
        env = math.sin(math.pi * t) ** 0.7
        s = 0.0
        # A band-limited buzz: harmonics weighted by how close they fall to each formant.
        for h in range(1, 30):
            fh = f0 * h
            if fh > RATE / 2:
                break
            w = sum(math.exp(-((fh - fc) / bw) ** 2) for fc, bw in formants)
            s += w * math.sin(h * phase) / h ** 0.5
        out.append(s * env)
    return out


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    rng = random.Random(1977)
    write("engine.wav", engine(rng))
    write("nitro.wav", hiss(rng, 1.0, 0.3, tones=((180, 0.15),)))
    write("skid.wav", skid(rng))
    write("offroad.wav", offroad(rng))
    write("crash1.wav", crash(rng, 0.6, 55, (420, 1130)))
    write("crash2.wav", crash(rng, 0.8, 45, (310, 870, 1510)))
    write("crash3.wav", crash(rng, 0.45, 70, (640, 1720)))
    # "ouch": falling pitch, "ow" then "ch"-ish bright end; "oh...": two syllables of vowels.
    write("ouch.wav", voice(((600, 150), (1000, 200)), 240, 160, 0.45))
    write("ohshit.wav", voice(((500, 150), (900, 200)), 200, 150, 0.35) + voice(((300, 120), (2300, 300)), 220, 180, 0.3))
    # Drawn last, so the sounds above keep the random numbers they were made with.
    write("bike_engine.wav", bike_engine(rng))


if __name__ == "__main__":
    main()
