// When a note window stores its note. A burst of typing is saved after a short quiet; steady typing,
// which never pauses, no later than a set time after its first change not yet sent, so that a web
// process that dies takes at most about a second of typing with it (the write counted). One save is
// on its way at a time: the next one follows its answer and carries everything changed meanwhile.
// A failed save is tried again after a pause that grows, and at the next change's own time.
import { TEXT_SAVE_DELAY_MS } from './noteWindowRules';

// From the first change not yet sent; leaves room for a save on its way and the write itself.
export const LONGEST_SAVE_WAIT_MS = 500;
// A large note costs the page time to read for each save: steady typing waits at least this many times
// that long, so that saving takes at most a fifth of the page's time and the keys do not lag.
export const SAVE_COST_FACTOR = 4;
export const FIRST_RETRY_MS = 1000;
export const LONGEST_RETRY_MS = 10_000;

export interface SaveState {
  // The first and the latest change that no save sent so far holds.
  readonly firstUnsentAt: number | null;
  readonly lastChangeAt: number | null;
  // A change that is saved at once (a tick, a colour, a finished stroke) is among the unsent ones.
  readonly urgent: boolean;
  readonly sending: boolean;
  // Saves that failed in a row, and when the last one did; none once a save is stored.
  readonly failures: number;
  readonly failedAt: number | null;
  // How long the page took to read the note for the last save.
  readonly lastCost: number;
}

export const NOTHING_UNSAVED: SaveState = {
  firstUnsentAt: null,
  lastChangeAt: null,
  urgent: false,
  sending: false,
  failures: 0,
  failedAt: null,
  lastCost: 0,
};

export function changed(state: SaveState, now: number, immediate: boolean): SaveState {
  return {
    ...state,
    firstUnsentAt: state.firstUnsentAt ?? now,
    lastChangeAt: now,
    urgent: state.urgent || immediate,
  };
}

// A save of the whole note goes out: it holds every change so far, and reading it took `cost`.
export function sent(state: SaveState, cost = 0): SaveState {
  return { ...state, firstUnsentAt: null, lastChangeAt: null, urgent: false, sending: true, lastCost: cost };
}

export function answered(state: SaveState, now: number, stored: boolean): SaveState {
  if (stored) return { ...state, sending: false, failures: 0, failedAt: null };
  return { ...state, sending: false, failures: state.failures + 1, failedAt: now };
}

// 1 s, 2 s, 4 s, 8 s, then 10 s.
export function retryDelay(failures: number): number {
  return Math.min(FIRST_RETRY_MS * 2 ** Math.max(0, failures - 1), LONGEST_RETRY_MS);
}

// When the next save is due (it may be past), or null while one is on its way or nothing waits.
export function saveDueAt(state: SaveState): number | null {
  if (state.sending) return null;
  const due: number[] = [];
  if (state.firstUnsentAt !== null && state.lastChangeAt !== null) {
    const longest = Math.max(LONGEST_SAVE_WAIT_MS, SAVE_COST_FACTOR * state.lastCost);
    due.push(
      state.urgent
        ? state.lastChangeAt
        : Math.min(state.lastChangeAt + TEXT_SAVE_DELAY_MS, state.firstUnsentAt + longest),
    );
  }
  if (state.failedAt !== null) due.push(state.failedAt + retryDelay(state.failures));
  return due.length > 0 ? Math.min(...due) : null;
}
