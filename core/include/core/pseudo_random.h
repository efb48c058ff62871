#pragma once
// The process-wide pseudo-random generator: never seeded, so its sequence is the same in every run.
// state = state * 214013 + 2531011 (mod 2^32); result = (state >> 16) & 0x7FFF; initial state 1.
// The field texture draws from it first, then the tackler placement.

// The next value, 0 to 32767.
int nextPseudoRandom();
// Back to the initial state; start-up and test fixtures call it.
void resetPseudoRandom();
