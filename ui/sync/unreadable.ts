// Records that could not be read: each page names them and the ones it read, by record id (note id in
// blob mode), so the engine can tell how many stay unreadable until a readable version replaces them.
import type { SyncPage } from './types';

// Empty lists are left out.
export function withKeys(page: SyncPage, read: string[], unreadable: string[]): SyncPage {
  const keyed = { ...page };
  if (read.length > 0) keyed.read = read;
  if (unreadable.length > 0) keyed.unreadable = unreadable;
  return keyed;
}

export function trackUnreadable(keys: Set<string>, page: SyncPage): void {
  for (const key of page.read ?? []) keys.delete(key);
  for (const key of page.unreadable ?? []) keys.add(key);
}
