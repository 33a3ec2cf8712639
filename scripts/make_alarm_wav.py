#!/usr/bin/env python3
"""Writes assets/sounds/maintenance_overdue.wav: a short two-tone alarm (mono, 16-bit, 22050 Hz),
shaped like the in-app beeps (45 % peak, short fade-in/out per tone) so the cues sound alike."""
import math
import struct
import sys
from pathlib import Path

RATE = 22050
RAMP = 220  # ~10 ms: each tone is short, so a shorter ramp than the beeps'


def tone(freq, ms):
    n = round(ms * RATE / 1000)
    out = []
    for i in range(n):
        e = i / RAMP if i < RAMP else 1.0
        if i > n - RAMP:
            e = (n - i) / RAMP
        v = round(e * 0.45 * math.sin(2 * math.pi * freq * i / RATE) * 32767)
        out.append(max(-32768, min(32767, v)))
    return out


def pause(ms):
    return [0] * round(ms * RATE / 1000)


samples = []
for _ in range(3):
    samples += tone(988.0, 110) + tone(740.0, 110) + pause(60)
data = struct.pack('<%dh' % len(samples), *samples)
header = struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(data), b'WAVE', b'fmt ', 16, 1, 1, RATE,
                     RATE * 2, 2, 16, b'data', len(data))
target = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / 'assets/sounds/maintenance_overdue.wav')
target.parent.mkdir(parents=True, exist_ok=True)
target.write_bytes(header + data)
print(target, len(header + data), 'bytes')
