// Which versions of a note a version was made on, whatever the computers' clocks say: per computer
// (a random id of its sync bookkeeping), the count of the last of its pushes of the note that the
// version includes. The times of the versions cannot tell an edit made on an older version from a
// newer one; these counts can.
import { isJsonObject } from '../notes/model';

export type VersionClock = Record<string, number>;

// 8 random bytes: two computers never draw the same id.
export const DEVICE_ID_BYTES = 8;

// An own key even for a device id such as "__proto__", which another computer may have written.
function setCount(clock: VersionClock, device: string, count: number): void {
  Object.defineProperty(clock, device, { value: count, enumerable: true, writable: true, configurable: true });
}

// A clock as another computer wrote it; anything else counts as none written (older versions of
// the program write none).
export function readClock(value: unknown): VersionClock | undefined {
  if (!isJsonObject(value) || Array.isArray(value)) return undefined;
  const clock: VersionClock = {};
  for (const [device, count] of Object.entries(value)) {
    if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 0) return undefined;
    setCount(clock, device, count);
  }
  return clock;
}

export function mergeClocks(a: VersionClock | undefined, b: VersionClock | undefined): VersionClock | undefined {
  if (!a) return b;
  if (!b) return a;
  const merged = readClock(a) ?? {};
  for (const [device, count] of Object.entries(b)) {
    if (countOf(merged, device) < count) setCount(merged, device, count);
  }
  return merged;
}

export function withCount(clock: VersionClock | undefined, device: string, count: number): VersionClock {
  const next = readClock(clock ?? {}) ?? {};
  setCount(next, device, count);
  return next;
}

function countOf(clock: VersionClock, device: string): number {
  return Object.hasOwn(clock, device) ? clock[device]! : 0;
}

// Every version that `earlier` includes, `later` includes too. Without both clocks nothing is known.
export function includesClock(later: VersionClock | undefined, earlier: VersionClock | undefined): boolean {
  if (!later || !earlier) return false;
  return Object.entries(earlier).every(([device, count]) => countOf(later, device) >= count);
}

// The version was made by a computer that had this computer's push of the count `pushed`.
export function includesPush(clock: VersionClock | undefined, device: string | undefined, pushed: number): boolean {
  if (!clock || device === undefined) return true;
  return countOf(clock, device) >= pushed;
}

export function pushedCount(clock: VersionClock | undefined, device: string | undefined): number {
  return clock && device !== undefined ? countOf(clock, device) : 0;
}
