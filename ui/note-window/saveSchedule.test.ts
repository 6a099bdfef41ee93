import { describe, expect, it } from 'vitest';

import { answered, changed, NOTHING_UNSAVED, retryDelay, saveDueAt, sent, type SaveState } from './saveSchedule';

// Changes at the given times, from nothing unsaved.
const typedAt = (...times: number[]): SaveState =>
  times.reduce((state, at) => changed(state, at, false), NOTHING_UNSAVED);

describe('saveDueAt', () => {
  it.each<[string, SaveState, number | null]>([
    ['nothing changed', NOTHING_UNSAVED, null],
    ['one key: after 350 ms of quiet', typedAt(0), 350],
    ['a short burst: 350 ms after its last key', typedAt(0, 50, 100), 450],
    ['steady typing: 500 ms after its first key, however it goes on', typedAt(0, 100, 200, 300, 400), 500],
    ['a change saved at once among the keys', changed(typedAt(0, 100), 120, true), 120],
    ['a save on its way: its answer decides', changed(sent(typedAt(0)), 10, false), null],
    [
      'changes made while it was on its way: their own time',
      changed(answered(changed(sent(typedAt(0)), 10, false), 900, true), 920, false),
      510,
    ],
    [
      'steady typing in a note that took 200 ms to read: 800 ms after its first key',
      [10, 300, 600].reduce((state, at) => changed(state, at, false), answered(sent(NOTHING_UNSAVED, 200), 0, true)),
      810,
    ],
    ['a failed save alone: a second later', answered(sent(typedAt(0)), 600, false), 1600],
    ["a failed save and a new key: the key's time", changed(answered(sent(typedAt(0)), 600, false), 700, false), 1050],
  ])('%s', (_name, state, due) => {
    expect(saveDueAt(state)).toBe(due);
  });

  it('backs off failed saves from 1 s to 10 s, and forgets the failures once a save is stored', () => {
    let state = typedAt(0);
    const pauses: number[] = [];
    for (let at = 0; pauses.length < 6; ) {
      state = answered(sent(state), at, false);
      const due = saveDueAt(state)!;
      pauses.push(due - at);
      at = due;
    }
    expect(pauses).toEqual([1000, 2000, 4000, 8000, 10_000, 10_000]);
    state = answered(sent(state), 40_000, true);
    expect(state).toEqual(NOTHING_UNSAVED);
    expect(retryDelay(1)).toBe(1000);
  });
});
