// Blob mode writes the whole object with no precondition, so a computer that read it before this
// one's write and wrote after it removes what this one sent. A pull there returns the whole object:
// every note this computer counts as on the server but the object lacks goes out again.
import type { SyncEntries } from './merge';
import type { SyncPage } from './types';

export function resendMissing(entries: SyncEntries, page: SyncPage): SyncEntries {
  const present = new Set(page.records.map((change) => change.id));
  const next: SyncEntries = { ...entries };
  for (const [id, entry] of Object.entries(entries)) {
    // A deletion that vanished is restored by the merge when its note comes back, or needs nothing.
    if (entry.dirty || entry.deleted || present.has(id)) continue;
    next[id] = { ...entry, dirty: true };
  }
  return next;
}
